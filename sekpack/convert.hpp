// The conversion of a RAW image into an Extended DSK image.
#pragma once

#include "exit_status.hpp"
#include "settings.hpp"

namespace sekpack {

// Writes the Extended DSK image of the RAW source that the checked settings describe. Gives
// Converted, CannotOpenSource, SourceIsDskImage (before any target is created),
// CannotCreateTarget, ReadFailed or WriteFailed; prints nothing.
// Sector bytes beyond the end of a short RAW image are written as the filler byte.
[[nodiscard]] ExitStatus ConvertRawImage(const SekpackSettings& settings);

}  // namespace sekpack
