// Joining tracks into spans.
#include "track_span.hpp"

#include <algorithm>

namespace sekinfo {

// Only the side's latest span is considered, found from the back. A track inside it or just after
// it widens it; one before it or past a gap starts a new span. Example: {0-3} then 4 gives {0-4},
// 2 leaves it, 6 adds {6-6}.
void addTrack(std::vector<TrackSpan>& spans, std::size_t track, std::size_t side) {
    const auto last = std::find_if(spans.rbegin(), spans.rend(), [&](const TrackSpan& span) { return span.side == side; });
    if (last != spans.rend() && last->firstTrack <= track && track <= last->lastTrack + 1) {
        last->lastTrack = std::max(last->lastTrack, track);
        return;
    }
    spans.push_back({track, track, side});
}

// Spans that touch or overlap merge after sorting, and max keeps the further end: {0-2} and {3-4}
// give {0-4}; {0-5} and {2-3} give {0-5}.
std::vector<TrackSpan> joinedSpans(std::vector<TrackSpan> spans) {
    std::stable_sort(spans.begin(), spans.end(), [](const TrackSpan& a, const TrackSpan& b) {
        return a.side != b.side ? a.side < b.side : a.firstTrack < b.firstTrack;
    });
    std::vector<TrackSpan> joined;
    for (const TrackSpan& span : spans) {
        if (!joined.empty() && joined.back().side == span.side && joined.back().lastTrack + 1 >= span.firstTrack) {
            joined.back().lastTrack = std::max(joined.back().lastTrack, span.lastTrack);
        } else {
            joined.push_back(span);
        }
    }
    return joined;
}

}  // namespace sekinfo
