// Tracks that follow one rule, said in one line: the same sectors on every track, their order
// turning by the same step from track to track (a skew), or two orders by turns.
#pragma once

#include "track_layouts.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace sekinfo {

struct LayoutRule {
    enum class Kind { Skew, Alternating };
    Kind kind = Kind::Skew;
    std::size_t firstTrack = 0;
    std::size_t lastTrack = 0;
    std::size_t firstSide = 0;
    std::size_t lastSide = 0;
    TrackLayout layout;                      // of the first track
    std::size_t skew = 0;                    // Skew: places the first ID moves on by in numeric order, per track
    std::vector<std::uint8_t> secondOrder;   // Alternating: the IDs of the second track, in stored order
    std::optional<std::size_t> interleave;   // the first track's: k when each next ID lies k places on
};

// The rules the runs of single tracks follow, three tracks at least each; runs of more than one
// track, and tracks that follow none, are left to their runs.
[[nodiscard]] std::vector<LayoutRule> layoutRules(const std::vector<TrackRun>& runs);

// Whether a rule covers the run.
[[nodiscard]] bool ruleCovers(const LayoutRule& rule, const TrackRun& run);

// The IDs in numeric order, when they are a run of consecutive numbers.
[[nodiscard]] bool consecutiveIds(std::vector<std::uint8_t> ids);

}  // namespace sekinfo
