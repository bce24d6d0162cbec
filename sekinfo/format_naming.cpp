// Naming a disk's format from its first track, strictly: a track 0 that is nearly one of the sets
// (C1-C8 with 41, C1-CA, IDs 01 01 06 ...) is a game's own layout, and gets no name.
#include "format_naming.hpp"

#include "dsk/track_block.hpp"

#include <algorithm>

namespace sekinfo {
namespace {

constexpr std::size_t kFormatSectors = 9;
// The sectors per track of the IBM PC's 512-byte formats: 160K/320K, 360K/720K, 1.2M, 1.44M.
constexpr std::array<std::size_t, 4> kIbmSectors{8, 9, 15, 18};

// The first eight bytes of the format records cpmtools' pcw and cf2dd formats read: type,
// sides, tracks per side, sectors per track, log2(size) - 7, reserved tracks, block shift and
// directory blocks. The bytes after them (gaps, then bytes +3DOS leaves alone) vary from writer
// to writer: libdsk fills bytes 10-14 with E5 where others write zero.
constexpr std::array<std::uint8_t, 8> kRecord180{0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02};
constexpr std::array<std::uint8_t, 8> kRecord720{0x03, 0x81, 0x50, 0x09, 0x02, 0x01, 0x04, 0x04};

bool isFormatRecord(const FirstSector& sector, const std::array<std::uint8_t, 8>& record) {
    return std::equal(record.begin(), record.end(), sector.begin());
}

bool ibmSectorCount(std::size_t count) { return std::find(kIbmSectors.begin(), kIbmSectors.end(), count) != kIbmSectors.end(); }

}  // namespace

const dsk::DiskFormat* formatRowOf(NamedFormat format) {
    switch (format) {
    case NamedFormat::CpcData: return dsk::findDiskFormat("cpcdata");
    case NamedFormat::CpcSystem: return dsk::findDiskFormat("cpcsys");
    case NamedFormat::PlusThreeRecord:
    case NamedFormat::PlusThreeDefault: return dsk::findDiskFormat("pcw180");
    case NamedFormat::Pcw720: return dsk::findDiskFormat("pcw720");
    case NamedFormat::IbmBoot: break;  // 8, 9, 15 or 18 sectors: one of several rows
    }
    return nullptr;
}

NamedFormatLayout layoutOf(NamedFormat format) {
    const dsk::DiskFormat* row = formatRowOf(format);
    if (!row) return {0x01, 0, 0, 0, {}, 0};
    return {row->firstSector, static_cast<std::size_t>(row->geometry.sectors), static_cast<std::size_t>(row->geometry.tracks),
            static_cast<std::size_t>(row->geometry.sides()), row->cpm.cpmtoolsName, row->cpm.reservedTracks};
}

std::optional<std::size_t> lowestSectorEntry(const TrackBlockSurvey& block0) {
    const dsk::TrackInfoBlock& track = block0.track.fields;
    if (!hasSectors(block0) || !block0.sectorsInFile) return std::nullopt;
    if (track.sectorCount != kFormatSectors && !ibmSectorCount(track.sectorCount)) return std::nullopt;
    std::size_t lowest = 0;
    for (std::size_t j = 0; j < track.sectorCount; ++j) {
        if (track.sectors[j].sizeCode != 2 || block0.plainReading.sectors[j].size != kNamedSectorSize) return std::nullopt;
        if (track.sectors[j].sector < track.sectors[lowest].sector) lowest = j;
    }
    const std::uint8_t first = track.sectors[lowest].sector;
    if (first != 0xC1 && first != 0x41 && first != 0x01) return std::nullopt;
    return lowest;
}

std::optional<NamedFormat> nameFormat(const ImageSurvey& survey, const FirstSector& lowestSector) {
    const TrackBlockSurvey& block0 = survey.blocks[0];
    const auto lowest = lowestSectorEntry(block0);
    if (!lowest) return std::nullopt;
    const dsk::TrackInfoBlock& track = block0.track.fields;
    const std::uint8_t first = track.sectors[*lowest].sector;
    // Exactly first .. first + n - 1, each once.
    std::array<bool, dsk::kMaxSectorsPerTrack> seen{};
    for (std::size_t j = 0; j < track.sectorCount; ++j) {
        const int offset = track.sectors[j].sector - first;
        if (offset < 0 || offset >= static_cast<int>(track.sectorCount) || seen[offset]) return std::nullopt;
        seen[offset] = true;
    }
    const bool boot = (lowestSector[0] == 0xE9 || lowestSector[0] == 0xEB) && lowestSector[510] == 0x55 && lowestSector[511] == 0xAA;
    if (track.sectorCount != kFormatSectors) {
        return first == 0x01 && boot ? std::optional(NamedFormat::IbmBoot) : std::nullopt;
    }
    if (first == 0xC1) return NamedFormat::CpcData;
    if (first == 0x41) return NamedFormat::CpcSystem;
    if (isFormatRecord(lowestSector, kRecord180)) return NamedFormat::PlusThreeRecord;
    if (isFormatRecord(lowestSector, kRecord720)) return NamedFormat::Pcw720;
    // +3DOS takes a blank sector 01 for its one-sided 40-track format: the disk must be one (a
    // copy may hold the two tracks past the 40th that the drive reaches).
    const NamedFormatLayout plusThree = layoutOf(NamedFormat::PlusThreeDefault);
    const bool plusThreeShape = survey.disk.sides == plusThree.sides && survey.disk.tracks >= plusThree.tracks &&
                                survey.disk.tracks <= plusThree.tracks + 2;
    if (plusThreeShape && std::all_of(lowestSector.begin(), lowestSector.end(), [](std::uint8_t b) { return b == 0xE5; })) {
        return NamedFormat::PlusThreeDefault;
    }
    if (boot) return NamedFormat::IbmBoot;
    return std::nullopt;
}

bool cpmlsListsRaw(NamedFormat format, const ImageSurvey& survey, const PeelPrediction& peel, const FirstSector& lowestSector) {
    const NamedFormatLayout layout = layoutOf(format);
    if (layout.cpmtoolsName.empty() || peel.status != sekpeel::ExitStatus::Converted) return false;
    // A missing or different track shifts every later one in the RAW: cpmtools would read the
    // directory and files from the wrong places.
    const std::size_t blocks = layout.tracks * layout.sides;
    if (survey.disk.sides != layout.sides || survey.surveyedBlocks < blocks) return false;
    for (std::size_t p = 0; p < blocks; ++p) {
        const dsk::TrackReading& reading = peel.readings[p];
        if (reading.count != layout.sectors) return false;
        for (std::size_t k = 0; k < reading.count; ++k) {
            const dsk::SectorInfo& entry = survey.blocks[p].track.fields.sectors[reading.entries[k]];
            if (entry.sector != layout.firstSector + k || reading.sectors[k].size != kNamedSectorSize) return false;
        }
    }
    // libdsk, asked for a RAW file's geometry, takes the first sector for a +3/PCW disk
    // format record when its first byte is 0 or 3, and builds a geometry from the bytes after it.
    // Bytes that are no format record (a CPC data disk's first directory entry: user 0, then a
    // file name) can make it overrun its buffers and cpmls crash, and which do depends on all of
    // them. So with such a first byte the command is given only where the next four bytes are the
    // 9 x 512 geometry of this format's own format record.
    if (lowestSector[0] != 0x00 && lowestSector[0] != 0x03) return true;
    const bool oneSide = lowestSector[1] == 0x00 && lowestSector[2] == 40;
    const bool twoSides = lowestSector[1] == 0x81 && lowestSector[2] == 80;
    return (layout.sides == 1 ? oneSide : twoSides) && lowestSector[3] == kFormatSectors && lowestSector[4] == 2;
}

bool cpmlsListsImage(NamedFormat format, const ImageSurvey& survey) {
    const NamedFormatLayout layout = layoutOf(format);
    if (layout.cpmtoolsName.empty() || survey.disk.sides < layout.sides || survey.disk.tracks < layout.tracks) return false;
    // libdsk takes an image with an unformatted or unreadable track block, or cut short, for corrupt.
    if (!survey.fileLength || *survey.fileLength < survey.tableLength || survey.blockCount > survey.surveyedBlocks) return false;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        const TrackBlockSurvey& block = survey.blocks[p];
        if (!entriesKnown(block)) return false;
    }
    // libdsk finds each sector by its ID on its track and side; cpmls reads the directory: its
    // track (and track 0, where libdsk looks first) must hold exactly the format's IDs, at 512
    // bytes each, with no status that makes a read fail.
    for (const std::size_t track : {std::size_t{0}, layout.directoryTrack}) {
        for (std::size_t side = 0; side < layout.sides; ++side) {
            const std::size_t p = track * survey.disk.sides + side;
            if (p >= survey.surveyedBlocks || !hasSectors(survey.blocks[p]) || !survey.blocks[p].sectorsInFile) return false;
            const dsk::TrackInfoBlock& fields = survey.blocks[p].track.fields;
            if (fields.sectorCount != layout.sectors) return false;
            std::array<bool, kFormatSectors> seen{};
            for (std::size_t j = 0; j < fields.sectorCount; ++j) {
                const dsk::SectorInfo& entry = fields.sectors[j];
                const int number = entry.sector - layout.firstSector;
                if (number < 0 || number >= static_cast<int>(kFormatSectors) || seen[static_cast<std::size_t>(number)]) return false;
                seen[static_cast<std::size_t>(number)] = true;
                if (entry.sizeCode != 2 || entry.status1 != 0 || entry.status2 != 0 || entry.track != track || entry.side != side) return false;
                if (dsk::placedSectorSize(fields, j, formatOf(survey)) != kNamedSectorSize) return false;
            }
        }
    }
    return true;
}

}  // namespace sekinfo
