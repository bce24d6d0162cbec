// The console streams on POSIX systems, where a line ends in '\n' as written.
#include "console.hpp"
#include "platform_file.hpp"

#include <csignal>
#include <iostream>

namespace io {
namespace {

bool outputClosed = false;

}  // namespace

bool standardOutputWasClosed() { return outputClosed; }

Console standardConsole() {
    outputClosed = platform::keepStandardStreamsOpen();
    return {std::cout, std::cerr};
}

void failWritesToABrokenPipe() { (void)std::signal(SIGPIPE, SIG_IGN); }

}  // namespace io
