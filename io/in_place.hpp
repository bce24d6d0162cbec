// Writing a new image into the old target itself, on every platform.
#pragma once

#include "platform_file.hpp"

#include <string>

namespace io::platform {

enum class InPlace {
    Written,       // the whole image is in the old file, on the disk
    Failed,        // the old file holds its old bytes again, whole
    NameTaken,     // the target's name went to another file meanwhile; the old file holds its old bytes again
    OldBytesKept,  // the old file is mixed; its old bytes are in `keptIn`
};
struct InPlaceResult {
    InPlace outcome = InPlace::Failed;
    std::string keptIn;
};

// Copies the first `size` bytes of one file into another at the same places.
[[nodiscard]] bool copyBytes(Handle from, Handle into, std::uint64_t size);

// Copies the image in `from` over the old file `into`, which keeps its identity, its links, its
// owner and everything else. First a copy of the old bytes is made and named (none: Failed, with
// nothing touched); room for a longer image is set aside, so that a disk without it fails early;
// then the image is written, cut to its length and flushed, and the target's name must still lead
// to the old file. Any failure after the copy puts the old bytes back; where that fails too, the
// copy keeps its name.
[[nodiscard]] InPlaceResult writeInPlace(const Target& target, Handle from, Handle into);

// What an in-place write means for the replacement as a whole.
[[nodiscard]] CommitResult committedInPlace(const InPlaceResult& result);

// Records what a replacement that ended with `result` left of the target.
void noteReplacement(const CommitResult& result);

}  // namespace io::platform
