// Finding skewed and alternating sector orders among the runs of single tracks.
#include "layout_rules.hpp"

#include <algorithm>

namespace sekinfo {
namespace {

using Order = std::vector<std::uint8_t>;

// A rule must span at least this many consecutive tracks; shorter stretches stay with their runs.
constexpr std::size_t kFewestTracks = 3;

// The same sectors but for their order.
bool sameButOrder(const TrackLayout& a, const TrackLayout& b) {
    if (a.state != TrackLayout::State::Formatted || b.state != TrackLayout::State::Formatted) return false;
    if (a.sizeCode != b.sizeCode || a.gap3Length != b.gap3Length || a.fillerByte != b.fillerByte) return false;
    // At least two sectors are needed, because interleaveOf reads the place of the second rank.
    // Both tracks must also have the same sector count.
    if (a.sectorIds.size() < 2 || a.sectorIds.size() != b.sectorIds.size()) return false;
    // Every sector alike in size and stored length, so that the order alone differs.
    const auto alike = [](const TrackLayout& l) {
        return std::all_of(l.sectorSizes.begin(), l.sectorSizes.end(), [&](std::uint32_t s) { return s == l.sectorSizes.front(); }) &&
               l.storedLengths == l.sectorSizes;
    };
    if (!alike(a) || !alike(b) || a.sectorSizes != b.sectorSizes) return false;
    Order sortedA = a.sectorIds;
    Order sortedB = b.sectorIds;
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedB.begin(), sortedB.end());
    // Equal sorted IDs with no repeats mean both tracks hold one set of distinct IDs, such as 1 3
    // 2 and 2 1 3.
    return sortedA == sortedB && std::adjacent_find(sortedA.begin(), sortedA.end()) == sortedA.end();
}

// The places `to` is `from` turned by: to[i] == from[(i + r) % n]; none when it is no turn of it.
std::optional<std::size_t> turn(const Order& from, const Order& to) {
    // Going from 1 2 3 4 to 3 4 1 2 gives 2. Equal orders give 0, because the smallest turn is
    // returned.
    const std::size_t n = from.size();
    for (std::size_t r = 0; r < n; ++r) {
        bool all = true;
        for (std::size_t i = 0; i < n && all; ++i) all = to[i] == from[(i + r) % n];
        if (all) return r;
    }
    return std::nullopt;
}

// Returns the ID's index in numeric order. Callers pass IDs taken from the order itself, so the
// result stays below its size.
std::size_t rankOf(const Order& order, std::uint8_t id) {
    Order sorted = order;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<std::size_t>(std::find(sorted.begin(), sorted.end(), id) - sorted.begin());
}

std::optional<std::size_t> interleaveOf(const Order& order) {
    const std::size_t n = order.size();
    std::vector<std::size_t> placeOfRank(n);
    for (std::size_t i = 0; i < n; ++i) placeOfRank[rankOf(order, order[i])] = i;
    // The step is the number of places from the lowest ID to the next, wrapping around; each later
    // pair must match it. Order 1 4 2 5 3 puts ranks 0 to 4 at places 0 2 4 1 3, so every step is
    // 2.
    const std::size_t step = (placeOfRank[1] + n - placeOfRank[0]) % n;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        if ((placeOfRank[k + 1] + n - placeOfRank[k]) % n != step) return std::nullopt;
    }
    return step;
}

// The longest rule from runs[from] on among `runs` (single tracks of one side range, in track order).
std::optional<LayoutRule> ruleFrom(const std::vector<const TrackRun*>& runs, std::size_t from, std::size_t& length) {
    // Set first, so the caller moves on by one track when no rule starts here.
    length = 1;
    const TrackRun& first = *runs[from];
    const auto follows = [&](std::size_t k) {
        return k < runs.size() && runs[k]->firstTrack == runs[k - 1]->firstTrack + 1 &&
               sameButOrder(first.layout, runs[k]->layout);
    };
    if (!follows(from + 1)) return std::nullopt;
    LayoutRule rule;
    rule.firstTrack = first.firstTrack;
    rule.firstSide = first.firstSide;
    rule.lastSide = first.lastSide;
    rule.layout = first.layout;
    rule.interleave = interleaveOf(first.layout.sectorIds);
    const Order& a = first.layout.sectorIds;
    const Order& b = runs[from + 1]->layout.sectorIds;
    // A skew turns each order by the same step; two orders by turns repeat every second track.
    const auto step = turn(a, b);
    // skewEnd grows while each next track is the previous one turned by the first pair's step.
    // Identical orders count too, with a step of 0.
    std::size_t skewEnd = from + 2;
    while (step && follows(skewEnd) && turn(runs[skewEnd - 1]->layout.sectorIds, runs[skewEnd]->layout.sectorIds) == step) ++skewEnd;
    // turnsEnd grows while each track repeats the one two before it, as in A B A B.
    std::size_t turnsEnd = from + 2;
    while (follows(turnsEnd) && runs[turnsEnd]->layout.sectorIds == runs[turnsEnd - 2]->layout.sectorIds) ++turnsEnd;
    const std::size_t end = std::max(skewEnd, turnsEnd);
    if (end - from < kFewestTracks) return std::nullopt;
    // Ties go to skew. Three tracks in one order reach the same end both ways, so they become skew
    // 0.
    if (skewEnd >= turnsEnd) {
        rule.kind = LayoutRule::Kind::Skew;
        const std::size_t n = a.size();
        // The skew is measured in numeric rank. For 1 2 3 4 5 followed by 4 5 1 2 3, rank 3 minus
        // rank 0 gives skew 3.
        rule.skew = (rankOf(a, b.front()) + n - rankOf(a, a.front())) % n;
    } else {
        rule.kind = LayoutRule::Kind::Alternating;
        rule.secondOrder = b;
    }
    length = end - from;
    rule.lastTrack = runs[end - 1]->firstTrack;
    return rule;
}

}  // namespace

// Works on a sorted copy. A repeat fails because equal neighbours differ by 0, so 1 2 2 3 gives
// false; empty input also gives false.
bool consecutiveIds(std::vector<std::uint8_t> ids) {
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 1; i < ids.size(); ++i) {
        if (ids[i] != ids[i - 1] + 1) return false;
    }
    return !ids.empty();
}

std::vector<LayoutRule> layoutRules(const std::vector<TrackRun>& runs) {
    std::vector<LayoutRule> rules;
    // The single-track runs of each side range, in track order.
    std::vector<std::pair<std::size_t, std::size_t>> sideRanges;
    // Collects the distinct side ranges, in the order they are first met.
    for (const TrackRun& run : runs) {
        const std::pair sides{run.firstSide, run.lastSide};
        if (std::find(sideRanges.begin(), sideRanges.end(), sides) == sideRanges.end()) sideRanges.push_back(sides);
    }
    for (const auto& [firstSide, lastSide] : sideRanges) {
        std::vector<const TrackRun*> singles;
        for (const TrackRun& run : runs) {
            if (run.firstSide == firstSide && run.lastSide == lastSide && run.firstTrack == run.lastTrack) singles.push_back(&run);
        }
        // The scan is greedy: the longest rule from each start is taken and its tracks are
        // skipped; otherwise the scan moves on by one track.
        for (std::size_t k = 0; k < singles.size();) {
            std::size_t length = 1;
            const auto rule = ruleFrom(singles, k, length);
            if (rule) {
                rules.push_back(*rule);
                k += length;
            } else {
                ++k;
            }
        }
    }
    // The sort is stable, so rules that share a first track and side keep the order they were
    // found in.
    std::stable_sort(rules.begin(), rules.end(), [](const LayoutRule& a, const LayoutRule& b) {
        return a.firstTrack != b.firstTrack ? a.firstTrack < b.firstTrack : a.firstSide < b.firstSide;
    });
    return rules;
}

bool ruleCovers(const LayoutRule& rule, const TrackRun& run) {
    return run.firstSide == rule.firstSide && run.lastSide == rule.lastSide && run.firstTrack >= rule.firstTrack &&
           run.lastTrack <= rule.lastTrack;
}

}  // namespace sekinfo
