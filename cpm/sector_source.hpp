// Where the file system reads its sectors from: an image of any kind, or one built in a test.
#pragma once

#include <cstdint>
#include <span>

namespace cpm {

enum class SectorRead {
    Read,        // every byte asked for
    Missing,     // no sector of that number on the track, or the track is not there
    Unreadable,  // the sector is there, but its data was not read whole or without error
    ReadError,   // the system reported an error: nothing further can be read
};

class SectorSource {
public:
    // Reads the first into.size() bytes of sector `sectorId` (R) of the track on that side; with
    // nothing to read into, only tells whether the sector could be read.
    [[nodiscard]] virtual SectorRead read(int track, int side, std::uint8_t sectorId, std::span<std::uint8_t> into) = 0;

protected:
    ~SectorSource() = default;
};

}  // namespace cpm
