// The two console streams a program reports on.
#pragma once

#include <ostream>

namespace io {

struct Console {
    std::ostream& out;
    std::ostream& err;
};

}  // namespace io
