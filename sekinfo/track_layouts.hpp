// The tracks of an image in runs of the same layout, and the tracks that break a rule of the
// format, each with what is wrong.
#pragma once

#include "image_survey.hpp"

#include <cstdint>
#include <vector>

namespace sekinfo {

struct TrackLayout {
    enum class State { Formatted, Unformatted, Unreadable };
    State state = State::Formatted;
    std::uint8_t sizeCode = 0;
    std::uint8_t gap3Length = 0;
    std::uint8_t fillerByte = 0;
    std::vector<std::uint8_t> sectorIds;   // in stored order
    std::vector<std::uint32_t> sectorSizes;    // as each entry's N names them
    std::vector<std::uint32_t> storedLengths;  // as stored: an Extended entry's data length, a standard image's track size
    bool operator==(const TrackLayout&) const = default;
};

struct TrackRun {
    std::size_t firstTrack = 0;
    std::size_t lastTrack = 0;
    std::size_t firstSide = 0;
    std::size_t lastSide = 0;
    TrackLayout layout;
};

// Runs of consecutive tracks with one layout on one side; a run that both sides share is one run
// of both. Ordered by first track, then side.
[[nodiscard]] std::vector<TrackRun> trackRuns(const ImageSurvey& survey);

enum class TrackProblem {
    TrackInfoPastEnd,
    BadMagic,
    TooManySectors,
    Misfit,
    RepeatedNumbers,
    OversizedSectors,
    WeakCopies,
    MixedSizes,
    DataPastEnd,
};

// True when a stored length differs from its sector's size: weak copies, gap bytes, cut sectors.
[[nodiscard]] bool storedLengthsDiffer(const TrackLayout& layout);

// The bytes entry j of a track takes in the file: its stored data length, or in a standard image,
// which stores none, the size of the track's code.
[[nodiscard]] std::uint32_t storedLength(const ImageSurvey& survey, const dsk::TrackInfoBlock& track, std::size_t entry);

// One problem on a run of consecutive tracks of one side.
struct TrackProblemAt {
    std::size_t track = 0;
    std::size_t lastTrack = 0;
    std::size_t side = 0;
    TrackProblem problem = TrackProblem::Misfit;
    std::uint64_t found = 0;     // sectors claimed (TooManySectors), bytes the sectors take (Misfit)
    std::uint64_t expected = 0;  // bytes the track size table gives (Misfit)
};

// Unformatted tracks are no problem here: their runs say so.
[[nodiscard]] std::vector<TrackProblemAt> trackProblems(const ImageSurvey& survey);

// Track and side of track block p.
[[nodiscard]] std::size_t trackOf(const ImageSurvey& survey, std::size_t p);
[[nodiscard]] std::size_t sideOf(const ImageSurvey& survey, std::size_t p);

}  // namespace sekinfo
