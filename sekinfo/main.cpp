// sekinfo: describes disk images, and says what sekpeel and sekpack do with them.
#include "run.hpp"

#include <span>

int main(int argc, char** argv) {
    io::Console console = io::standardConsole();
    io::failWritesToABrokenPipe();
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    return sekinfo::runSekinfo(arguments, console);
}
