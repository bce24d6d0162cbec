// "Tracks a-b of side s": the one type every claim names its places with, and the one way tracks
// join such spans.
#pragma once

#include <cstddef>
#include <vector>

namespace sekinfo {

struct TrackSpan {
    std::size_t firstTrack = 0;
    std::size_t lastTrack = 0;
    std::size_t side = 0;
    bool operator==(const TrackSpan&) const = default;
};

// Adds a track of a side: it extends the side's last span where it follows that span or lies in
// it, else starts a span of its own.
void addTrack(std::vector<TrackSpan>& spans, std::size_t track, std::size_t side);

// The same tracks, ordered by side and then by track, with spans that touch or overlap joined.
[[nodiscard]] std::vector<TrackSpan> joinedSpans(std::vector<TrackSpan> spans);

}  // namespace sekinfo
