// The conversion of an Extended (or, when asked, standard) DSK image into a RAW image.
#pragma once

#include "exit_status.hpp"
#include "refusal.hpp"
#include "settings.hpp"

#include <optional>

namespace sekpeel {

struct Conversion {
    ExitStatus status = ExitStatus::Converted;
    Refusal refusal;  // why the source was refused, for the statuses that refuse it
    // A standard image refused for want of --standard: what --standard meets in it (None: it
    // reads it whole). None where the source cannot be read twice.
    std::optional<Refusal> asStandard;
};

// Writes the sectors of every track block, in stored order or in the order of the list, to the
// target, which is created only once the Disk-Info block is read and is an image's. Gives
// Converted, CannotOpenSource, CannotCreateTarget, ReadFailed, NotExtendedDsk, CorruptedTrack,
// WriteFailed, or BadList for a track that the list does not fit. Prints nothing.
[[nodiscard]] Conversion convertDskImage(const SekpeelSettings& settings);

// The status alone.
[[nodiscard]] inline ExitStatus ConvertDskImage(const SekpeelSettings& settings) {
    return convertDskImage(settings).status;
}

}  // namespace sekpeel
