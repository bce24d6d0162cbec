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
        Bytes second;                 // the old target's second name, where it has one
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

    // Runs the program under strace with `injection` (which holds it up somewhere; on the calls
    // that touch the source alone when `sourceOnly`) in the background, over an existing target
    // when `existingTarget`, and `meanwhile` in the folder (shell code; $p is strace, whose child
    // is the program) while it is held up.
    Outcome runMeanwhile(const std::string& injection, const std::string& meanwhile, bool existingTarget,
                         bool sourceOnly = false) {
        const ProgramCase& c = GetParam();
        TempFolder folder;
        writeFile(folder / c.source, source_);
        if (existingTarget) placeOldTarget(folder);
        const std::filesystem::path where = std::filesystem::canonical(folder.path());
        // With job control on, a job in the background does not ignore SIGINT; the shell's own
        // words on how its job ended go nowhere.
        std::vector<std::string> command{
            "bash", "-c", "set -m; exec 3>&2 2>/dev/null; \"$@\" 2>&3 & p=$!; sleep 0.2; " + meanwhile + "; wait $p", "bash"};
        std::vector<std::string> paths;
        if (sourceOnly) paths.push_back((where / c.source).string());
        const std::vector<std::string> run = underStrace(injection, paths, c);
        command.insert(command.end(), run.begin(), run.end());
        Outcome outcome{runTool(command, folder.path()), {}, {}};
        EXPECT_EQ(readFile(folder / c.source), source_) << "the source changed under " << injection;
        if (std::filesystem::is_regular_file(folder / c.target)) outcome.target = readFile(folder / c.target);
        if (linked_) outcome.second = readFile(folder / "second");
        outcome.names = namesIn(folder.path());
        return outcome;
    }

    // The start of the program's lines on the error stream.
    std::string programName() const { return std::string(GetParam().program) == "SEKPACK" ? "sekpack" : "sekpeel"; }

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
// room for the image (or a file system that has no way to set it aside) and writes into the old
// file, whose old bytes are then put back.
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
        // A file system without fallocate (ext3, FUSE): the image is written all the same.
        {"fallocate:error=EOPNOTSUPP", 0, true},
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

// A signal that comes while the image is written into the old target (held up at a write of the
// copy of its old bytes, or of the image) waits until the target is whole: the run then ends as
// the signal asks, saying what became of the target.
TEST_P(Injected, SignalsDuringTheInPlaceCopyLeaveTheTargetWhole) {
    const std::string says = programName() + ": interrupted; " + GetParam().target + " holds the whole new image\n";
    linked_ = true;
    for (const auto& [signal, number] : {std::pair{"TERM", 15}, {"INT", 2}, {"HUP", 1}}) {
        for (const int write : {1, 2, 3}) {
            SCOPED_TRACE(std::string("SIG") + signal + " at write " + std::to_string(write));
            const Outcome outcome = runMeanwhile("pwrite64:delay_enter=800000:when=" + std::to_string(write),
                                                 std::string("pkill -") + signal + " -P $p", true);
            EXPECT_EQ(outcome.result.exitStatus, 128 + number);
            EXPECT_TRUE(outcome.result.err.ends_with(says)) << outcome.result.err;
            EXPECT_EQ(outcome.target, output_);
            EXPECT_EQ(outcome.second, output_);
            EXPECT_EQ(outcome.names, (std::set<std::string>{GetParam().source, GetParam().target, "second"}));
        }
    }
    linked_ = false;
}

// The target's name given to another file while the run is under way: the image went into no
// file the name leads to, so the run fails with status 7 and says so, and what now has the name
// is not touched. The old file under its second name holds its old bytes.
TEST_P(Injected, ATargetReplacedDuringTheRunIsAFailure) {
    const ProgramCase& c = GetParam();
    const std::string says = programName() + ": " + c.target + " was given to another file during the run; "
                                                                "the image went into no file\n";
    const struct {
        std::string name;
        std::string meanwhile;  // with the target's name as $t
        bool regularAfter;      // the name leads to a regular file afterwards (holding "other")
    } kinds[] = {
        {"renamed over", "echo other > o; mv o $t", true},
        {"removed", "rm $t", false},
        {"a folder", "rm $t; mkdir $t", false},
        {"a FIFO", "rm $t; mkfifo $t", false},
    };
    for (const auto& kind : kinds) {
        for (const int existing : {0, 1, 2}) {  // a new target, an existing one, one with a second name
            SCOPED_TRACE(kind.name + (existing == 0 ? " (new)" : existing == 1 ? " (existing)" : " (linked)"));
            linked_ = existing == 2;
            const Outcome outcome = runMeanwhile("pread64:delay_enter=600000:when=2",
                                                 "t=" + c.target + "; " + kind.meanwhile, existing > 0, true);
            EXPECT_EQ(outcome.result.exitStatus, 7);
            EXPECT_TRUE(outcome.result.err.ends_with(says)) << outcome.result.err;
            EXPECT_TRUE(outcome.result.out.ends_with(endingFor(7))) << outcome.result.out;
            if (kind.regularAfter) {
                EXPECT_EQ(outcome.target, (Bytes{'o', 't', 'h', 'e', 'r', '\n'}));
            }
            if (linked_) {
                EXPECT_EQ(outcome.second, oldTarget()) << "the old file under its other name changed";
            }
            std::set<std::string> names{c.source};
            if (kind.name != "removed") names.insert(c.target);
            if (linked_) names.insert("second");
            EXPECT_EQ(outcome.names, names) << "a file was left behind or lost";
        }
    }
    linked_ = false;
}

// Two runs on one target: this one has opened the old target, and takes its lock only after
// another run has replaced it and let go. It must not write into the old file, which no name
// leads to any more: it opens the name again and replaces the other run's image with its own.
TEST_P(Injected, ARunThatLocksATargetAlreadyReplacedOpensItAgain) {
    const ProgramCase& c = GetParam();
    // The other run converts a source of other bytes into the same target.
    Bytes otherSource = source_;
    otherSource.back() ^= 0xFF;
    std::vector<std::string> other = programCommand(c);
    other.end()[-2] = "other";
    std::string otherRun;
    for (const std::string& word : other) otherRun += "'" + word + "' ";
    const TempFolder keep;
    writeFile(keep / "other", otherSource);
    // The source's lock is the first, the target's the second.
    const Outcome outcome = runMeanwhile("flock:delay_enter=600000:when=2",
                                         "cp " + (keep / "other").string() + " other && " + otherRun +
                                             "> /dev/null && rm other", true);
    EXPECT_EQ(outcome.result.exitStatus, 0) << outcome.result.err;
    EXPECT_EQ(outcome.target, output_) << "the image went into the old file";
    EXPECT_EQ(outcome.names, (std::set<std::string>{c.source, c.target}));
}

// Writing into the old target fails part way (a nearly full copy-on-write file system), and so
// does putting its old bytes back: status 7, and the run names the file that holds them.
TEST_P(Injected, OldBytesThatCannotBePutBackAreKeptAndNamed) {
    const ProgramCase& c = GetParam();
    linked_ = true;
    TempFolder folder;
    writeFile(folder / c.source, source_);
    placeOldTarget(folder);
    // The first write is the copy of the old bytes; every write after the second fails.
    const RunResult result = runTool(underStrace("pwrite64:error=ENOSPC:when=3+", {}, c), folder.path());
    linked_ = false;
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_TRUE(result.out.ends_with(endingFor(7))) << result.out;
    const std::string start = programName() + ": the old " + c.target + " could not be put back; its bytes are in ";
    const std::size_t at = result.err.find(start);
    ASSERT_NE(at, std::string::npos) << result.err;
    ASSERT_TRUE(result.err.ends_with("\n"));
    const std::filesystem::path kept = result.err.substr(at + start.size(), result.err.size() - at - start.size() - 1);
    EXPECT_EQ(kept.parent_path(), std::filesystem::canonical(folder.path()));
    EXPECT_EQ(readFile(kept), oldTarget());
    EXPECT_EQ(namesIn(folder.path()),
              (std::set<std::string>{c.source, c.target, "second", kept.filename().string()}));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Injected, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.param.name; });

}  // namespace
