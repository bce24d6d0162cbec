// The walk of an image that every reader shares.
#include "image_walk.hpp"

#include "limits.hpp"

#include <algorithm>
#include <array>

namespace dsk {
namespace {

// How much a read filled: the whole buffer, only the part before the image ended, or nothing
// because the system failed. After All or Part the buffer is fully defined, since readAt zeroes
// the tail.
enum class Got { All, Part, Error };

// Reads `into` at `offset`; what the image does not hold reads as zero.
Got readAt(ImageBytes& image, std::uint64_t offset, std::span<std::uint8_t> into) {
    const ImageBytes::Read read = image.readAt(offset, into);
    if (read.failed) return Got::Error;
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(read.delivered), into.end(), std::uint8_t{0});
    return read.delivered == into.size() ? Got::All : Got::Part;
}

// One run of the walk. block_ holds the Disk-Info block first and then each Track-Info block in
// turn, so the trackInfo pointer a visitor receives is valid only until the next track block is
// read.
class Walk {
public:
    Walk(ImageBytes& image, const SkewList& list, std::int32_t keepCount, TrackVisitor& visitor, WalkMode mode,
         ImageKinds kinds)
        : image_(image), list_(list), keepCount_(keepCount), visitor_(visitor), mode_(mode), kinds_(kinds) {}

    WalkResult run() {
        const Got header = readAt(image_, 0, block_);
        if (header == Got::Error) return {WalkEnd::ReadError, std::nullopt};
        const DecodedDiskInfo disk = decodeDiskInfo(block_);
        // The visitor sees the Disk-Info block before any format check, even when it is cut short,
        // so it can report a short or foreign image itself.
        if (!visitor_.diskInfo(block_, disk, header == Got::All)) return {WalkEnd::Stopped, std::nullopt};
        // Without the whole block, or without the magic, no track block can be placed.
        if (header != Got::All) return {WalkEnd::ImageEnded, std::nullopt};
        const std::optional<ImageFormat> format = imageFormatOf(disk);
        // No format means the magic matched neither kind. A Standard image is refused when the
        // reader takes only Extended ones.
        if (!format || (*format == ImageFormat::Standard && kinds_ == ImageKinds::ExtendedOnly)) {
            return {WalkEnd::NotExtendedDsk, std::nullopt};
        }
        // When the table cannot place every track block, StopAtFault ends here with
        // NotExtendedDsk. VisitEveryBlock records that as the first fault and walks the blocks
        // that are placed.
        if (!tablePlacesEveryTrackBlock(disk) && !fault({WalkEnd::NotExtendedDsk, std::nullopt})) return first_;
        const ImageLayout layout = imageLayout(disk, *format);
        if (!visitor_.layout(layout)) return {WalkEnd::Stopped, std::nullopt};
        for (std::size_t p = 0; p < layout.placedBlocks; ++p) {
            // A block of no length is an unformatted track, with no Track-Info block in the file.
            if (layout.blocks[p].length == 0) continue;
            // first_ already holds the result that ended the walk.
            if (!walkTrackBlock(p, layout.blocks[p])) return first_;
        }
        // Finished, unless VisitEveryBlock mode noted a fault on the way.
        return first_;
    }

private:
    // Notes a fault; false when the walk ends with it.
    bool fault(const WalkResult& result) {
        // Only the first fault is kept. end(), by contrast, always replaces first_, so a later
        // read error or stop wins over an earlier fault.
        if (first_.end == WalkEnd::Finished) first_ = result;
        return mode_ == WalkMode::VisitEveryBlock;
    }
    bool end(const WalkResult& result) {
        first_ = result;
        return false;
    }

    // False when the walk ends here.
    bool walkTrackBlock(std::size_t p, const TrackBlockRoom& room) {
        const std::uint64_t offset = room.offset;
        TrackBlockVisit visit;
        visit.p = p;
        visit.room = room;
        visit.trackInfo = &block_;
        const Got trackInfo = readAt(image_, offset, block_);
        if (trackInfo == Got::Error) return end({WalkEnd::ReadError, p});
        visit.trackInfoInImage = trackInfo == Got::All;
        if (visit.trackInfoInImage) {
            visit.track = decodeTrackInfo(block_);
            // Sectors are placed only from a whole Track-Info block. Otherwise track and reading
            // stay default and the visitor must look at trackInfoInImage.
            visit.reading = readTrackBlock(visit.track, room, list_, keepCount_, p);
        }
        if (!visitor_.trackBlock(visit)) return end({WalkEnd::Stopped, p});
        // A Track-Info block cut short is reported only after the visitor has seen its partial
        // bytes.
        if (!visit.trackInfoInImage) return fault({WalkEnd::ImageEnded, p});
        if (visit.reading.verdict != TrackVerdict::Readable) return fault({WalkEnd::TrackFault, p, visit.reading.verdict});
        bool allInImage = true;
        // The loop stops at the first sector the image cuts short. That sector is not passed to
        // the visitor, and the sectors after it are not read.
        for (std::size_t place = 0; place < visit.reading.count && allInImage; ++place) {
            const SectorSpan& span = visit.reading.sectors[place];
            // span.size must not exceed kMaxSectorSize (1024), the buffer's length, for first() to
            // be valid.
            const auto bytes = std::span(sector_).first(span.size);
            // Sector offsets are relative to the start of the track block.
            const Got got = readAt(image_, offset + span.offset, bytes);
            if (got == Got::Error) return end({WalkEnd::ReadError, p});
            allInImage = got == Got::All;
            if (allInImage && !visitor_.sector(p, span, bytes)) return end({WalkEnd::Stopped, p});
        }
        // sectorsEnd is called even when a sector was cut short, with allInImage false.
        if (!visitor_.sectorsEnd(p, allInImage)) return end({WalkEnd::Stopped, p});
        return allInImage || fault({WalkEnd::ImageEnded, p});
    }

    ImageBytes& image_;
    const SkewList& list_;
    std::int32_t keepCount_;
    TrackVisitor& visitor_;
    WalkMode mode_;
    ImageKinds kinds_;
    WalkResult first_;
    Block block_{};
    std::array<std::uint8_t, kMaxSectorSize> sector_{};
};

}  // namespace

// A fresh Walk for each call, so no state carries from one image to the next.
WalkResult walkImage(ImageBytes& image, const SkewList& list, std::int32_t keepCount, TrackVisitor& visitor,
                     WalkMode mode, ImageKinds kinds) {
    return Walk(image, list, keepCount, visitor, mode, kinds).run();
}

}  // namespace dsk
