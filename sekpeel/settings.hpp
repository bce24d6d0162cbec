// Everything the command line of sekpeel can say, for one run.
#pragma once

#include "dsk/skew_list.hpp"

#include <cstdint>

namespace sekpeel {

struct SekpeelSettings {
    const char* sourceFile = nullptr;
    const char* targetFile = nullptr;
    dsk::SkewList order;  // capacity 28; absent keeps each track's stored order
    std::int32_t keepCount = 0;
    bool standard = false;  // --standard: standard DSK images are read as well as Extended ones
    bool help = false;      // --help: the usage text and the long options, nothing else
    const char* offendingArgument = nullptr;
};

}  // namespace sekpeel
