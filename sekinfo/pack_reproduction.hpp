// Which sekpack command makes an image again, byte for byte but for the creator, from the RAW
// image that sekpeel writes of it; the same disk with some header bytes other; or why none can,
// and the command of the same geometry where every track has it.
#pragma once

#include "image_survey.hpp"
#include "peel_prediction.hpp"

#include <bitset>
#include <string>
#include <vector>

namespace sekinfo {

// What keeps sekpack from making an image again; each has its text in the messages table.
enum class PackObstacle {
    SekpeelFails,
    NoSectors,
    Sides,
    TrackCount,
    SectorCount,
    Unformatted,
    UnreadableTracks,
    GeometryDiffers,
    SizeCodes,
    SectorNumbers,
    SectorOrder,
    TrackAndSideIds,
    StatusBytes,
    DataLengths,
    GapOrFiller,
    OtherBytes,
    Padding,
    TrailingBytes,
    FileLength,
    TrackSize,
};

// Consecutive tracks of one side.
struct TrackSpan {
    std::size_t firstTrack = 0;
    std::size_t lastTrack = 0;
    std::size_t side = 0;
};

struct ObstacleAt {
    PackObstacle obstacle = PackObstacle::SekpeelFails;
    std::vector<TrackSpan> places;  // none: the image as a whole
};

// Bytes of an image that sekpack, making the same disk, writes otherwise.
struct DifferingBytes {
    enum class Where { DiskInfo, TrackInfo, Padding, AfterLastTrack };
    Where where = Where::DiskInfo;
    std::vector<TrackSpan> places;               // TrackInfo, Padding
    std::bitset<256> offsets;                    // DiskInfo, TrackInfo: offsets in the block
    std::uint64_t count = 0;                     // AfterLastTrack: bytes
};

struct PackReproduction {
    enum class Command { None, Reproduces, SameDisk, SameGeometry };
    Command command = Command::None;
    bool reproduces = false;
    // The options of the command without file names, as `command` says.
    std::vector<std::string> options;
    std::size_t geometryTracks = 0;  // SameGeometry: the tracks it makes, through the last that holds sectors
    // The tracks before the last that holds sectors whose sector count or sizes are not the first
    // such track's (or that sekpeel does not read at those sizes): each keeps a command of the
    // same geometry from making the RAW image again.
    std::vector<TrackSpan> geometryBreaks;
    std::size_t tracksWithSectors = 0;  // per side, up to the last track that holds (or may hold) sectors
    std::size_t geometrySectors = 0;
    std::size_t geometrySize = 0;  // bytes; 0 when the first track's sectors differ in size
    std::vector<ObstacleAt> obstacles;             // each at most once, in the order of the enumeration
    std::vector<DifferingBytes> differingBytes;    // SameDisk: every byte but the creator's that differs
};

// `peel` is the prediction of the sekpeel run whose RAW image the command is to read.
[[nodiscard]] PackReproduction packReproduction(const ImageSurvey& survey, const PeelPrediction& peel);

}  // namespace sekinfo
