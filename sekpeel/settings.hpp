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
    const char* offendingArgument = nullptr;
};

}  // namespace sekpeel
