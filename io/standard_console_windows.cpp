// The console streams on Windows, where a line ends in "\r\n".
#include "console.hpp"
#include "platform_file.hpp"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

namespace io {
namespace {

bool outputClosed = false;

}  // namespace

bool standardOutputWasClosed() { return outputClosed; }

// The streams write through the C runtime's stdout and stderr; in text mode it turns each '\n'
// into "\r\n", so the messages stay the same on every platform. Set here rather than left to the
// runtime's default, which a linker option or _fmode can change.
Console standardConsole() {
    outputClosed = platform::keepStandardStreamsOpen();
    (void)_setmode(_fileno(stdout), _O_TEXT);
    (void)_setmode(_fileno(stderr), _O_TEXT);
    return {std::cout, std::cerr};
}

// A pipe without a reader fails the write on Windows; no signal comes.
void failWritesToABrokenPipe() {}

}  // namespace io
