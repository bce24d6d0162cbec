// Extended DSK to RAW: the geometry comes from the image's own headers, and every sector is
// moved on its own through one fixed buffer.
#include "convert.hpp"

#include "dsk/disk_info.hpp"
#include "dsk/limits.hpp"
#include "dsk/track_block.hpp"
#include "dsk/track_info.hpp"
#include "dsk/track_reading.hpp"
#include "io/file.hpp"

#include <array>
#include <span>

namespace sekpeel {
namespace {

class DskToRaw {
public:
    explicit DskToRaw(const SekpeelSettings& settings) : settings_(settings) {}

    ExitStatus run() {
        if (!source_.open(settings_.sourceFile)) return ExitStatus::CannotOpenSource;
        if (!target_.create(settings_.targetFile, source_)) return ExitStatus::CannotCreateTarget;
        ExitStatus status = convertTracks();
        // A failed conversion leaves an existing target as it was. A write failure that only
        // shows when the data reaches the disk, or a replacement that cannot take the old file's
        // place, is still a failure.
        if (!target_.finish(status == ExitStatus::Converted)) status = ExitStatus::WriteFailed;
        source_.close();
        return status;
    }

private:
    [[nodiscard]] bool readBlockAt(std::uint64_t offset) {
        source_.seek(offset);
        const io::ReadResult read = source_.read(block_);
        return !read.failed && read.delivered == block_.size();
    }

    [[nodiscard]] ExitStatus convertTracks() {
        if (!readBlockAt(0)) return ExitStatus::ReadFailed;
        const dsk::DecodedDiskInfo disk = dsk::decodeDiskInfo(block_);
        if (!disk.magicMatches) return ExitStatus::NotExtendedDsk;
        const std::size_t count = dsk::trackBlockCount(disk);
        if (!dsk::tablePlacesEveryTrackBlock(disk)) return ExitStatus::NotExtendedDsk;
        const dsk::TrackBlockOffsets offsets = dsk::trackBlockOffsets(count, disk.trackSizes);
        for (std::size_t p = 0; p < count; ++p) {
            // An entry of 0 is an unformatted track, with no Track-Info block in the file.
            if (disk.trackSizes[p] == 0) continue;
            if (ExitStatus status = convertTrack(p, offsets[p], disk.trackSizes[p]);
                status != ExitStatus::Converted) {
                return status;
            }
        }
        return ExitStatus::Converted;
    }

    [[nodiscard]] ExitStatus convertTrack(std::size_t p, std::uint64_t blockOffset, std::uint8_t tableEntry) {
        if (!readBlockAt(blockOffset)) return ExitStatus::ReadFailed;
        const dsk::TrackReading reading = dsk::readTrackBlock(dsk::decodeTrackInfo(block_), tableEntry,
                                                              settings_.order, settings_.keepCount, p);
        if (reading.verdict == dsk::TrackVerdict::ListDoesNotFit) return ExitStatus::BadList;
        if (reading.verdict != dsk::TrackVerdict::Readable) return ExitStatus::CorruptedTrack;
        for (std::size_t place = 0; place < reading.count; ++place) {
            const dsk::SectorSpan& span = reading.sectors[place];
            const auto sector = std::span(sector_).first(span.size);
            source_.seek(blockOffset + span.offset);
            const io::ReadResult read = source_.read(sector);
            if (read.failed || read.delivered != sector.size()) return ExitStatus::ReadFailed;
            if (!target_.write(sector)) return ExitStatus::WriteFailed;
        }
        return ExitStatus::Converted;
    }

    const SekpeelSettings& settings_;
    io::InputFile source_;
    io::OutputFile target_;
    dsk::Block block_{};
    std::array<std::uint8_t, dsk::kMaxSectorSize> sector_{};
};

}  // namespace

ExitStatus ConvertDskImage(const SekpeelSettings& settings) { return DskToRaw(settings).run(); }

}  // namespace sekpeel
