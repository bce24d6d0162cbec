// The in-place route of a replacement, written once over the platform's small calls.
#include "in_place.hpp"

#include "target_fate.hpp"

#include <algorithm>
#include <array>

namespace io::platform {
namespace {

// A single static buffer serves every copyBytes call, so a copy uses no stack or heap space of its
// own; calls therefore must not overlap.
std::array<std::uint8_t, 64 * 1024> copyBuffer{};

}  // namespace

// The copy proceeds in pieces of at most 64 KiB at matching offsets; a size of 100000 is copied as
// 65536 and then 34464 bytes. A read returning fewer bytes than asked, as from a source shorter
// than `size`, counts as a failure.
bool copyBytes(Handle from, Handle into, std::uint64_t size) {
    for (std::uint64_t at = 0; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, copyBuffer.size()));
        const std::span<std::uint8_t> part = std::span(copyBuffer).first(want);
        if (readAt(from, at, part) != static_cast<std::int64_t>(want) || !writeAt(into, at, part)) return false;
        at += want;
    }
    return true;
}

InPlaceResult writeInPlace(const Target& target, Handle from, Handle into) {
    const std::optional<std::uint64_t> size = fileLength(from);
    const std::optional<std::uint64_t> oldSize = fileLength(into);
    // Without both lengths, the default result is Failed, and nothing has been touched.
    if (!size || !oldSize) return {};
    Backup backup = backUp(target, *oldSize);
    if (backup.made != Backup::Made::Yes) return {};
    // Room is set aside only when the image is longer than the old file. The steps stop at the
    // first one that fails.
    const bool written = (*size <= *oldSize || setRoomAside(into, *size) != Room::NoRoom) &&
                         copyBytes(from, into, *size) && setLength(into, *size) && flushToDisk(into);
    // An image that went into a file no name leads to any more is in no file at all.
    const bool stillNamed = written && nameLeadsTo(target, into);
    if (stillNamed) {
        dropBackup(target, backup);
        return {InPlace::Written, {}};
    }
    // Any failure after the backup restores the old bytes and the old length from it. The backup
    // is dropped only once that restore succeeds.
    const bool putBack = copyBytes(backup.file.get(), into, *oldSize) && setLength(into, *oldSize) && flushToDisk(into);
    // When the restore fails, the backup keeps its name, and that name is reported in keptIn.
    if (!putBack) return {InPlace::OldBytesKept, backup.shown};
    dropBackup(target, backup);
    // If the image was written but the target's name now leads elsewhere, the result is NameTaken;
    // any earlier failure gives Failed.
    return {written ? InPlace::NameTaken : InPlace::Failed, {}};
}

// Each in-place outcome maps to one commit outcome, and keptIn is carried only for OldBytesKept.
CommitResult committedInPlace(const InPlaceResult& result) {
    switch (result.outcome) {
    case InPlace::Written: return {Committed::Done, {}};
    case InPlace::Failed: return {Committed::Failed, {}};
    case InPlace::NameTaken: return {Committed::NameTaken, {}};
    case InPlace::OldBytesKept: return {Committed::OldBytesKept, result.keptIn};
    }
    return {};
}

void noteReplacement(const CommitResult& result) {
    switch (result.outcome) {
    case Committed::Done: setTargetFate(TargetFate::HoldsWholeImage); break;
    case Committed::Failed: setTargetFate(TargetFate::KeptAsItWas); break;
    case Committed::NameTaken: setTargetFate(TargetFate::NameTaken); break;
    case Committed::OldBytesKept: setTargetFate(TargetFate::OldBytesKept, result.keptIn); break;
    }
}

}  // namespace io::platform
