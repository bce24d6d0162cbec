// Faults of the system injected under the real programs with strace: a read or a write that
// fails at each of the calls a conversion makes, a close that reports lost data, and calls
// interrupted by a signal. A failing run gives its status and message and never "Conversion
// finished.", leaves the source as it was, and leaves a target holding only what was written
// before the fault.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

struct ProgramCase {
    std::string name;
    const char* program;  // the environment variable naming it
    std::vector<std::string> options;
    std::string source;
    std::string target;
    std::function<Bytes()> sourceBytes;  // several reads and several writes of the output buffer
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

Bytes sekpeelSource() {
    DskPlan plan{.tracks = 20, .sides = 2};
    for (int p = 0; p < 40; ++p) plan.trackBlocks.push_back(uniformTrack(p / 2, p % 2, 9, 2));
    return dskImage(plan);
}

const ProgramCase kPrograms[] = {
    {"Sekpack", "SEKPACK", {"-t40", "-s9", "-l2"}, "in.raw", "out.dsk",
     [] { return rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2}); }},
    {"Sekpeel", "SEKPEEL", {}, "in.dsk", "out.raw", sekpeelSource},
};

// The programs of this build, whatever programs the other tests run: strace follows a Linux
// process and its system calls.
std::vector<std::string> programCommand(const ProgramCase& c) {
    std::vector<std::string> command{builtProgramPath(c.program)};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.insert(command.end(), {c.source, c.target});
    return command;
}

// LeakSanitizer must trace the process it checks, which it cannot under strace; the sanitized
// build checks for leaks in every run made without strace.
std::vector<std::string> underStrace(const std::string& injection, const std::vector<std::string>& paths,
                                     const ProgramCase& c) {
    std::vector<std::string> command{"env", "LSAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-o", "/dev/null"};
    for (const std::string& path : paths) command.insert(command.end(), {"-P", path});
    command.insert(command.end(), {"-e", "inject=" + injection});
    const std::vector<std::string> program = programCommand(c);
    command.insert(command.end(), program.begin(), program.end());
    return command;
}

bool injectionAvailable() {
    static const bool available = [] {
        TempFolder folder;
        return runTool({"strace", "-qq", "-o", "/dev/null", "true"}, folder.path()).exitStatus == 0;
    }();
    return available;
}

bool isPrefix(const Bytes& part, const Bytes& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

class Injected : public ::testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override {
        if (!injectionAvailable()) GTEST_SKIP() << "strace cannot run here";
        const ProgramCase& c = GetParam();
        source_ = c.sourceBytes();
        TempFolder folder;
        writeFile(folder / c.source, source_);
        ASSERT_EQ(runTool(programCommand(c), folder.path()).exitStatus, 0);
        output_ = readFile(folder / c.target);
    }

    struct Outcome {
        RunResult result;
        Bytes target;
    };

    // Runs the program with `injection` on the calls that touch the source and the target.
    Outcome run(const std::string& injection) {
        const ProgramCase& c = GetParam();
        TempFolder folder;
        writeFile(folder / c.source, source_);
        // strace knows a file by the path its descriptor shows, which is the absolute one.
        const std::filesystem::path where = std::filesystem::canonical(folder.path());
        const std::vector<std::string> paths{(where / c.source).string(), (where / c.target).string()};
        Outcome outcome{runTool(underStrace(injection, paths, c), folder.path()), {}};
        EXPECT_EQ(readFile(folder / c.source), source_) << "the source changed under " << injection;
        outcome.target = readFile(folder / c.target);
        return outcome;
    }

    // Fails the `call`-th call of `syscall` with `error`, for every call the conversion makes:
    // each run stops with `status` and `message`, its target a prefix of the whole output.
    void failEachCall(const std::string& syscall, const std::string& error, int status, const std::string& message) {
        int failedRuns = 0;
        for (int call = 1;; ++call) {
            ASSERT_LT(call, 100) << "the conversion never ends without a fault";
            const Outcome outcome = run(syscall + ":error=" + error + ":when=" + std::to_string(call));
            if (outcome.result.exitStatus == 0) break;  // fewer calls than `call`: nothing failed
            SCOPED_TRACE(syscall + " " + std::to_string(call));
            ++failedRuns;
            EXPECT_EQ(outcome.result.exitStatus, status);
            EXPECT_TRUE(outcome.result.out.ends_with("\n" + message + "\n\n")) << outcome.result.out;
            EXPECT_EQ(outcome.result.out.find("Conversion finished."), std::string::npos);
            EXPECT_TRUE(isPrefix(outcome.target, output_)) << "holds " << outcome.target.size() << " bytes";
        }
        EXPECT_GE(failedRuns, 3) << "the case is meant to need several calls";
    }

    Bytes source_;
    Bytes output_;  // the target of a run without faults
};

TEST_P(Injected, ReadErrorAtEachReadGivesStatus4) {
    failEachCall("pread64", "EIO", 4, "Error on read from source file: " + GetParam().source);
}

TEST_P(Injected, WriteErrorAtEachWriteGivesStatus7) {
    failEachCall("write", "ENOSPC", 7, "Error on write to target file: " + GetParam().target);
}

// Data lost on the way to the disk, reported only when the target is closed.
TEST_P(Injected, CloseErrorOnTheTargetGivesStatus7) {
    const Outcome outcome = run("close:error=EIO");
    EXPECT_EQ(outcome.result.exitStatus, 7);
    EXPECT_TRUE(outcome.result.out.ends_with("\nError on write to target file: " + GetParam().target + "\n\n"));
}

// Every other read and write interrupted by a signal: the program tries again and loses nothing.
TEST_P(Injected, InterruptedCallsAreRepeated) {
    const Outcome outcome = run("pread64,write:error=EINTR:when=1+2");
    EXPECT_EQ(outcome.result.exitStatus, 0);
    EXPECT_EQ(outcome.target, output_);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Injected, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.param.name; });

}  // namespace
