// RAW to Extended DSK: a Disk-Info block, then each track block's Track-Info block and sectors,
// every sector moved on its own through one fixed buffer.
#include "convert.hpp"

#include "messages.hpp"
#include "raw_layout.hpp"
#include "dsk/disk_info.hpp"
#include "dsk/limits.hpp"
#include "dsk/track_info.hpp"
#include "io/file.hpp"

#include <algorithm>
#include <array>

namespace sekpack {
namespace {

struct Geometry {
    std::size_t tracks;
    std::size_t sides;
    std::size_t sectors;
    std::size_t sectorSize;
    std::size_t trackBlockCount;
    std::size_t trackBlockLength;  // a multiple of 256, padded where the sectors fall short
};

Geometry geometryOf(const SekpackSettings& settings) {
    Geometry geometry{};
    geometry.tracks = static_cast<std::size_t>(settings.tracksPerSide);
    geometry.sides = static_cast<std::size_t>(dsk::sidesOf(*settings.sideLayout));
    geometry.sectors = static_cast<std::size_t>(settings.sectorsPerTrack);
    geometry.sectorSize = static_cast<std::size_t>(settings.sectorSize);
    geometry.trackBlockCount = geometry.tracks * geometry.sides;
    const std::size_t unpadded = dsk::kBlockSize + geometry.sectors * geometry.sectorSize;
    geometry.trackBlockLength = std::size_t{dsk::trackSizeEntry(unpadded)} * dsk::kBlockSize;
    return geometry;
}

class RawToDsk {
public:
    explicit RawToDsk(const SekpackSettings& settings)
        : settings_(settings), geometry_(geometryOf(settings)) {}

    ExitStatus run(SourceFacts& facts) {
        if (!source_.open(settings_.sourceFile)) return ExitStatus::CannotOpenSource;
        facts.length = source_.length();
        // The continuous layout takes each track block's data from one half of the RAW image or
        // the other in turn, which a source read front to back cannot give.
        if (*settings_.sideLayout == dsk::SideLayout::Continuous && !source_.canPosition()) {
            return ExitStatus::CannotOpenSource;
        }
        // A DSK image named as the source, the two names swapped, must not become the data of an
        // image that replaces the user's RAW image.
        if (ExitStatus status = refuseDskImage(); status != ExitStatus::Converted) return status;
        if (!target_.create(settings_.targetFile, source_)) return ExitStatus::CannotCreateTarget;
        ExitStatus status = writeDiskInfo();
        for (std::size_t p = 0; p < geometry_.trackBlockCount && status == ExitStatus::Converted; ++p) {
            status = writeTrackBlock(p);
        }
        // A failed conversion leaves an existing target as it was. A write failure that only
        // shows when the data reaches the disk, or a replacement that cannot take the old file's
        // place, is still a failure.
        if (!target_.finish(status == ExitStatus::Converted)) status = ExitStatus::WriteFailed;
        source_.close();
        return status;
    }

private:
    // Looks at the first bytes through the same input, which a pipe gives only once.
    [[nodiscard]] ExitStatus refuseDskImage() {
        std::array<std::uint8_t, dsk::kImageSignatureLength> head{};
        source_.seek(0);
        const io::ReadResult read = source_.read(head);
        if (read.failed) return ExitStatus::ReadFailed;
        const bool dskImage = dsk::beginsAsDskImage(std::span(head).first(read.delivered));
        return dskImage ? ExitStatus::SourceIsDskImage : ExitStatus::Converted;
    }

    [[nodiscard]] ExitStatus writeBlock() {
        return target_.write(block_) ? ExitStatus::Converted : ExitStatus::WriteFailed;
    }

    [[nodiscard]] ExitStatus writeDiskInfo() {
        dsk::DiskInfoBlock info;
        info.creator = kVersion;
        info.tracks = static_cast<std::uint8_t>(geometry_.tracks);
        info.sides = static_cast<std::uint8_t>(geometry_.sides);
        const std::uint8_t entry = dsk::trackSizeEntry(geometry_.trackBlockLength);
        std::fill_n(info.trackSizes.begin(), geometry_.trackBlockCount, entry);
        // A standard image has no table: every track block is the one padded length. (libdsk
        // writes the unpadded length here while padding its blocks, which no reader can place.)
        if (settings_.standard) info.standardTrackSize = static_cast<std::uint16_t>(geometry_.trackBlockLength);
        dsk::encodeDiskInfo(info, block_);
        return writeBlock();
    }

    [[nodiscard]] ExitStatus writeTrackBlock(std::size_t p) {
        const auto order = dsk::targetOrder(settings_.order, p);
        const TrackPlace place = trackPlaceOf(p, geometry_.tracks, *settings_.sideLayout);
        dsk::TrackInfoBlock info;
        info.track = static_cast<std::uint8_t>(place.track);
        info.side = static_cast<std::uint8_t>(place.side);
        info.sizeCode = static_cast<std::uint8_t>(settings_.sizeCode);
        info.sectorCount = static_cast<std::uint8_t>(geometry_.sectors);
        info.gap3Length = settings_.gap3Length;
        info.fillerByte = settings_.fillerByte;
        for (std::size_t l = 0; l < geometry_.sectors; ++l) {
            dsk::SectorInfo& entry = info.sectors[l];
            entry.track = info.track;
            entry.side = info.side;
            entry.sector = static_cast<std::uint8_t>(settings_.firstSector + order[l] - 1);
            entry.sizeCode = info.sizeCode;
            // A standard image's entries have no data length: those two bytes stay zero.
            entry.dataLength = settings_.standard ? 0 : static_cast<std::uint16_t>(geometry_.sectorSize);
        }
        dsk::encodeTrackInfo(info, block_);
        if (ExitStatus status = writeBlock(); status != ExitStatus::Converted) return status;

        const std::uint64_t rawTrack = std::uint64_t{place.rawTrackIndex} * geometry_.sectors * geometry_.sectorSize;
        const auto sector = std::span(sector_).first(geometry_.sectorSize);
        for (std::size_t l = 0; l < geometry_.sectors; ++l) {
            source_.seek(rawTrack + dsk::rawPosition(settings_.order, p, order[l]) * geometry_.sectorSize);
            const io::ReadResult read = source_.read(sector);
            if (read.failed) return ExitStatus::ReadFailed;
            // Past the end of a short RAW image the sector holds what formatting would put there.
            std::fill(sector.begin() + static_cast<std::ptrdiff_t>(read.delivered), sector.end(),
                      settings_.fillerByte);
            if (!target_.write(sector)) return ExitStatus::WriteFailed;
        }
        return writePadding();
    }

    // An odd number of 128-byte sectors leaves the track block 128 bytes short of the 256 its
    // table entry, or a standard image's track size, counts.
    [[nodiscard]] ExitStatus writePadding() {
        const std::size_t used = dsk::kBlockSize + geometry_.sectors * geometry_.sectorSize;
        if (used == geometry_.trackBlockLength) return ExitStatus::Converted;
        static constexpr std::array<std::uint8_t, dsk::kBlockSize> kZeros{};
        const auto padding = std::span(kZeros).first(geometry_.trackBlockLength - used);
        return target_.write(padding) ? ExitStatus::Converted : ExitStatus::WriteFailed;
    }

    const SekpackSettings& settings_;
    const Geometry geometry_;
    io::InputFile source_;
    io::OutputFile target_;
    dsk::Block block_{};
    std::array<std::uint8_t, dsk::kMaxSectorSize> sector_{};
};

}  // namespace

ExitStatus ConvertRawImage(const SekpackSettings& settings, SourceFacts& facts) {
    return RawToDsk(settings).run(facts);
}

}  // namespace sekpack
