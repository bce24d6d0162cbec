// One pass over a file: what kind of image it is, its Disk-Info block, and each track block's
// Track-Info block with what a plain reading of it meets. Fixed memory, whatever the file.
#pragma once

#include "dsk/disk_info.hpp"
#include "dsk/limits.hpp"
#include "dsk/track_info.hpp"
#include "dsk/track_reading.hpp"
#include "io/file.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace sekinfo {

enum class ImageKind { ExtendedDsk, StandardDsk, Raw };

struct TrackBlockSurvey {
    std::uint64_t offset = 0;
    std::uint8_t tableEntry = 0;     // 0: unformatted, no block in the file
    bool trackInfoInFile = false;    // all 256 bytes of its Track-Info block are there
    dsk::DecodedTrackInfo track;
    bool onlyNamedBytes = false;     // the block holds nothing its fields do not say
    dsk::TrackReading plainReading;  // without a sector order list
    bool sectorsInFile = false;      // every sector of the plain reading ends within the file
    bool paddingIsZero = false;      // the bytes after the sectors, up to the table's length, are zero
};

struct ImageSurvey {
    ImageKind kind = ImageKind::Raw;
    std::optional<std::uint64_t> fileLength;  // none for a file without a length (a pipe, a device)
    bool diskInfoInFile = false;              // all 256 bytes of the Disk-Info block are there
    dsk::DecodedDiskInfo disk;
    bool diskInfoOnlyNamedBytes = false;
    std::size_t blockCount = 0;     // tracks x sides, as the header claims
    std::size_t surveyedBlocks = 0;  // those the track size table places, at most 204
    std::uint64_t tableLength = 0;   // the length of the image by its track size table
    std::array<TrackBlockSurvey, dsk::kMaxTrackBlocks> blocks{};
};

// A block that a plain reading takes sectors from: formatted, its Track-Info block in the file and
// readable, with at least one sector.
[[nodiscard]] inline bool hasSectors(const TrackBlockSurvey& block) {
    return block.tableEntry != 0 && block.trackInfoInFile && block.plainReading.verdict == dsk::TrackVerdict::Readable &&
           block.track.fields.sectorCount > 0;
}

// Fills `survey` from the open file; false when the system reports a read error.
[[nodiscard]] bool surveyImage(io::InputFile& file, ImageSurvey& survey);

// Reads into `into` at `offset`: false on a read error; `complete` tells whether every byte came.
struct ReadOutcome {
    bool failed = false;
    bool complete = false;
};
[[nodiscard]] ReadOutcome readAt(io::InputFile& file, std::uint64_t offset, std::span<std::uint8_t> into);

}  // namespace sekinfo
