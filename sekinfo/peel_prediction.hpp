// What sekpeel does with an image: the status it ends with and the RAW image it writes, found by
// visiting the walk of the image that sekpeel's conversion visits, and the -q list that puts every
// track in numeric order.
#pragma once

#include "image_survey.hpp"

#include "dsk/image_walk.hpp"
#include "dsk/skew_list.hpp"
#include "dsk/track_reading.hpp"
#include "sekpeel/exit_status.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sekinfo {

struct PeelPrediction {
    sekpeel::ExitStatus status = sekpeel::ExitStatus::Converted;
    std::uint64_t rawSize = 0;               // the bytes the target holds when the run ends
    std::optional<std::size_t> stoppedAt;    // the track block whose fault ends the run
    // The sectors each track block gives the RAW image, in the order it gives them.
    std::vector<dsk::TrackReading> readings = std::vector<dsk::TrackReading>(dsk::kMaxTrackBlocks);
};

// Gathers the sectors each track block gives from a walk with the list and keep count sekpeel
// would be given; the walk may visit every block, only those before its first fault count.
class PeelVisitor : public dsk::TrackVisitor {
public:
    bool trackBlock(const dsk::TrackBlockVisit& visit) override;
    bool sectorsEnd(std::size_t p, bool allInImage) override;
    // sekpeel's status for the walk that ended so; never ReadError, which describes nothing.
    [[nodiscard]] PeelPrediction finish(const dsk::WalkResult& walk);

private:
    dsk::TrackReading reading_;
    PeelPrediction prediction_;
};

// The options of a sekpeel run that writes every track's sectors in numeric order.
struct NumericOrderOptions {
    std::vector<std::string> options;  // "-q1,2,...", and "-kN" where the first blocks need it
    dsk::SkewList list;
    std::int32_t keepCount = 0;
};

// None when the stored order is already numeric everywhere, or when no list can make it so.
[[nodiscard]] std::optional<NumericOrderOptions> numericOrderOptions(const ImageSurvey& survey);

}  // namespace sekinfo
