// The conversion of a RAW image into an Extended DSK image.
#pragma once

#include "exit_status.hpp"
#include "settings.hpp"

#include <cstdint>
#include <optional>

namespace sekpack {

// What a conversion learned of its source beside the status.
struct SourceFacts {
    std::optional<std::uint64_t> length;  // none for a source without one, such as a pipe
};

// Writes the Extended DSK image (a standard one with --standard) of the RAW source that the
// checked settings describe. Gives Converted, CannotOpenSource, SourceIsDskImage (before any
// target is created), CannotCreateTarget, ReadFailed or WriteFailed; prints nothing.
// Sector bytes beyond the end of a short RAW image are written as the filler byte.
[[nodiscard]] ExitStatus ConvertRawImage(const SekpackSettings& settings, SourceFacts& facts);

}  // namespace sekpack
