// The two console streams a program reports on.
#pragma once

#include <ostream>

namespace io {

struct Console {
    std::ostream& out;
    std::ostream& err;
};

// Standard output and standard error, set up so that every '\n' written reaches the console as
// the platform's line end. Called first thing: where the run was started with a standard stream
// closed, it opens that stream on the null device, so that no file opened later takes its place.
[[nodiscard]] Console standardConsole();

// Whether the run was started with standard output closed: what it writes there reaches no one.
[[nodiscard]] bool standardOutputWasClosed();

// A write to a pipe whose reader has gone fails like any other write, rather than ending the run
// at once with no word.
void failWritesToABrokenPipe();

}  // namespace io
