// Whether libdsk's dsktrans makes a standard DSK image Extended, judged from its survey.
#pragma once

#include "image_survey.hpp"

namespace sekinfo {

// How a standard DSK image becomes an Extended one.
enum class StandardConversion {
    Dsktrans,    // libdsk's dsktrans, told the last track: without it, it takes the count from track 0's format
    RateOrMode,  // a Track-Info block has a data rate or recording mode that libdsk finds no sector with
    NoSectors,   // a track holds no sectors
    TooManyBlocks,  // more track blocks than sekinfo reads
    Unreadable,  // the file is cut short, or a track block is none libdsk or this reading can read
};

// Dsktrans only where every track block is in the file, readable, with sectors, and at a data
// rate and recording mode libdsk reads.
[[nodiscard]] StandardConversion standardConversion(const ImageSurvey& survey);

}  // namespace sekinfo
