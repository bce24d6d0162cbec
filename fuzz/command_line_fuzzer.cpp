// Both programs' whole command lines, arguments taken from the input, through runSekpack and
// runSekpeel as main() calls them: the real scan, checks, conversion and report. An independent
// model says the status, the argument it names and the console text; the files say the rest.
//
// Input: the first byte chooses the program; then arguments, each ended by a zero byte (a last
// one without it counts when not empty). Arguments that are file names stand for a few prepared
// files: a RAW image, a DSK image, a folder, and names that do not exist.
#include "command_line_model.hpp"
#include "expected_dsk.hpp"
#include "expected_raw.hpp"
#include "support/input_bytes.hpp"
#include "support/invariant.hpp"
#include "support/program_runs.hpp"
#include "support/scratch_folder.hpp"
#include "dsk/disk_formats.hpp"
#include "sekpack/messages.hpp"
#include "sekpeel/messages.hpp"

#include <array>
#include <filesystem>
#include <string>

namespace {

using namespace fuzzing;
namespace fs = std::filesystem;

constexpr std::size_t kMaxArguments = 16;

struct Sandbox {
    fs::path folder;
    Bytes raw;
    Bytes dsk;
    std::array<std::string, 5> names;  // raw, dsk, a folder, two names that do not exist
};

// A two-track image whose first track stores its sectors as 1, 3, 5, 2, 4, so that a -q list
// changes the output, and whose second track is unformatted.
Bytes smallImage() {
    Bytes image(256 + 256 + 5 * 256, 0);
    const std::string_view disk{"EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34};
    std::copy(disk.begin(), disk.end(), image.begin());
    image[0x30] = 2;
    image[0x31] = 1;
    image[0x34] = 6;
    const std::string_view track{"Track-Info\r\n", 12};
    std::copy(track.begin(), track.end(), image.begin() + 256);
    image[256 + 0x14] = 1;
    image[256 + 0x15] = 5;
    const int numbers[] = {1, 3, 5, 2, 4};
    for (std::size_t j = 0; j < 5; ++j) image[256 + 0x18 + j * 8 + 2] = static_cast<std::uint8_t>(numbers[j]);
    for (std::size_t i = 512; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return image;
}

const Sandbox& sandbox() {
    static const Sandbox prepared = [] {
        Sandbox s;
        s.folder = scratchFolder() / "command-line";
        fs::create_directories(s.folder / "folder");
        for (std::size_t i = 0; i < 3000; ++i) s.raw.push_back(static_cast<std::uint8_t>(i * 13 + i / 256));
        s.dsk = smallImage();
        const char* names[] = {"raw", "dsk", "folder", "missing", "new"};
        for (std::size_t i = 0; i < s.names.size(); ++i) s.names[i] = (s.folder / names[i]).string();
        return s;
    }();
    return prepared;
}

// Every run starts from the same files: a target of the run before is gone.
void resetFiles(const Sandbox& s) {
    writeBytes(s.names[0], s.raw);
    writeBytes(s.names[1], s.dsk);
    fs::remove(s.names[3]);
    fs::remove(s.names[4]);
}

std::vector<std::string> argumentsFrom(InputBytes& input, const Sandbox& s) {
    std::vector<std::string> arguments;
    std::string current;
    bool pending = false;
    for (const std::uint8_t byte : input.rest()) {
        if (arguments.size() == kMaxArguments) break;
        if (byte != 0) {
            current += static_cast<char>(byte);
            pending = true;
            continue;
        }
        arguments.push_back(current);
        current.clear();
        pending = false;
    }
    if (pending && arguments.size() < kMaxArguments) arguments.push_back(current);
    // A file name stands for one of the prepared files, chosen by its first letter: r(aw),
    // d(sk), f(older), m(issing), n(ew); any other character by its code.
    for (std::string& argument : arguments) {
        if (argument.empty() || argument[0] == '-') continue;
        const std::size_t named = std::string_view("rdfmn").find(argument[0]);
        argument = s.names[named != std::string_view::npos ? named : static_cast<unsigned char>(argument[0]) % s.names.size()];
    }
    return arguments;
}

// Which files the run may have changed: none but the target.
void expectOnlyTargetChanged(const Sandbox& s, const std::string& target) {
    if (target != s.names[0]) expectEqualBytes("the RAW file is unchanged", readBytes(s.names[0]), s.raw);
    if (target != s.names[1]) expectEqualBytes("the DSK file is unchanged", readBytes(s.names[1]), s.dsk);
    for (const std::size_t absent : {3u, 4u}) {
        if (target != s.names[absent]) expectTrue(!fs::exists(s.names[absent]), "no file created but the target");
    }
}

bool isReadableFile(const Sandbox& s, const std::string& name) { return name == s.names[0] || name == s.names[1]; }

// Status 2 or 3 when a file cannot be used, else 0: the source must be a file there is, the
// target a name that is not a folder and not the source. sekpack refuses a DSK image as its
// source (15) before it looks at the target.
int fileStatus(const Sandbox& s, const CommandLineOutcome& outcome, bool refusesDsk = false) {
    if (!isReadableFile(s, outcome.source)) return 2;
    if (refusesDsk && outcome.source == s.names[1] && beginsAsDskImage(s.dsk)) return 15;
    if (outcome.target.empty() || outcome.target == s.names[2] || outcome.target == outcome.source) return 3;
    return 0;
}

void checkSekpack(const Sandbox& s, const std::vector<std::string>& arguments) {
    const SekpackCommandLine model = modelSekpack(arguments);
    const CapturedRun run = runSekpackCaptured(arguments);
    expectTrue(isSekpackStatus(run.status), "a status of sekpack's table", std::to_string(run.status));
    const CommandLineOutcome& outcome = model.outcome;
    if (outcome.status != 0) {
        expectEqualStatus("sekpack's command line", run.status, outcome.status);
        expectConsole(run, sekpackConsole(outcome.status, false, outcome.namedArgument));
        expectOnlyTargetChanged(s, "");
        return;
    }
    if (model.showsHelp) {
        expectEqualStatus("sekpack --help", run.status, 0);
        std::string help;
        for (const std::string_view line : sekpack::usageLines()) help += std::string(line) + "\n";
        for (const std::string_view line : sekpack::moreOptionLines()) help += std::string(line) + "\n";
        expectConsole(run, {help + "\n", ""});
        expectOnlyTargetChanged(s, "");
        return;
    }
    if (model.listsFormats) {
        expectEqualStatus("sekpack --format=list", run.status, 0);
        std::string names;
        for (const dsk::DiskFormat& format : dsk::diskFormats()) names += "--format=" + std::string(format.name) + "\n";
        std::string listed;
        for (std::size_t at = 0; at < run.out.size();) {
            const std::size_t end = run.out.find('\n', at);
            listed += run.out.substr(at, run.out.find(' ', at) - at) + "\n";
            at = end == std::string::npos ? run.out.size() : end + 1;
        }
        expectTrue(listed == names, "one line for each format, named", run.out);
        expectTrue(run.err.empty(), "nothing on the error stream", run.err);
        expectOnlyTargetChanged(s, "");
        return;
    }
    const int status = fileStatus(s, outcome, true);
    expectEqualStatus("sekpack's files", run.status, status);
    const std::string& named = status == 2 || status == 15 ? outcome.source : outcome.target;
    const Bytes& raw = outcome.source == s.names[0] ? s.raw : s.dsk;
    ConsoleText expected = sekpackConsole(status, true, named);
    if (status == 0) expected.err = expectedLeftOutLine(raw.size(), model.settings, outcome.source);
    expectConsole(run, expected);
    expectOnlyTargetChanged(s, status == 0 ? outcome.target : "");
    if (status == 0) {
        expectEqualBytes("sekpack's image", readBytes(outcome.target), expectedDsk(raw, model.settings));
    }
}

void checkSekpeel(const Sandbox& s, const std::vector<std::string>& arguments) {
    const SekpeelCommandLine model = modelSekpeel(arguments);
    const CapturedRun run = runSekpeelCaptured(arguments);
    expectTrue(isSekpeelStatus(run.status), "a status of sekpeel's table", std::to_string(run.status));
    const CommandLineOutcome& outcome = model.outcome;
    if (outcome.status != 0) {
        expectEqualStatus("sekpeel's command line", run.status, outcome.status);
        expectConsole(run, sekpeelConsole(outcome.status, false, outcome.namedArgument));
        expectOnlyTargetChanged(s, "");
        return;
    }
    if (model.showsHelp) {
        expectEqualStatus("sekpeel --help", run.status, 0);
        std::string help = "\n";
        for (const std::string_view line : sekpeel::usageLines()) help += std::string(line) + "\n";
        help += "\n";
        for (const std::string_view line : sekpeel::longOptionLines()) help += std::string(line) + "\n";
        expectConsole(run, {help + "\n", ""});
        expectOnlyTargetChanged(s, "");
        return;
    }
    const Bytes& image = outcome.source == s.names[0] ? s.raw : s.dsk;
    const ExpectedRaw expected = expectedRaw(image, model.list, model.keepCount, model.standard);
    const int fileFault = fileStatus(s, outcome);
    // The target is created only once the source's header is an image's: a source that is none
    // fails before the target is looked at.
    if (fileFault != 0 && (fileFault == 2 || expected.targetMade)) {
        expectEqualStatus("sekpeel's files", run.status, fileFault);
        expectEqualText("standard output", run.out,
                        sekpeelConsole(fileFault, true, fileFault == 2 ? outcome.source : outcome.target).out);
        expectOnlyTargetChanged(s, "");
        return;
    }
    expectEqualStatus("sekpeel's conversion", run.status, expected.status);
    expectEqualText("standard output", run.out, sekpeelConsole(expected.status, true, outcome.source).out);
    // A refused image is explained on standard error, a line or two of sekpeel's own.
    if (expected.status == 0) {
        expectEqualText("standard error", run.err, "");
    } else {
        expectTrue(run.err.starts_with("sekpeel: ") && run.err.ends_with("\n"), "a reason on standard error", run.err);
    }
    // An existing target is replaced only by a conversion that succeeds; a new one keeps what
    // was written before the failure, and none is made for a source that is no image.
    if (expected.status != 0 && (isReadableFile(s, outcome.target) || !expected.targetMade)) {
        expectOnlyTargetChanged(s, "");
        return;
    }
    expectOnlyTargetChanged(s, outcome.target);
    expectEqualBytes("sekpeel's RAW image", readBytes(outcome.target), expected.raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Sandbox& s = sandbox();
    InputBytes input({data, size});
    const bool sekpeel = (input.take() & 1) != 0;
    const std::vector<std::string> arguments = argumentsFrom(input, s);
    resetFiles(s);
    if (sekpeel) {
        checkSekpeel(s, arguments);
    } else {
        checkSekpack(s, arguments);
    }
    return 0;
}
