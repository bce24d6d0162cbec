// How the end of a walk over an image becomes sekpeel's status.
#pragma once

#include "exit_status.hpp"

#include "dsk/image_walk.hpp"

namespace sekpeel {

// Converted, ReadFailed, NotExtendedDsk, CorruptedTrack, BadList for a track the list does not
// fit, or WriteFailed: sekpeel stops a walk only when the target refuses a sector.
[[nodiscard]] constexpr ExitStatus statusOfWalk(const dsk::WalkResult& walk) {
    switch (walk.end) {
    case dsk::WalkEnd::Finished: return ExitStatus::Converted;
    case dsk::WalkEnd::ReadError:
    case dsk::WalkEnd::ImageEnded: return ExitStatus::ReadFailed;
    case dsk::WalkEnd::NotExtendedDsk: return ExitStatus::NotExtendedDsk;
    case dsk::WalkEnd::TrackFault:
        return walk.verdict == dsk::TrackVerdict::ListDoesNotFit ? ExitStatus::BadList : ExitStatus::CorruptedTrack;
    case dsk::WalkEnd::Stopped: return ExitStatus::WriteFailed;
    }
    return ExitStatus::ReadFailed;
}

}  // namespace sekpeel
