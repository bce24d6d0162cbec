// sekpeel's conversion without a target: the same walk, so the first fault it meets is the one
// sekpeel reports.
#include "joined.hpp"
#include "peel_prediction.hpp"

#include "cli/option_ranges.hpp"
#include "cli/skew_list_text.hpp"
#include "sekpeel/walk_status.hpp"

#include <algorithm>

namespace sekinfo {
bool PeelVisitor::trackBlock(const dsk::TrackBlockVisit& visit) {
    reading_ = visit.reading;
    return true;
}

bool PeelVisitor::sectorsEnd(std::size_t p, bool allInImage) {
    if (allInImage) prediction_.readings[p] = reading_;
    return true;
}

PeelPrediction PeelVisitor::finish(const dsk::WalkResult& walk) {
    PeelPrediction prediction = std::move(prediction_);
    prediction_ = PeelPrediction{};
    prediction.status = sekpeel::statusOfWalk(walk);
    prediction.stoppedAt = walk.block;
    // sekpeel writes nothing of the block its run ends at, nor of any after it.
    const std::size_t written = walk.end == dsk::WalkEnd::Finished ? dsk::kMaxTrackBlocks : walk.block.value_or(0);
    for (std::size_t p = 0; p < dsk::kMaxTrackBlocks; ++p) {
        if (p >= written) {
            prediction.readings[p] = dsk::TrackReading{};
            continue;
        }
        const dsk::TrackReading& reading = prediction.readings[p];
        for (std::size_t place = 0; place < reading.count; ++place) prediction.rawSize += reading.sectors[place].size;
    }
    return prediction;
}

namespace {

// The first numbers a list must hold for a track to come out in numeric order: 1..SC on a track
// numbered b, b+1, ... without gap or repeat (the list then counts from its lowest number), the
// sorted numbers on one whose numbers lie in 1..28. None when no list can.
std::optional<std::vector<std::int32_t>> numbersNeeded(const dsk::TrackInfoBlock& track) {
    std::vector<std::int32_t> sorted;
    for (std::size_t j = 0; j < track.sectorCount; ++j) sorted.push_back(track.sectors[j].sector);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
    if (sorted.size() > cli::kSekpeelListCapacity) return std::nullopt;
    if (sorted.empty() || sorted.back() - sorted.front() + 1 == static_cast<std::int32_t>(sorted.size())) {
        std::vector<std::int32_t> counted(sorted.size());
        for (std::size_t k = 0; k < counted.size(); ++k) counted[k] = static_cast<std::int32_t>(k + 1);
        return counted;
    }
    if (sorted.front() < 1 || sorted.back() > static_cast<std::int32_t>(cli::kSekpeelListCapacity)) return std::nullopt;
    return sorted;
}

bool storedInNumericOrder(const dsk::TrackInfoBlock& track) {
    for (std::size_t j = 1; j < std::min<std::size_t>(track.sectorCount, dsk::kMaxSectorsPerTrack); ++j) {
        if (track.sectors[j].sector < track.sectors[j - 1].sector) return false;
    }
    return true;
}

// One list whose first numbers are each block's needs, or none when two needs disagree.
std::optional<std::vector<std::int32_t>> oneListFor(const ImageSurvey& survey, std::size_t from) {
    std::vector<std::int32_t> longest;
    for (std::size_t p = from; p < survey.surveyedBlocks; ++p) {
        const TrackBlockSurvey& block = survey.blocks[p];
        if (!hasSectors(block)) continue;
        const auto needed = numbersNeeded(block.track.fields);
        if (!needed) return std::nullopt;
        const std::size_t common = std::min(needed->size(), longest.size());
        if (!std::equal(needed->begin(), needed->begin() + static_cast<std::ptrdiff_t>(common), longest.begin())) {
            return std::nullopt;
        }
        if (needed->size() > longest.size()) longest = *needed;
    }
    // Complete it to a permutation of 1..its length with the numbers it lacks.
    const std::int32_t top = longest.empty() ? 0 : std::max(*std::max_element(longest.begin(), longest.end()),
                                                            static_cast<std::int32_t>(longest.size()));
    for (std::int32_t n = 1; n <= top; ++n) {
        if (std::find(longest.begin(), longest.end(), n) == longest.end()) longest.push_back(n);
    }
    if (longest.size() > cli::kSekpeelListCapacity) return std::nullopt;
    return longest;
}

}  // namespace

std::optional<NumericOrderOptions> numericOrderOptions(const ImageSurvey& survey) {
    if (survey.kind == ImageKind::Raw) return std::nullopt;
    bool allNumeric = true;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        if (hasSectors(survey.blocks[p]) && !storedInNumericOrder(survey.blocks[p].track.fields)) allNumeric = false;
    }
    if (allNumeric) return std::nullopt;
    // The fewest leading blocks kept as stored; they must already be in numeric order.
    for (std::size_t keep = 0; keep < survey.surveyedBlocks; ++keep) {
        if (keep > 0 && hasSectors(survey.blocks[keep - 1]) && !storedInNumericOrder(survey.blocks[keep - 1].track.fields)) {
            return std::nullopt;
        }
        const auto numbers = oneListFor(survey, keep);
        if (!numbers || numbers->empty()) continue;
        NumericOrderOptions options;
        const std::string text = "-q" + joined(*numbers, ",");
        options.options.push_back(text);
        if (keep > 0) options.options.push_back("-k" + std::to_string(keep));
        options.list = cli::parseSkewList(std::string_view(text).substr(2), cli::kSekpeelListCapacity);
        options.keepCount = static_cast<std::int32_t>(keep);
        return options;
    }
    return std::nullopt;
}

}  // namespace sekinfo
