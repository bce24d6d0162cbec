// The disk's format where its first track says which it is, and the cpmtools command that lists
// the files of the RAW image sekpeel writes of it in numeric sector order.
#pragma once

#include "image_survey.hpp"

#include "dsk/disk_formats.hpp"
#include "peel_prediction.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sekinfo {

enum class NamedFormat {
    CpcData,           // track 0's sectors C1-C9
    CpcSystem,         // 41-49
    PlusThreeRecord,     // 01-09, sector 01 a +3/PCW format record of the 180K format
    PlusThreeDefault,  // 01-09, sector 01 blank: +3DOS takes the disk for its 180K format
    Pcw720,            // 01-09, sector 01 a format record of the PCW's 720K format
    IbmBoot,           // 01-09, sector 01 a boot sector (a jump, then 55 AA at its end)
};

inline constexpr std::size_t kNamedSectorSize = 512;
using FirstSector = std::array<std::uint8_t, kNamedSectorSize>;

// The row of the common formats' table the disk's format is, where it is one of them.
[[nodiscard]] const dsk::DiskFormat* formatRowOf(NamedFormat format);

// The format's layout, as its row gives it: every track of it holds these sector numbers, 512
// bytes each.
struct NamedFormatLayout {
    std::uint8_t firstSector = 0;
    std::size_t sectors = 0;
    std::size_t tracks = 0;
    std::size_t sides = 0;
    std::string_view cpmtoolsName;  // empty where cpmtools has no format for it
    std::size_t directoryTrack = 0;  // the first after the reserved tracks, where CP/M's directory begins
};
[[nodiscard]] NamedFormatLayout layoutOf(NamedFormat format);

// The entry of block 0 (track 0, side 0) whose sector nameFormat reads: the lowest-numbered, where
// the block is readable and whole in the file, holds 9 sectors of 512 bytes (or 8, 15 or 18, as an
// IBM PC disk), and its lowest number is one a named format begins with (C1, 41, 01). None otherwise.
[[nodiscard]] std::optional<std::size_t> lowestSectorEntry(const TrackBlockSurvey& block0);

// The format of the disk from block 0, given the first 512 bytes of that sector: none unless the
// sector numbers are exactly one of the sets, and, for 01-09, that sector says which format it is
// (a blank one only on a disk of the +3's one side and 40 tracks).
[[nodiscard]] std::optional<NamedFormat> nameFormat(const ImageSurvey& survey, const FirstSector& lowestSector);

// Whether `cpmls -f NAME RAW` is vouched for: the RAW that `peel` writes holds every track of the
// format at its place, sectors in numeric order, and libdsk's probe of the RAW's first sector
// cannot go astray (see the .cpp).
[[nodiscard]] bool cpmlsListsRaw(NamedFormat format, const ImageSurvey& survey, const PeelPrediction& peel,
                                 const FirstSector& lowestSector);

// Whether `cpmls -f NAME -T edsk IMAGE` (-T dsk for a standard image) is vouched for: libdsk reads
// every track of the format from the image by its sector IDs, each clean and of 512 bytes.
[[nodiscard]] bool cpmlsListsImage(NamedFormat format, const ImageSurvey& survey);

}  // namespace sekinfo
