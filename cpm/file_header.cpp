// AMSDOS and +3DOS headers, each taken only where its checksum holds.
#include "file_header.hpp"

#include <algorithm>
#include <array>
#include <numeric>

namespace cpm {
namespace {

constexpr std::size_t kAmsdosType = 0x12;
constexpr std::size_t kAmsdosLoad = 0x15;
constexpr std::size_t kAmsdosEntry = 0x1A;
constexpr std::size_t kAmsdosLength = 0x40;  // 24 bits
constexpr std::size_t kAmsdosChecksum = 0x43;

constexpr std::array<std::uint8_t, 9> kPlus3Signature{'P', 'L', 'U', 'S', '3', 'D', 'O', 'S', 0x1A};
constexpr std::size_t kPlus3Type = 15;
constexpr std::size_t kPlus3Length = 16;
constexpr std::size_t kPlus3Parameter = 18;  // load address of code, autostart line of a program
constexpr std::size_t kPlus3Checksum = 127;
constexpr std::uint8_t kPlus3Program = 0;
constexpr std::uint8_t kPlus3Code = 3;

// Little-endian 16-bit value from bytes at and at + 1; every offset passed keeps at + 1 below 128.
std::uint32_t word(std::span<const std::uint8_t, 128> record, std::size_t at) {
    return std::uint32_t(record[at]) | std::uint32_t(record[at + 1]) << 8;
}

}  // namespace

std::optional<FileHeader> fileHeaderOf(std::span<const std::uint8_t, 128> record) {
    // A +3DOS header is told by its first nine bytes, before any checksum is tried.
    if (std::equal(kPlus3Signature.begin(), kPlus3Signature.end(), record.begin())) {
        // Bytes 0 to 126 are summed, and only the low eight bits are compared with byte 127.
        const unsigned sum = std::accumulate(record.begin(), record.begin() + kPlus3Checksum, 0u);
        if ((sum & 0xFF) != record[kPlus3Checksum]) return std::nullopt;
        // A +3DOS header gives no entry address; its 16-bit length is at bytes 16 and 17.
        FileHeader header{HeaderKind::Plus3dos, record[kPlus3Type], std::nullopt, std::nullopt, word(record, kPlus3Length)};
        // Only programs and code keep the parameter at bytes 18 and 19; arrays get no load value.
        if (header.type == kPlus3Program || header.type == kPlus3Code) header.load = word(record, kPlus3Parameter);
        return header;
    }
    const unsigned sum = std::accumulate(record.begin(), record.begin() + kAmsdosChecksum, 0u);
    // A record of zero bytes sums to its zero checksum: that is an empty record, not a header.
    if (sum == 0 || (sum & 0xFFFF) != word(record, kAmsdosChecksum)) return std::nullopt;
    // The length takes three bytes: 0x40 and 0x41 low, 0x42 high; e.g. 0x00, 0x40, 0x01 give
    // 0x014000.
    return FileHeader{HeaderKind::Amsdos, record[kAmsdosType], word(record, kAmsdosLoad), word(record, kAmsdosEntry),
                      word(record, kAmsdosLength) | std::uint32_t(record[kAmsdosLength + 2]) << 16};
}

std::string headerTypeName(const FileHeader& header) {
    if (header.kind == HeaderKind::Plus3dos) {
        switch (header.type) {
        case 0: return "program";
        case 1: return "number array";
        case 2: return "character array";
        case 3: return "code";
        default: break;
        }
    } else {
        switch (header.type) {
        case 0: return "BASIC";
        case 1: return "protected BASIC";
        case 2: return "binary";
        case 3: return "protected binary";
        case 4: return "screen";
        case 0x16: return "ASCII";
        default: break;
        }
    }
    // A type with no name here, or either kind's unknown byte, is shown in decimal.
    return "type " + std::to_string(header.type);
}

}  // namespace cpm
