// A second reader of whole DSK images (Extended, and standard "MV - CPC" ones), kept apart from
// the programs' own: it lists every stored sector with what a RAW image of the disk cannot keep
// of it, for tests to hold a report's claims against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace testing_support {

enum class LossKind {
    DataCrcError,         // ST1 data error with ST2 data error in data field
    IdCrcError,           // ST1 data error alone: the error was in the ID field
    DeletedData,          // ST2 control mark
    MissingAddressMark,   // ST1 missing address mark or ST2 missing data address mark
    OtherStatusBits,      // any other bit of ST1 or ST2
    WeakCopies,           // stored data a whole multiple above one of the size: copies of a weak sector
    TrackIdDiffers,       // C is not the track the sector is stored on
    SideIdDiffers,        // H is not the side
    SizeCodeDiffers,      // N is not the Track-Info block's sector size code
    StoredLengthDiffers,  // stored data neither the size nor whole copies of it
};

[[nodiscard]] std::string_view lossName(LossKind kind);

struct ImageSector {
    std::size_t block = 0;  // place in the track size table: track * sides + side
    int track = 0;
    int side = 0;
    std::size_t index = 0;  // entry in its Track-Info block
    std::uint8_t c = 0, h = 0, r = 0, n = 0, st1 = 0, st2 = 0;
    std::size_t storedLength = 0;
    std::size_t dataOffset = 0;  // in the file: where its stored data begins
    std::size_t size = 0;    // 128 << N; a code above 8 counts as 8
    std::uint8_t trackCode = 0;  // the Track-Info block's size code
    std::size_t copies = 1;  // weak copies when WeakCopies, else 1
    std::vector<LossKind> losses;

    [[nodiscard]] bool loses(LossKind kind) const;
};

struct ImageReading {
    bool extended = true;
    int tracks = 0;
    int sides = 0;
    bool complete = true;  // false when the file ends inside a track block it announces
    std::size_t blocksWithoutMagic = 0;  // track blocks not starting "Track-Info": their sectors are unknown
    std::vector<ImageSector> sectors;
};

// Every sector of every formatted track block, in the order of the file; nothing when the bytes
// do not begin with a DSK signature or the Disk-Info block is cut short.
[[nodiscard]] std::optional<ImageReading> readImageLosses(const std::vector<std::uint8_t>& image);

// How many sectors lose `kind`.
[[nodiscard]] std::size_t countLosses(const ImageReading& reading, LossKind kind);

}  // namespace testing_support
