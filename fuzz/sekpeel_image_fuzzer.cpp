// sekpeel on arbitrary bytes as its image, with a -q list and a keep count taken from the input,
// through runSekpeel as main() calls it. The status, both console streams and every byte of the
// target must be what an independent reading of the image says; the image must be unchanged.
//
// Input: list kind, list length, -k given (bit 0) and --standard (bit 1), keep count, 29 list
// bytes, then the image.
#include "expected_raw.hpp"
#include "support/input_bytes.hpp"
#include "support/invariant.hpp"
#include "support/program_runs.hpp"
#include "support/scratch_folder.hpp"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

using namespace fuzzing;

constexpr std::size_t kListBytes = 29;
constexpr std::size_t kListCapacity = 28;

struct Options {
    std::vector<std::string> arguments;
    ListInForce list;
    bool listPassesCheck = true;
    std::string refusedArgument;  // a -k value the program must refuse
    int keepCount = 0;
    bool standard = false;
};

// A permutation of 1..length, ordered by the key bytes, or numbers typed as they come; a typed 0
// ends the list where the program reads it.
Options optionsFrom(InputBytes& input) {
    Options options;
    const int kind = input.take() % 3;
    const std::size_t length = input.take() % (kListBytes + 1);
    const std::uint8_t flags = input.take();
    const bool keepGiven = (flags & 1) != 0;
    options.standard = (flags & 2) != 0;
    if (options.standard) options.arguments.push_back("--standard");
    const int keep = input.take();
    const auto bytes = input.take(kListBytes);
    std::vector<std::uint8_t> keys(bytes.begin(), bytes.end());
    keys.resize(kListBytes, 0);

    if (kind != 0) {
        std::vector<int> typed;
        if (kind == 1) {
            typed.resize(std::min(length, kListCapacity));
            std::iota(typed.begin(), typed.end(), 1);
            std::stable_sort(typed.begin(), typed.end(),
                             [&](int a, int b) { return keys[static_cast<std::size_t>(a - 1)] < keys[static_cast<std::size_t>(b - 1)]; });
        } else {
            typed.assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(length));
        }
        std::string text = "-q";
        for (std::size_t i = 0; i < typed.size(); ++i) text += (i ? "," : "") + std::to_string(typed[i]);
        options.arguments.push_back(text);

        options.list.given = true;
        for (const int number : typed) {
            if (number == 0 || options.list.numbers.size() == kListCapacity) break;
            options.list.numbers.push_back(number);
        }
        const std::size_t count = options.list.numbers.size();
        std::vector<bool> seen(count + 1, false);
        options.listPassesCheck = count > 0;
        for (const int number : options.list.numbers) {
            if (number < 1 || static_cast<std::size_t>(number) > count || seen[static_cast<std::size_t>(number)]) {
                options.listPassesCheck = false;
                break;
            }
            seen[static_cast<std::size_t>(number)] = true;
        }
    }
    if (keepGiven) {
        options.arguments.push_back("-k" + std::to_string(keep));
        if (keep > 204) {
            options.refusedArgument = options.arguments.back();
        } else {
            options.keepCount = keep;
        }
    }
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes input({data, size});
    Options options = optionsFrom(input);
    const auto image = input.rest();

    const auto source = scratchFolder() / "in.dsk";
    const auto target = scratchFolder() / "out.raw";
    writeBytes(source, image);
    std::filesystem::remove(target);
    options.arguments.push_back(source.string());
    options.arguments.push_back(target.string());

    const CapturedRun run = runSekpeelCaptured(options.arguments);
    expectTrue(isSekpeelStatus(run.status), "a status of sekpeel's table", std::to_string(run.status));
    expectEqualBytes("the source is unchanged", readBytes(source), image);

    if (!options.refusedArgument.empty() || !options.listPassesCheck) {
        const int status = options.refusedArgument.empty() ? 10 : 99;
        expectEqualStatus("refused before the banner", run.status, status);
        expectConsole(run, sekpeelConsole(status, false, options.refusedArgument));
        expectTrue(!std::filesystem::exists(target), "no target before the banner");
        return 0;
    }

    const ExpectedRaw expected = expectedRaw(image, options.list, options.keepCount, options.standard);
    expectEqualStatus("the conversion's status", run.status, expected.status);
    expectEqualText("standard output", run.out, sekpeelConsole(expected.status, true, source.string()).out);
    // A refused image is explained on standard error, one or two lines of sekpeel's own.
    if (expected.status == 0) {
        expectEqualText("standard error", run.err, "");
    } else {
        const auto lines = std::count(run.err.begin(), run.err.end(), '\n');
        expectTrue(run.err.starts_with("sekpeel: ") && (lines == 1 || lines == 2) && run.err.ends_with("\n"),
                   "a reason on standard error", run.err);
    }
    expectTrue(std::filesystem::exists(target) == expected.targetMade, "a target only for an image's header",
               std::to_string(expected.targetMade));
    expectEqualBytes("the target holds exactly the sectors written", readBytes(target), expected.raw);
    return 0;
}
