// What a reader of images makes of one formatted track block, decided from its Track-Info block,
// its track size table entry and the sector order list before any sector data is read.
#pragma once

#include "limits.hpp"
#include "skew_list.hpp"
#include "track_block.hpp"
#include "track_info.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dsk {

enum class TrackVerdict {
    Readable,
    BadMagic,        // no "Track-Info\r\n" with the zero byte after it
    TooManySectors,  // claims more entries than the 29 a Track-Info block holds
    Misfit,          // the sectors do not fit the block at the sizes they are read with
    ListDoesNotFit,  // the sector order list in force does not name the track's sectors
};

// A sector's data, counted from the start of its track block.
struct SectorSpan {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

struct TrackReading {
    TrackVerdict verdict = TrackVerdict::Readable;
    std::size_t count = 0;  // sectors that go to the RAW image; 0 unless Readable
    std::array<SectorSpan, kMaxSectorsPerTrack> sectors{};  // in the order they go there
    std::array<std::uint8_t, kMaxSectorsPerTrack> entries{};  // the entry each of them belongs to
};

// The verdict on track block p, which has the room its header gives it, and, when Readable, the
// sectors read in RAW order: the stored order, or that of `list` from the keep count on. Faults of
// the block come before the list.
[[nodiscard]] TrackReading readTrackBlock(const DecodedTrackInfo& track, const TrackBlockRoom& room,
                                          const SkewList& list, std::int32_t keepCount, std::size_t p);

}  // namespace dsk
