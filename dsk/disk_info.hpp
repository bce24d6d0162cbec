// The Disk-Info block at the start of an image, and where the track blocks lie behind it.
#pragma once

#include "limits.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dsk {

using Block = std::array<std::uint8_t, kBlockSize>;
using TrackSizeTable = std::array<std::uint8_t, kMaxTrackBlocks>;

struct DiskInfoBlock {
    std::string_view creator;  // at most 14 characters; longer text is cut
    std::uint8_t tracks = 0;   // per side
    std::uint8_t sides = 0;
    TrackSizeTable trackSizes{};  // in units of 256 bytes, one per track block
    // Given: a standard image ("MV - CPCEMU"), every track block this many bytes long, and no
    // track size table.
    std::optional<std::uint16_t> standardTrackSize;
};

// Fills all 256 bytes; every byte not named by the record is zero. A standard image gets its
// magic and its one track size; its table bytes stay zero.
void encodeDiskInfo(const DiskInfoBlock& info, Block& block);

struct DecodedDiskInfo {
    bool magicMatches = false;  // all 34 bytes of "EXTENDED CPC DSK File\r\nDisk-Info\r\n"
    bool standardMagicMatches = false;  // "MV - CPC": the standard, not extended, DSK format
    std::uint16_t standardTrackSize = 0;  // a standard image's length of every track block
    std::array<char, 14> creator{};  // as stored, zero bytes included
    std::uint8_t tracks = 0;
    std::uint8_t sides = 0;
    TrackSizeTable trackSizes{};
};

[[nodiscard]] DecodedDiskInfo decodeDiskInfo(const Block& block);

// The two kinds of DSK image: an Extended one lists each track block's length in its track size
// table; a standard one ("MV - CPC") gives every track block the one length at 0x32-0x33.
enum class ImageFormat { Extended, Standard };

// The kind a decoded header begins as; none for a file that is no DSK image.
[[nodiscard]] constexpr std::optional<ImageFormat> imageFormatOf(const DecodedDiskInfo& info) {
    if (info.magicMatches) return ImageFormat::Extended;
    if (info.standardMagicMatches) return ImageFormat::Standard;
    return std::nullopt;
}

// Track block count of a decoded header; may exceed the 204 the table can place.
[[nodiscard]] constexpr std::size_t trackBlockCount(const DecodedDiskInfo& info) {
    return std::size_t{info.tracks} * info.sides;
}

// False when the image claims more track blocks than its track size table can place.
[[nodiscard]] constexpr bool tablePlacesEveryTrackBlock(const DecodedDiskInfo& info) {
    return trackBlockCount(info) <= kMaxTrackBlocks;
}

// Table entry of a track block of the given length: rounded up to the next 256 bytes.
[[nodiscard]] constexpr std::uint8_t trackSizeEntry(std::size_t trackBlockLength) {
    return static_cast<std::uint8_t>((trackBlockLength + kBlockSize - 1) / kBlockSize);
}

// The bytes a file must begin with to be taken for a DSK image.
inline constexpr std::size_t kImageSignatureLength = 34;

// True when `firstBytes`, the start of a file, is the start of an Extended DSK image (all 34 bytes
// of its magic) or of any other DSK image ("MV - CPC").
[[nodiscard]] bool beginsAsDskImage(std::span<const std::uint8_t> firstBytes);

}  // namespace dsk
