// The conversion of an Extended DSK image into a RAW image.
#pragma once

#include "exit_status.hpp"
#include "settings.hpp"

namespace sekpeel {

// Writes the sectors of every track block, in stored order or in the order of the list, to the
// target. Gives Converted, CannotOpenSource, CannotCreateTarget, ReadFailed, NotExtendedDsk,
// CorruptedTrack, WriteFailed, or BadList for a track that the list does not fit. Prints nothing.
[[nodiscard]] ExitStatus ConvertDskImage(const SekpeelSettings& settings);

}  // namespace sekpeel
