// Judging each stored sector against what a RAW image holds of it.
#include "raw_losses.hpp"

#include "track_layouts.hpp"

#include "dsk/fdc_status.hpp"

#include <algorithm>

namespace sekinfo {
namespace {

// Builds one sector's losses in the order of the enumeration and sets `copies` for the caller. The
// status checks come first, then the copy count, then the ID and length checks, so a sector can
// carry several kinds at once.
std::vector<SectorLoss> lossesOf(const dsk::SectorInfo& id, std::uint32_t storedLength, std::size_t track,
                                 std::size_t side, std::uint8_t trackCode, std::size_t& copies) {
    std::vector<SectorLoss> losses;
    if ((id.status1 & dsk::kSt1DataError) != 0) {
        // An ST1 data error counts as a data CRC error only when ST2 also flags the data field;
        // the ST1 bit alone is taken to mean the error was in the ID field.
        losses.push_back((id.status2 & dsk::kSt2DataErrorInData) != 0 ? SectorLoss::DataCrcError : SectorLoss::IdCrcError);
    }
    if ((id.status2 & dsk::kSt2ControlMark) != 0) losses.push_back(SectorLoss::DeletedData);
    if ((id.status1 & dsk::kSt1MissingAddressMark) != 0 || (id.status2 & dsk::kSt2MissingDataAddressMark) != 0) {
        losses.push_back(SectorLoss::MissingAddressMark);
    }
    // Any ST1 or ST2 bit outside these two masks, whatever it means, is reported once as
    // OtherStatusBits.
    const auto st1Known = static_cast<std::uint8_t>(dsk::kSt1DataError | dsk::kSt1MissingAddressMark);
    const auto st2Known = static_cast<std::uint8_t>(dsk::kSt2DataErrorInData | dsk::kSt2ControlMark | dsk::kSt2MissingDataAddressMark);
    if ((id.status1 & ~st1Known) != 0 || (id.status2 & ~st2Known) != 0) losses.push_back(SectorLoss::OtherStatusBits);
    const std::size_t size = dsk::statedSectorSize(id.sizeCode);
    // Starts at one so a sector not stored as whole copies reports a single copy.
    copies = 1;
    // Example: size 512 stored in 1536 bytes gives 3 copies and WeakCopies. Stored in 512 bytes,
    // or in 700 (not a multiple), copies stays 1.
    if (storedLength > size && storedLength % size == 0) {
        copies = storedLength / size;
        losses.push_back(SectorLoss::WeakCopies);
    }
    if (id.track != track) losses.push_back(SectorLoss::TrackIdDiffers);
    if (id.side != side) losses.push_back(SectorLoss::SideIdDiffers);
    // The check is against the Track-Info block's own size code, not against the length of the
    // stored data.
    if (id.sizeCode != trackCode) losses.push_back(SectorLoss::SizeCodeDiffers);
    // The `copies == 1` test stops a weak sector from also counting as a length difference. Stored
    // 700 for size 512 lands here; so does a stored length of zero.
    if (storedLength != size && copies == 1) losses.push_back(SectorLoss::StoredLengthDiffers);
    return losses;
}

}  // namespace

// Without a Disk-Info block nothing can be read, so the result is empty and marked incomplete.
// Otherwise it walks the surveyed blocks in file order and keeps only sectors with at least one
// loss.
RawLosses rawLosses(const ImageSurvey& survey) {
    RawLosses result;
    if (!survey.diskInfoInFile) {
        result.everyBlockRead = false;
        return result;
    }
    // Blocks past the surveyed ones were never read, so the report cannot claim completeness.
    if (survey.blockCount > survey.surveyedBlocks) result.everyBlockRead = false;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        const TrackBlockSurvey& block = survey.blocks[p];
        // A block of zero length holds no sectors, so it is skipped without marking the image
        // incomplete.
        if (block.length == 0) continue;
        // A block that is missing from the file or lacks the Track-Info magic is skipped, and its
        // sectors count as unread.
        if (!block.trackInfoInFile || !block.track.magicMatches) {
            result.everyBlockRead = false;
            continue;
        }
        const dsk::TrackInfoBlock& track = block.track.fields;
        if (track.sectorCount > dsk::kMaxSectorsPerTrack) result.everyBlockRead = false;
        const std::size_t count = std::min<std::size_t>(track.sectorCount, dsk::kMaxSectorsPerTrack);
        for (std::size_t j = 0; j < count; ++j) {
            LostSector sector{trackOf(survey, p), sideOf(survey, p), j, track.sectors[j], dsk::statedSectorSize(track.sectors[j].sizeCode), 1, {}};
            // The length storedLength gives for entry j replaces the entry's own dataLength, cut
            // to 16 bits, so lossesOf judges what the file actually holds.
            sector.id.dataLength = static_cast<std::uint16_t>(storedLength(survey, track, j));
            sector.losses = lossesOf(sector.id, sector.id.dataLength, sector.track, sector.side, track.sizeCode, sector.copies);
            if (!sector.losses.empty()) result.sectors.push_back(std::move(sector));
        }
    }
    return result;
}

// Loops over the kinds in enumeration order and gathers each kind's sectors per side. Sorting each
// kind's sides gives the kind-then-side order the header promises.
std::vector<LossSummary> summarizeLosses(const RawLosses& losses) {
    std::vector<LossSummary> summaries;
    for (std::size_t k = 0; k < kSectorLossKinds; ++k) {
        const auto kind = static_cast<SectorLoss>(k);
        std::vector<LossSummary> bySide;
        for (const LostSector& sector : losses.sectors) {
            if (std::find(sector.losses.begin(), sector.losses.end(), kind) == sector.losses.end()) continue;
            auto summary = std::find_if(bySide.begin(), bySide.end(), [&](const LossSummary& s) { return s.side == sector.side; });
            if (summary == bySide.end()) {
                // A new summary starts with both fewest and most set to this sector's copies, so
                // the min and max below need no sentinel.
                bySide.push_back({kind, sector.side, {}, 0, sector.copies, sector.copies});
                summary = bySide.end() - 1;
            }
            ++summary->sectors;
            summary->fewestCopies = std::min(summary->fewestCopies, sector.copies);
            summary->mostCopies = std::max(summary->mostCopies, sector.copies);
            // Sectors come in the order of the file, so a side's tracks only grow.
            if (!summary->tracks.empty() && summary->tracks.back().lastTrack + 1 >= sector.track) {
                summary->tracks.back().lastTrack = sector.track;
            } else {
                summary->tracks.push_back({sector.track, sector.track});
            }
        }
        // Each side appears once per kind, so the sort's lack of stability changes nothing.
        std::sort(bySide.begin(), bySide.end(), [](const LossSummary& a, const LossSummary& b) { return a.side < b.side; });
        summaries.insert(summaries.end(), bySide.begin(), bySide.end());
    }
    return summaries;
}

}  // namespace sekinfo
