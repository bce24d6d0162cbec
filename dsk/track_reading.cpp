// The verdict of a reader on one track block, shared by every program that reads images.
#include "track_reading.hpp"

#include "sector_order.hpp"

#include <span>

namespace dsk {

TrackReading readTrackBlock(const DecodedTrackInfo& track, const TrackBlockRoom& room, const SkewList& list,
                            std::int32_t keepCount, std::size_t p) {
    TrackReading reading;
    const TrackInfoBlock& fields = track.fields;
    if (!track.magicMatches) {
        reading.verdict = TrackVerdict::BadMagic;
        return reading;
    }
    if (fields.sectorCount > kMaxSectorsPerTrack) {
        reading.verdict = TrackVerdict::TooManySectors;
        return reading;
    }
    // Sectors that do not fit the block at the sizes read here would come out misplaced.
    if (!sectorsFitTrackBlock(fields, room)) {
        reading.verdict = TrackVerdict::Misfit;
        return reading;
    }
    const auto entries = std::span(fields.sectors).first(fields.sectorCount);
    const OutputOrder order = outputOrder(list, keepCount, p, entries);
    if (!order.listFits) {
        reading.verdict = TrackVerdict::ListDoesNotFit;
        return reading;
    }

    // The data of an entry starts after the sizes of the entries before it.
    std::array<SectorSpan, kMaxSectorsPerTrack> stored{};
    std::uint32_t next = kBlockSize;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        stored[j] = {next, static_cast<std::uint32_t>(placedSectorSize(fields, j, room.format))};
        next += stored[j].size;
    }
    reading.count = order.count;
    reading.entries = order.entries;
    for (std::size_t place = 0; place < order.count; ++place) reading.sectors[place] = stored[order.entries[place]];
    return reading;
}

}  // namespace dsk
