// Grouping track blocks by layout, and naming what is wrong with each track.
#include "track_layouts.hpp"

#include "dsk/track_block.hpp"

#include <algorithm>
#include <array>

namespace sekinfo {
namespace {

// Clamps the side count to at least 1, so the stride in trackRuns never steps by zero; a disk
// whose Disk-Info block gives 0 sides is walked as one side.
std::size_t sidesOf(const ImageSurvey& survey) { return std::max<std::size_t>(survey.disk.sides, 1); }

// An Unreadable layout keeps every other field at its default, so two unreadable tracks compare
// equal and can share one run, just as unformatted ones do.
TrackLayout layoutOf(const ImageSurvey& survey, const TrackBlockSurvey& block) {
    TrackLayout layout;
    if (block.length == 0) {
        layout.state = TrackLayout::State::Unformatted;
        return layout;
    }
    const dsk::TrackInfoBlock& track = block.track.fields;
    if (!entriesKnown(block)) {
        layout.state = TrackLayout::State::Unreadable;
        return layout;
    }
    layout.sizeCode = track.sizeCode;
    layout.gap3Length = track.gap3Length;
    layout.fillerByte = track.fillerByte;
    for (std::size_t j = 0; j < track.sectorCount; ++j) {
        layout.sectorIds.push_back(track.sectors[j].sector);
        // Sizes come from statedSectorSize of each entry's own code, while a standard image's
        // stored lengths come from sectorSizeOf of the track's code, so storedLengthsDiffer
        // compares the two separately derived lists.
        layout.sectorSizes.push_back(static_cast<std::uint32_t>(dsk::statedSectorSize(track.sectors[j].sizeCode)));
        layout.storedLengths.push_back(storedLength(survey, track, j));
    }
    return layout;
}

}  // namespace

// In a standard image the entry index is not used: every entry gets the same length from the
// track's size code.
std::uint32_t storedLength(const ImageSurvey& survey, const dsk::TrackInfoBlock& track, std::size_t entry) {
    // A standard image stores every sector at the track's size and leaves the entry's length unused.
    if (survey.kind == ImageKind::StandardDsk) return static_cast<std::uint32_t>(dsk::sectorSizeOf(track.sizeCode));
    return track.sectors[entry].dataLength;
}

// Both vectors always have one element per entry, since layoutOf fills them together; unformatted
// and unreadable layouts have both empty and give false.
bool storedLengthsDiffer(const TrackLayout& layout) { return layout.storedLengths != layout.sectorSizes; }

std::size_t trackOf(const ImageSurvey& survey, std::size_t p) { return dsk::trackAndSideOf(p, survey.disk.sides).track; }
std::size_t sideOf(const ImageSurvey& survey, std::size_t p) { return dsk::trackAndSideOf(p, survey.disk.sides).side; }

// Block p is taken as belonging to side p % sides, so each side's blocks are visited in increasing
// p and runs of one side are all pushed before those of the next.
std::vector<TrackRun> trackRuns(const ImageSurvey& survey) {
    std::vector<TrackRun> runs;
    const std::size_t sides = sidesOf(survey);
    for (std::size_t side = 0; side < sides; ++side) {
        for (std::size_t p = side; p < survey.surveyedBlocks; p += sides) {
            TrackLayout layout = layoutOf(survey, survey.blocks[p]);
            const std::size_t track = trackOf(survey, p);
            // Because the side loop is outermost, runs.back() is the latest run pushed; the side
            // test keeps side 1's first track from extending side 0's last run.
            if (!runs.empty() && runs.back().firstSide == side && runs.back().lastTrack + 1 == track &&
                runs.back().layout == layout) {
                runs.back().lastTrack = track;
            } else {
                runs.push_back({track, track, side, side, std::move(layout)});
            }
        }
    }
    // A run of side 1 that matches one of side 0 in range and layout joins it.
    std::vector<TrackRun> joined;
    // Side 0's runs come first, so each side 1 run looks for a joined run of the side before with
    // the same track range and layout. Example: side 0 tracks 0-39 layout A and side 1 tracks 0-39
    // layout A become one run with sides 0-1; a side 1 run of tracks 0-38 stays apart.
    for (const TrackRun& run : runs) {
        const auto partner = std::find_if(joined.begin(), joined.end(), [&](const TrackRun& other) {
            return other.lastSide + 1 == run.firstSide && other.firstTrack == run.firstTrack &&
                   other.lastTrack == run.lastTrack && other.layout == run.layout;
        });
        if (partner != joined.end()) {
            partner->lastSide = run.lastSide;
        } else {
            joined.push_back(run);
        }
    }
    // A stable sort keeps the joining order for runs with equal first track and first side.
    std::stable_sort(joined.begin(), joined.end(), [](const TrackRun& a, const TrackRun& b) {
        return a.firstTrack != b.firstTrack ? a.firstTrack < b.firstTrack : a.firstSide < b.firstSide;
    });
    return joined;
}

std::vector<TrackProblemAt> trackProblems(const ImageSurvey& survey) {
    std::vector<TrackProblemAt> problems;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        const TrackBlockSurvey& block = survey.blocks[p];
        // Two findings merge only when side, problem, found and expected all match, so a Misfit of
        // 6400 bytes on track 4 and one of 6656 on track 5 stay two entries.
        auto add = [&](TrackProblem problem, std::uint64_t found = 0, std::uint64_t expected = 0) {
            const std::size_t trackNumber = trackOf(survey, p);
            const std::size_t side = sideOf(survey, p);
            // The same problem on the track before, on this side, extends that one's run.
            for (auto earlier = problems.rbegin(); earlier != problems.rend(); ++earlier) {
                if (earlier->place.side == side && earlier->place.lastTrack + 1 == trackNumber && earlier->problem == problem &&
                    earlier->found == found && earlier->expected == expected) {
                    earlier->place.lastTrack = trackNumber;
                    return;
                }
                if (earlier->place.lastTrack + 1 < trackNumber) break;
            }
            problems.push_back({{trackNumber, trackNumber, side}, problem, found, expected});
        };
        const dsk::TrackInfoBlock& track = block.track.fields;
        // Empty blocks are unformatted tracks, which trackRuns reports and this list leaves out.
        if (block.length == 0) continue;
        // Each of these three checks records one problem and skips the entry checks below for that
        // block.
        if (!block.trackInfoInFile) {
            add(TrackProblem::TrackInfoPastEnd);
            continue;
        }
        if (!block.track.magicMatches) {
            add(TrackProblem::BadMagic);
            continue;
        }
        if (track.sectorCount > dsk::kMaxSectorsPerTrack) {
            // found carries the claimed sector count; expected stays 0.
            add(TrackProblem::TooManySectors, track.sectorCount);
            continue;
        }
        // A Misfit does not stop the checks: the entries are still examined.
        if (block.plainReading.verdict == dsk::TrackVerdict::Misfit) {
            add(TrackProblem::Misfit, dsk::trackBlockBytesUsed(track, formatOf(survey)), std::uint64_t{block.length});
        }
        // Indexed by the one-byte sector id, so all 256 values fit; an id seen a second time sets
        // repeated.
        std::array<bool, 256> seen{};
        bool repeated = false;
        bool oversized = track.sizeCode > dsk::kMaxSizeCode;
        bool weak = false;
        bool mixed = false;
        for (std::size_t j = 0; j < track.sectorCount; ++j) {
            const dsk::SectorInfo& entry = track.sectors[j];
            repeated = repeated || seen[entry.sector];
            seen[entry.sector] = true;
            oversized = oversized || entry.sizeCode > dsk::kMaxSizeCode;
            const std::size_t size = dsk::sectorSizeOf(entry.sizeCode);
            const std::uint32_t stored = storedLength(survey, track, j);
            // The code guard keeps oversized codes out. Example: a 512-byte sector stored as 1536
            // bytes counts, since 1536 > 512 and 1536 % 512 == 0.
            weak = weak || (entry.sizeCode <= dsk::kMaxSizeCode && stored > size && stored % size == 0);
            // Each entry is compared with the track's code, or with entry 0's code when the
            // track's is 0. Example: track code 0 and entry codes 2, 2, 3 set mixed. With no
            // entries the loop does not run, so sectors[0] is not read.
            mixed = mixed || entry.sizeCode != (track.sizeCode != 0 ? track.sizeCode : track.sectors[0].sizeCode);
        }
        if (repeated) add(TrackProblem::RepeatedNumbers);
        if (oversized) add(TrackProblem::OversizedSectors);
        if (weak) add(TrackProblem::WeakCopies);
        if (mixed) add(TrackProblem::MixedSizes);
        // Reported only when the plain reading found the track readable but its sectors are not
        // all within the file.
        if (block.plainReading.verdict == dsk::TrackVerdict::Readable && !block.sectorsInFile) add(TrackProblem::DataPastEnd);
    }
    return problems;
}

}  // namespace sekinfo
