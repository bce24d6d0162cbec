// Faults of the system injected under the real programs with strace: a read or a write that
// fails at each of the calls a conversion makes, a close that reports lost data, calls
// interrupted by a signal, and every call of replacing an existing target failing at each point,
// by a rename and by writing into the old file (the locks, the new file's creation, owner, group,
// permissions and attributes, flush, link, rename, room, copy, cut and removal). A failing run
// gives its status and message and never "Conversion finished.", leaves the source as it was,
// leaves a new target holding only what was written before the fault, and leaves an existing
// target as it was; a run that succeeds gives the whole image; none leaves a file behind.
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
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
    // Several injections stand apart by ';'.
    for (std::size_t start = 0; start <= injection.size();) {
        const std::size_t end = std::min(injection.find(';', start), injection.size());
        command.insert(command.end(), {"-e", "inject=" + injection.substr(start, end - start)});
        start = end + 1;
    }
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
public:
    void SetUp() override {
        if (!injectionAvailable()) SEK_CANNOT_RUN("strace cannot run here (Debian package strace)");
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
        std::set<std::string> names;  // every file in the folder afterwards
    };

    static constexpr std::uint8_t kOldByte = 0x6B;
    static Bytes oldTarget() { return Bytes(50000, kOldByte); }

    // A target from an earlier run, with an extended attribute and, where the tests run as root,
    // a group of its own, so that a replacement copies both; under a second name as well when
    // `linked_`, so that the new image is written into it.
    void placeOldTarget(const TempFolder& folder) const {
        const std::filesystem::path target = folder / GetParam().target;
        writeFile(target, oldTarget());
        (void)setxattr(target.c_str(), "user.origin", "kept", 4, 0);
        if (geteuid() == 0) {
            EXPECT_EQ(chown(target.c_str(), 0, 1), 0);
        }
        if (linked_) std::filesystem::create_hard_link(target, folder / "second");
    }

    // Runs the program with `injection` on the calls that touch the source and the target, or on
    // every call when `anyFile`; over a target from an earlier run when `existingTarget`.
    Outcome run(const std::string& injection, bool existingTarget = false, bool anyFile = false) {
        const ProgramCase& c = GetParam();
        TempFolder folder;
        writeFile(folder / c.source, source_);
        if (existingTarget) placeOldTarget(folder);
        // strace knows a file by the path its descriptor shows, which is the absolute one.
        const std::filesystem::path where = std::filesystem::canonical(folder.path());
        std::vector<std::string> paths{(where / c.source).string(), (where / c.target).string()};
        if (anyFile) paths.clear();
        Outcome outcome{runTool(underStrace(injection, paths, c), folder.path()), {}, {}};
        EXPECT_EQ(readFile(folder / c.source), source_) << "the source changed under " << injection;
        outcome.target = readFile(folder / c.target);
        if (linked_) {
            EXPECT_TRUE(readFile(folder / "second") == outcome.target) << "the two names hold different images";
        }
        outcome.names = namesIn(folder.path());
        return outcome;
    }

    // The end of the console text of a run that stopped with `status`: its result line.
    std::string endingFor(int status) const {
        const ProgramCase& c = GetParam();
        std::string ending = "\n";
        switch (status) {
        case 0: ending = "Conversion finished."; break;
        case 2: ending += "Can't open source file: " + c.source; break;
        case 3: ending += "Can't create target file: " + c.target; break;
        case 4: ending += "Error on read from source file: " + c.source; break;
        case 7: ending += "Error on write to target file: " + c.target; break;
        default: break;
        }
        ending += "\n\n";
        return ending;
    }

    // A run over an existing target: on success the new image, otherwise the old one as it was,
    // and no other file left in the folder.
    void expectNothingLost(const Outcome& outcome) {
        const ProgramCase& c = GetParam();
        std::set<std::string> names{c.source, c.target};
        if (linked_) names.insert("second");
        EXPECT_EQ(outcome.names, names) << "a file was left behind or lost";
        if (outcome.result.exitStatus == 0) {
            EXPECT_EQ(outcome.target, output_) << "a success left " << outcome.target.size() << " bytes";
        } else {
            EXPECT_EQ(outcome.target, oldTarget()) << "a failure changed the existing target";
        }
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

    // Over an existing target, with the injection on every call of its system calls.
    Outcome runOver(const std::string& injection) { return run(injection, true, true); }

    // How many calls of `syscall` a run over an existing target makes.
    int callCount(const std::string& syscall) {
        const ProgramCase& c = GetParam();
        TempFolder folder;
        writeFile(folder / c.source, source_);
        placeOldTarget(folder);
        const TempFolder traced;
        std::vector<std::string> command{"env", "LSAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-e", "trace=" + syscall,
                                         "-o", (traced / "calls").string()};
        const std::vector<std::string> program = programCommand(c);
        command.insert(command.end(), program.begin(), program.end());
        EXPECT_EQ(runTool(command, folder.path()).exitStatus, 0);
        const Bytes calls = readFile(traced / "calls");
        return static_cast<int>(std::count(calls.begin(), calls.end(), '\n'));
    }

    Bytes source_;
    Bytes output_;  // the target of a run without faults
    bool linked_ = false;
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

// Over an existing target, a read error at each read leaves it as it was.
TEST_P(Injected, ReadErrorsLeaveAnExistingTargetAsItWas) {
    for (int call = 1;; ++call) {
        ASSERT_LT(call, 100) << "the conversion never ends without a fault";
        const Outcome outcome = run("pread64:error=EIO:when=" + std::to_string(call), true);
        if (outcome.result.exitStatus == 0) break;
        SCOPED_TRACE("pread64 " + std::to_string(call));
        EXPECT_EQ(outcome.result.exitStatus, 4);
        expectNothingLost(outcome);
    }
}

// `syscall` fails at its `call`-th call, whichever file or stream it touches, for every call a
// run over an existing target makes. Each run either converts, or fails with a status and loses
// nothing; a fault the program never sees (a console write, its loader looking for a library)
// changes no file.
void failEachCallAnywhere(Injected& test, const std::string& syscall, const std::string& error,
                          const std::set<int>& statuses) {
    const int calls = test.callCount(syscall);
    ASSERT_GT(calls, 0);
    std::set<int> seen;
    for (int call = 1; call <= calls; ++call) {
        SCOPED_TRACE(syscall + " " + std::to_string(call));
        const auto outcome = test.runOver(syscall + ":error=" + error + ":when=" + std::to_string(call));
        test.expectNothingLost(outcome);
        const int status = outcome.result.exitStatus;
        if (status == 0) continue;
        seen.insert(status);
        if (statuses.contains(status)) {
            EXPECT_TRUE(outcome.result.out.ends_with(test.endingFor(status))) << outcome.result.out;
        } else {
            // Only the loader, before the program starts, may fail another way.
            EXPECT_EQ(outcome.result.out, "") << "status " << status;
        }
    }
    for (const int status : statuses) EXPECT_TRUE(seen.contains(status)) << "status " << status << " never came";
}

TEST_P(Injected, OpenErrorAtEachOpenWhileReplacing) { failEachCallAnywhere(*this, "openat", "EACCES", {2, 3}); }

// The sanitizers' runtime writes to a pipe of its own to probe memory, and stops the program when
// such a write fails: only the build without them has this case.
#ifndef SEK_SANITIZED
TEST_P(Injected, WriteErrorAtEachWriteWhileReplacing) { failEachCallAnywhere(*this, "write", "ENOSPC", {7}); }
#endif

struct ReplacementFault {
    std::string injection;
    int status;
    bool linked = false;  // the target has a second name, so the image is written into it
};

// Steps of replacing an existing target, failing: the locks (held by another run, or not to be
// had); by a rename, the new file's permissions, its flush to the disk, its link and the rename
// itself, any of which but the flush sends the image into the old file instead; in place, the
// room for the image and writes into the old file, whose old bytes are then put back.
TEST_P(Injected, EachStepOfAReplacementFailingLosesNothing) {
    const ReplacementFault faults[] = {
        {"flock:error=EAGAIN:when=1", 2},
        {"flock:error=EAGAIN:when=2", 3},
        {"flock:error=ENOLCK", 2},
        {"fchmod:error=EPERM", 0},
        {"fsetxattr:error=EPERM", 0},
        {"fsync:error=EIO", 7},
        {"linkat:error=EPERM", 0},
        {"renameat:error=EBUSY", 0},
        {"fallocate:error=ENOSPC", 7, true},
        {"pwrite64:error=EIO:when=3", 7, true},
        {"pwrite64:error=ENOSPC:when=2", 7, true},
        {"ftruncate:error=EIO:when=1", 7, true},
        {"fsync:error=EIO", 7, true},
    };
    for (const ReplacementFault& fault : faults) {
        SCOPED_TRACE(fault.injection + (fault.linked ? " (linked)" : ""));
        linked_ = fault.linked;
        const Outcome outcome = runOver(fault.injection);
        EXPECT_EQ(outcome.result.exitStatus, fault.status);
        EXPECT_TRUE(outcome.result.out.ends_with(endingFor(fault.status))) << outcome.result.out;
        EXPECT_EQ(outcome.result.out.find("Conversion finished.") != std::string::npos, fault.status == 0);
        expectNothingLost(outcome);
    }
    linked_ = false;
}

// Every call that replacing a target makes, failing at each of its calls, on both routes: each
// run converts with the whole image, or stops with its status and message and loses nothing.
TEST_P(Injected, EveryCallOfAReplacementFailingAtEachPointLosesNothing) {
    const char* const syscalls[] = {"openat", "dup", "newfstatat", "readlinkat", "fchown", "fchmod", "flistxattr",
                                    "fgetxattr", "fsetxattr", "fsync", "linkat", "renameat", "unlinkat", "fallocate",
                                    "pread64", "pwrite64", "ftruncate", "close"};
    const std::set<int> statuses{2, 3, 4, 7};
    for (const bool linked : {false, true}) {
        linked_ = linked;
        for (const std::string syscall : syscalls) {
            const int calls = callCount(syscall);
            for (int call = 1; call <= calls; ++call) {
                SCOPED_TRACE(syscall + " " + std::to_string(call) + (linked ? " (linked)" : ""));
                const Outcome outcome = runOver(syscall + ":error=EIO:when=" + std::to_string(call));
                expectNothingLost(outcome);
                const int status = outcome.result.exitStatus;
                if (statuses.contains(status)) {
                    EXPECT_TRUE(outcome.result.out.ends_with(endingFor(status))) << outcome.result.out;
                } else if (status != 0) {
                    // Only the loader, before the program starts, may fail another way.
                    EXPECT_EQ(outcome.result.out, "") << "status " << status;
                }
            }
        }
    }
    linked_ = false;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Injected, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.param.name; });

}  // namespace
