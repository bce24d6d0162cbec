// Every way a run of sekpack can end; the number is the process exit status.
#pragma once

namespace sekpack {

enum class ExitStatus : int {
    Converted = 0,
    FrameworkFailed = 1,  // kept for platforms with an application framework to start
    CannotOpenSource = 2,
    CannotCreateTarget = 3,
    ReadFailed = 4,
    SourceNameMissing = 5,
    TargetNameMissing = 6,
    WriteFailed = 7,
    TracksMissing = 8,
    SectorsMissing = 9,
    SizeMissing = 10,
    BadTargetList = 11,
    BadSourceList = 12,
    BadSecondTargetList = 13,
    BadSecondSourceList = 14,
    SourceIsDskImage = 15,
    BadParameter = 99,
    Usage = 100,
};

}  // namespace sekpack
