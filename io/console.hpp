// The two console streams a program reports on.
#pragma once

#include <ostream>

namespace io {

struct Console {
    std::ostream& out;
    std::ostream& err;
};

// Standard output and standard error, set up so that every '\n' written reaches the console as
// the platform's line end.
[[nodiscard]] Console standardConsole();

}  // namespace io
