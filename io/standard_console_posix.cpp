// The console streams on POSIX systems, where a line ends in '\n' as written.
#include "console.hpp"
#include "platform_file.hpp"

#include <iostream>

namespace io {

Console standardConsole() {
    platform::keepStandardStreamsOpen();
    return {std::cout, std::cerr};
}

}  // namespace io
