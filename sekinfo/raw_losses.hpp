// What a RAW image of a disk cannot keep, sector by sector: the controller's status bytes, the
// copies of a weak sector, IDs whose C, H or N differ from the track, side and size, and stored
// lengths other than the size. A RAW image holds each sector's data once at its place, nothing more.
#pragma once

#include "image_survey.hpp"
#include "track_span.hpp"

#include <cstdint>
#include <vector>

namespace sekinfo {

enum class SectorLoss {
    DataCrcError,         // ST2 data error in the data field, with ST1 data error or without
    IdCrcError,           // ST1 data error alone: the error was in the ID field
    DeletedData,          // ST2 control mark
    MissingAddressMark,   // ST1 missing address mark or ST2 missing data address mark
    OtherStatusBits,      // any other bit of ST1 or ST2
    WeakCopies,           // data stored as whole copies of the size, more than one
    TrackIdDiffers,       // C is not the track the sector is stored on
    SideIdDiffers,        // H is not the side
    SizeCodeDiffers,      // N is not the Track-Info block's size code
    StoredLengthDiffers,  // data stored neither at the size nor as whole copies of it
};
inline constexpr std::size_t kSectorLossKinds = 10;

// One sector that loses something.
struct LostSector {
    std::size_t track = 0;
    std::size_t side = 0;
    std::size_t entry = 0;  // its place in the Track-Info block's list
    dsk::SectorInfo id;
    std::size_t size = 0;    // 128 << N
    std::size_t copies = 1;  // of a weak sector
    std::vector<SectorLoss> losses;  // in the order of the enumeration
};

struct RawLosses {
    std::vector<LostSector> sectors;  // in the order of the file
    // Every track block's sectors were read: no Track-Info block missing or unreadable. Only
    // then can a report say that nothing but the headers is lost.
    bool everyBlockRead = true;
};

[[nodiscard]] RawLosses rawLosses(const ImageSurvey& survey);

// The sectors that lose `kind` on one side, and their tracks.
struct LossSummary {
    SectorLoss kind = SectorLoss::DataCrcError;
    std::size_t side = 0;
    std::vector<TrackSpan> tracks;
    std::size_t sectors = 0;
    std::size_t fewestCopies = 0;  // for weak sectors
    std::size_t mostCopies = 0;
};
// By kind, then side.
[[nodiscard]] std::vector<LossSummary> summarizeLosses(const RawLosses& losses);

}  // namespace sekinfo
