// The bits of the floppy controller's status registers ST1 and ST2 that a sector information
// entry keeps, as the uPD765 sets them when it reads the sector.
#pragma once

#include <cstdint>

namespace dsk {

inline constexpr std::uint8_t kSt1MissingAddressMark = 0x01;
inline constexpr std::uint8_t kSt1DataError = 0x20;            // CRC error, in the ID or the data
inline constexpr std::uint8_t kSt2MissingDataAddressMark = 0x01;
inline constexpr std::uint8_t kSt2DataErrorInData = 0x20;      // with ST1's data error: in the data field
inline constexpr std::uint8_t kSt2ControlMark = 0x40;          // a deleted data address mark

}  // namespace dsk
