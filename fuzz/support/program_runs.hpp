// Runs of the real programs with their console captured, and the console text each status must
// give, composed from the programs' own message tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

struct CapturedRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `arguments` excludes the program name, as main() passes them.
[[nodiscard]] CapturedRun runSekpackCaptured(const std::vector<std::string>& arguments);
[[nodiscard]] CapturedRun runSekpeelCaptured(const std::vector<std::string>& arguments);
[[nodiscard]] CapturedRun runSekinfoCaptured(const std::vector<std::string>& arguments);

struct ConsoleText {
    std::string out;
    std::string err;
};

// True when the program's status table knows the status.
[[nodiscard]] bool isSekpackStatus(int status);
[[nodiscard]] bool isSekpeelStatus(int status);

// `namedArgument` is the file name or argument the status's message ends in, if it names one.
[[nodiscard]] ConsoleText sekpackConsole(int status, bool afterBanner, std::string_view namedArgument);
[[nodiscard]] ConsoleText sekpeelConsole(int status, bool afterBanner, std::string_view namedArgument);

// Both streams exactly as expected.
void expectConsole(const CapturedRun& run, const ConsoleText& expected);

}  // namespace fuzzing
