// What sekpack must write: the Extended DSK image of a RAW image, built byte by byte from the
// format's rules and on purpose sharing no code with dsk/ but the plain geometry record, so that
// a fault there cannot hide by being repeated here.
#pragma once

#include "support/scratch_folder.hpp"
#include "dsk/disk_geometry.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// What a sekpack command line asks for.
struct PackSettings {
    dsk::DiskGeometry disk{.tracks = 20, .sectors = 5, .sizeCode = 0};
    int keepCount = 0;
    int firstSector = 1;  // list number k names sector firstSector + k - 1
    std::uint8_t filler = 0xE5;
    std::uint8_t gap3 = 0x4E;
    // Valid lists, side 0 and side 1, each beginning with a permutation of 1..sectors; absent
    // gives the default.
    std::array<std::optional<std::vector<int>>, 2> target;  // sector number at each image place
    std::array<std::optional<std::vector<int>>, 2> source;  // sector number at each RAW place
    bool standard = false;  // --standard: "MV - CPCEMU", one track size, no table
};

// True when the RAW image begins as a DSK image does, which sekpack refuses to take for RAW data:
// the whole Extended DSK magic, or "MV - CPC".
[[nodiscard]] bool beginsAsDskImage(std::span<const std::uint8_t> raw);

[[nodiscard]] Bytes expectedDsk(std::span<const std::uint8_t> raw, const PackSettings& settings);

// The line sekpack writes on the error stream after converting a RAW image of `rawLength` bytes
// named `source` that goes on past the disk's last track; empty where it does not.
[[nodiscard]] std::string expectedLeftOutLine(std::size_t rawLength, const PackSettings& settings, std::string_view source);

}  // namespace fuzzing
