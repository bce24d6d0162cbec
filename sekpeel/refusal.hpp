// Why sekpeel refused an image: the walk's own verdict, with the track block it names and the
// numbers that tell one refusal from another. Decided here; sekpeel's messages table words it.
#pragma once

#include "dsk/image_walk.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace sekpeel {

enum class RefusalKind {
    None,
    ReadError,          // the system reported an error
    DiskInfoCut,        // the file ends inside its Disk-Info block
    NotDskImage,        // no DSK image's signature
    StandardImage,      // a standard DSK image, which is read only when asked for
    StandardUnreadable, // the same, but one that is not read when asked for either
    TooManyTrackBlocks, // more track blocks than an image can place
    TrackInfoCut,       // the file ends inside a Track-Info block
    NoTrackInfo,        // no "Track-Info\r\n" and zero byte where the block begins
    TooManySectors,     // more sectors than a Track-Info block holds
    SectorsMisfit,      // the sectors do not fill the Extended block the track size table gives
    SectorsOverrun,     // the sectors take more than a standard image's track size
    ListDoesNotFit,     // the -q list does not name the track's sectors
    SectorsCut,         // the file ends inside the track's sectors
};

// What the walk showed of the image up to where it stopped.
class WalkNotes : public dsk::TrackVisitor {
public:
    bool diskInfo(const dsk::Block&, const dsk::DecodedDiskInfo& disk, bool inImage) override;
    bool trackBlock(const dsk::TrackBlockVisit& visit) override;

    std::optional<dsk::DecodedDiskInfo> disk;  // the Disk-Info block, when the file holds it whole
    std::optional<dsk::TrackBlockVisit> lastBlock;
};

struct Refusal {
    RefusalKind kind = RefusalKind::None;
    std::size_t track = 0;
    std::size_t side = 0;
    std::uint64_t offset = 0;       // where the track block begins
    std::uint64_t count = 0;        // sectors, or track blocks
    std::uint64_t bytesUsed = 0;    // the Track-Info block and its sectors
    std::uint64_t blockLength = 0;  // what the header gives the block
};

// The refusal of a walk that ended so; None for one that finished or that sekpeel stopped.
[[nodiscard]] Refusal refusalOf(const dsk::WalkResult& walk, const WalkNotes& notes);

}  // namespace sekpeel
