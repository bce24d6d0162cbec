// Every way a run of sekpeel can end; the number is the process exit status.
#pragma once

namespace sekpeel {

enum class ExitStatus : int {
    Converted = 0,
    CannotOpenSource = 2,
    CannotCreateTarget = 3,
    ReadFailed = 4,
    NotExtendedDsk = 5,
    CorruptedTrack = 6,
    WriteFailed = 7,
    SourceNameMissing = 8,
    TargetNameMissing = 9,
    BadList = 10,  // before the banner, or after it for a track the list does not fit
    BadParameter = 99,
    Usage = 100,
};

}  // namespace sekpeel
