// The one walk of a DSK image, Extended or standard: the order in which a reader reads it (the
// Disk-Info block, then each formatted track block's Track-Info block and its sectors) and what
// stops it. Every reader of images is a visitor of this walk.
#pragma once

#include "disk_info.hpp"
#include "skew_list.hpp"
#include "track_block.hpp"
#include "track_info.hpp"
#include "track_reading.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dsk {

// Where the walk reads the image from; a file, or an image held in memory.
class ImageBytes {
public:
    struct Read {
        bool failed = false;        // the system reported an error
        std::size_t delivered = 0;  // fewer than asked where the image ends
    };
    // Reads into `into` from `offset` on.
    [[nodiscard]] virtual Read readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;

protected:
    ~ImageBytes() = default;
};

// One formatted track block as the walk reads it.
struct TrackBlockVisit {
    std::size_t p = 0;
    TrackBlockRoom room;  // where the header puts it, and how long it is
    bool trackInfoInImage = false;  // all 256 bytes of its Track-Info block are there
    const Block* trackInfo = nullptr;  // as read; the rest zero where the image ends
    DecodedTrackInfo track;            // decoded only when trackInfoInImage
    TrackReading reading;              // with the walk's list; only when trackInfoInImage
};

// What a reader makes of the walk. Each call returns false to stop the walk there.
class TrackVisitor {
public:
    // The Disk-Info block, the rest zero where the image ends inside it.
    [[nodiscard]] virtual bool diskInfo(const Block&, const DecodedDiskInfo&, bool /*inImage*/) { return true; }
    // The image is one the walk reads, and its track blocks lie here; before the first of them.
    [[nodiscard]] virtual bool layout(const ImageLayout&) { return true; }
    [[nodiscard]] virtual bool trackBlock(const TrackBlockVisit&) { return true; }
    // Each sector of a readable track block that is whole in the image, in RAW order.
    [[nodiscard]] virtual bool sector(std::size_t /*p*/, const SectorSpan&, std::span<const std::uint8_t>) { return true; }
    // After the sectors of a readable track block; `allInImage` false where the image ended in one.
    [[nodiscard]] virtual bool sectorsEnd(std::size_t /*p*/, bool /*allInImage*/) { return true; }

protected:
    ~TrackVisitor() = default;
};

enum class WalkMode {
    StopAtFault,       // as a converter reads: the first fault ends the walk
    VisitEveryBlock,   // on past faults to every block the track size table places
};

// The kinds of image a reader takes; the walk reads both, a reader may want only Extended ones.
enum class ImageKinds { ExtendedOnly, ExtendedAndStandard };

enum class WalkEnd {
    Finished,        // every track block read without a fault
    ReadError,       // the system reported an error; always ends the walk
    ImageEnded,      // the image ends inside a block or sector the walk needs
    NotExtendedDsk,  // no image of a kind the reader takes, or more track blocks than can be placed
    TrackFault,      // a Track-Info block a reader cannot use; see the verdict
    Stopped,         // the visitor stopped the walk
};

// How the walk ended; in VisitEveryBlock mode, its first fault.
struct WalkResult {
    WalkEnd end = WalkEnd::Finished;
    std::optional<std::size_t> block;  // the track block of the fault; none for the Disk-Info block
    TrackVerdict verdict = TrackVerdict::Readable;  // for TrackFault
};

// Walks the image with the sector order list and keep count a reader is given.
[[nodiscard]] WalkResult walkImage(ImageBytes& image, const SkewList& list, std::int32_t keepCount,
                                   TrackVisitor& visitor, WalkMode mode = WalkMode::StopAtFault,
                                   ImageKinds kinds = ImageKinds::ExtendedAndStandard);

}  // namespace dsk
