// Which sekpack command makes an image again, byte for byte but for the creator, from the RAW
// image that sekpeel writes of it; or why none can, and the command of the same geometry.
#pragma once

#include "image_survey.hpp"
#include "peel_prediction.hpp"

#include <string>
#include <vector>

namespace sekinfo {

// What keeps sekpack from making an image again; each has its text in the messages table.
enum class PackObstacle {
    SekpeelFails,
    NoSectors,
    Sides,
    TrackCount,
    SectorCount,
    Unformatted,
    GeometryDiffers,
    SizeCodes,
    SectorNumbers,
    SectorOrder,
    TrackAndSideIds,
    StatusBytes,
    DataLengths,
    GapOrFiller,
    OtherBytes,
    Padding,
    FileLength,
};

struct PackReproduction {
    bool reproduces = false;
    // The options of the command without file names: the reproducing command, or the one that
    // gives the same geometry; empty when sekpack can make no image of this geometry.
    std::vector<std::string> options;
    std::vector<PackObstacle> obstacles;  // each at most once, in the order of the enumeration
};

// `peel` is the prediction of the sekpeel run whose RAW image the command is to read.
[[nodiscard]] PackReproduction packReproduction(const ImageSurvey& survey, const PeelPrediction& peel);

}  // namespace sekinfo
