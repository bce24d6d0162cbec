// Reading a sector by its track, side and number from a DSK or RAW image.
#include "image_sectors.hpp"

#include "dsk/fdc_status.hpp"
#include "dsk/limits.hpp"

namespace cpm {
namespace {

// An empty span reports Read without touching the image; a failed read is ReadError, and a short
// one Unreadable.
SectorRead readFrom(dsk::ImageBytes& image, std::uint64_t offset, std::span<std::uint8_t> into) {
    if (into.empty()) return SectorRead::Read;
    const dsk::ImageBytes::Read read = image.readAt(offset, into);
    if (read.failed) return SectorRead::ReadError;
    return read.delivered == into.size() ? SectorRead::Read : SectorRead::Unreadable;
}

}  // namespace

// Memory is sized once; a zero count means no sector is known for that track block, so read() says
// Missing until trackBlock fills it.
DskSectors::DskSectors(dsk::ImageBytes& image)
    : image_(image), places_(dsk::kMaxTrackBlocks * dsk::kMaxSectorsPerTrack), placeCounts_(dsk::kMaxTrackBlocks, 0) {}

bool DskSectors::diskInfo(const dsk::Block&, const dsk::DecodedDiskInfo& disk, bool) {
    // Any side count but 2 is taken as one side.
    sides_ = disk.sides == 2 ? 2 : 1;
    return true;
}

bool DskSectors::trackBlock(const dsk::TrackBlockVisit& visit) {
    // Blocks not in the image or not readable are skipped, their count left 0; returning true lets
    // the walk go on.
    if (!visit.trackInfoInImage || visit.reading.verdict != dsk::TrackVerdict::Readable) return true;
    const std::size_t p = visit.p;
    const dsk::DecodedTrackInfo& track = visit.track;
    const dsk::TrackReading& reading = visit.reading;
    if (p >= placeCounts_.size()) return true;
    std::size_t count = 0;
    // At most kMaxSectorsPerTrack places per block, so a row never spills into the next block's.
    for (std::size_t k = 0; k < reading.count && k < dsk::kMaxSectorsPerTrack; ++k) {
        const dsk::SectorInfo& entry = track.fields.sectors[reading.entries[k]];
        // Any of these status bits marks the sector, which read() later reports as Unreadable.
        const bool dataError = (entry.status1 & dsk::kSt1DataError) != 0 ||
                               (entry.status2 & dsk::kSt2MissingDataAddressMark) != 0 ||
                               (entry.status1 & dsk::kSt1MissingAddressMark) != 0;
        places_[p * dsk::kMaxSectorsPerTrack + count++] = {visit.room.offset + reading.sectors[k].offset,
                                                            reading.sectors[k].size, entry.sector, dataError};
    }
    placeCounts_[p] = static_cast<std::uint8_t>(count);
    return true;
}

SectorRead DskSectors::read(int track, int side, std::uint8_t sectorId, std::span<std::uint8_t> into) {
    if (track < 0 || side < 0 || side >= sides_) return SectorRead::Missing;
    // Same order as the walk's track blocks; e.g. two sides, track 3 side 1 is block 7.
    const std::size_t p = std::size_t(track) * unsigned(sides_) + unsigned(side);
    if (p >= placeCounts_.size()) return SectorRead::Missing;
    // The controller finds the first sector of that number the track holds.
    for (std::size_t k = 0; k < placeCounts_[p]; ++k) {
        const Place& place = places_[p * dsk::kMaxSectorsPerTrack + k];
        if (place.sectorId != sectorId) continue;
        // A stored sector shorter than the bytes asked for is Unreadable rather than read in part.
        if (place.dataError || place.size < into.size()) return SectorRead::Unreadable;
        return readFrom(image_, place.offset, into);
    }
    return SectorRead::Missing;
}

SectorRead RawSectors::read(int track, int side, std::uint8_t sectorId, std::span<std::uint8_t> into) {
    // E.g. firstSector 0xC1 and sectorId 0xC3 give index 2; numbers below or past the track give
    // Missing.
    const int index = sectorId - disk_.firstSector;
    if (track < 0 || track >= disk_.tracks || side < 0 || side >= disk_.sides || index < 0 ||
        index >= disk_.sectorsPerTrack || into.size() > disk_.sectorSize) {
        return SectorRead::Missing;
    }
    const std::uint64_t trackIndex = std::uint64_t(track) * unsigned(disk_.sides) + unsigned(side);
    // E.g. 9×512 on two sides, track 1 side 1 index 2: 3 · 4608 + 2 · 512 = 14848.
    return readFrom(image_, trackIndex * disk_.trackBytes() + std::uint64_t(index) * disk_.sectorSize, into);
}

}  // namespace cpm
