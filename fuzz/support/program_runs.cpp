// Captured runs through runSekpack, runSekpeel and runSekinfo, the functions main() calls.
#include "program_runs.hpp"

#include "invariant.hpp"
#include "cli/message_text.hpp"
#include "sekpack/messages.hpp"
#include "sekpack/run.hpp"
#include "sekpeel/messages.hpp"
#include "sekpeel/run.hpp"
#include "sekinfo/run.hpp"

#include <span>
#include <sstream>

namespace fuzzing {
namespace {

// The pointers borrow from the strings in `arguments`, so they stay valid only while that vector
// lives unchanged; capture() keeps it alive for the whole run.
std::vector<const char*> argumentPointers(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    return pointers;
}

// Runs a program's entry function against a Console that writes into two string streams, so that
// both outputs can be compared as whole texts afterwards. The status, of whatever enum type `run`
// returns, is converted to int.
template <typename Run>
CapturedRun capture(const std::vector<std::string>& arguments, Run run) {
    std::ostringstream out;
    std::ostringstream err;
    io::Console console{out, err};
    const std::vector<const char*> pointers = argumentPointers(arguments);
    CapturedRun captured;
    captured.status = static_cast<int>(run(std::span<const char* const>(pointers), console));
    captured.out = out.str();
    captured.err = err.str();
    return captured;
}

// Each text is followed by '\n', the last one included: {"a", "b"} gives "a\nb\n", and an empty
// span gives an empty string.
std::string lines(std::span<const std::string_view> texts) {
    std::string joined;
    for (std::string_view text : texts) (joined += text) += '\n';
    return joined;
}

}  // namespace

CapturedRun runSekpackCaptured(const std::vector<std::string>& arguments) {
    return capture(arguments, sekpack::runSekpack);
}

CapturedRun runSekpeelCaptured(const std::vector<std::string>& arguments) {
    return capture(arguments, sekpeel::runSekpeel);
}

CapturedRun runSekinfoCaptured(const std::vector<std::string>& arguments) {
    return capture(arguments, sekinfo::runSekinfo);
}

// Usage counts as known whatever its statusText entry holds, because its console text is built
// from usageLines() instead. Every other status is known only where its table text is non-empty.
bool isSekpackStatus(int status) {
    const auto known = static_cast<sekpack::ExitStatus>(status);
    return known == sekpack::ExitStatus::Usage || !sekpack::statusText(known).text.empty();
}

bool isSekpeelStatus(int status) {
    const auto known = static_cast<sekpeel::ExitStatus>(status);
    return known == sekpeel::ExitStatus::Usage || !sekpeel::statusText(known).text.empty();
}

// Output begins with the banner lines when `afterBanner` is set. Converted then adds its status
// text between one leading newline and two trailing ones, and leaves standard error empty. Any
// other status writes a single "\n" to standard error, then either the usage lines or the status
// text with `namedArgument` filled in, and ends standard output with "\n\n".
ConsoleText sekpackConsole(int status, bool afterBanner, std::string_view namedArgument) {
    const auto known = static_cast<sekpack::ExitStatus>(status);
    ConsoleText text;
    if (afterBanner) text.out = lines(sekpack::bannerLines());
    if (known == sekpack::ExitStatus::Converted) {
        text.out += "\n" + std::string(sekpack::statusText(known).text) + "\n\n";
        return text;
    }
    text.err = "\n";
    if (known == sekpack::ExitStatus::Usage) {
        text.out += lines(sekpack::usageLines());
    } else {
        text.out += cli::fillIn(sekpack::statusText(known).text, namedArgument);
    }
    text.out += "\n\n";
    return text;
}

// This differs from the sekpack layout in two ways. Converted appends its text followed by a
// single newline, with no blank line before it. Other statuses put their leading newline on
// standard output, so standard error is expected to stay empty.
ConsoleText sekpeelConsole(int status, bool afterBanner, std::string_view namedArgument) {
    const auto known = static_cast<sekpeel::ExitStatus>(status);
    ConsoleText text;
    if (afterBanner) text.out = lines(sekpeel::bannerLines());
    if (known == sekpeel::ExitStatus::Converted) {
        text.out += std::string(sekpeel::statusText(known).text) + "\n";
        return text;
    }
    text.out += "\n";
    if (known == sekpeel::ExitStatus::Usage) {
        text.out += lines(sekpeel::usageLines());
    } else {
        text.out += cli::fillIn(sekpeel::statusText(known).text, namedArgument);
    }
    text.out += "\n\n";
    return text;
}

// Standard output is compared first, and a mismatch aborts, so standard error is checked only once
// the output already matches.
void expectConsole(const CapturedRun& run, const ConsoleText& expected) {
    expectEqualText("standard output", run.out, expected.out);
    expectEqualText("standard error", run.err, expected.err);
}

}  // namespace fuzzing
