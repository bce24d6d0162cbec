// Both programs against faults of the files they are given, through the built programs: a missing
// or linked source, folders, the source named again as the target, a full disk. Each fault gives
// its status and message after the banner and leaves the source as it was.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace testing_support;

// What a program is given: its options and the bytes of its source.
struct Input {
    std::vector<std::string> options;
    std::function<Bytes()> source;
};

struct Program {
    std::string name;
    const char* variable;  // the environment variable naming it
    std::string banner;
    std::string beforeMessage;  // what stands between the banner and the result line
    std::string err;            // the whole error stream of a failing run
    Input fitsBuffer;           // a target that fits the output buffer, written only at close
    Input largerThanBuffer;     // a target written while the conversion runs
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

Bytes sekpeelImage(int tracks) {
    DskPlan plan{.tracks = static_cast<std::uint8_t>(tracks), .sides = static_cast<std::uint8_t>(tracks > 1 ? 2 : 1)};
    const int blocks = tracks > 1 ? 2 * tracks : 1;
    for (int p = 0; p < blocks; ++p) plan.trackBlocks.push_back(uniformTrack(p / 2, p % 2, 9, 2));
    return dskImage(plan);
}

const Program kPrograms[] = {
    {"Sekpack", "SEKPACK",
     "\n* RAW to Extended DSK image converter utility *\nSekpack v1.2 - RAW sector image to Extended DSK, byte for byte\n",
     "", "\n",
     {{"-t20", "-s5", "-l1"}, [] { return rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1}); }},
     // The same RAW image as a larger disk: the bytes it lacks are written as the filler byte.
     {{"-t80", "-s9", "-l2"}, [] { return rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1}); }}},
    {"Sekpeel", "SEKPEEL",
     "\n* Extended DSK image converter utility *\nv1.3, Extended DSK image to RAW sector image, byte for byte\n",
     "\n", "",
     {{}, [] { return sekpeelImage(1); }},
     {{}, [] { return sekpeelImage(20); }}},
};

struct FileFault {
    std::string name;
    // Run in a folder holding the file "source", a folder "dir", a hard link "hard" and a
    // symbolic link "soft" to the source, and a symbolic link "dangling" to nothing.
    std::string source;
    std::string target;
    int status;
    std::string message;
    bool largerThanBuffer = false;
};

void PrintTo(const FileFault& f, std::ostream* os) { *os << f.name; }

const FileFault kFaults[] = {
    {"MissingSource", "none", "target", 2, "Can't open source file: none"},
    {"SourceIsFolder", "dir", "target", 2, "Can't open source file: dir"},
    {"SourceLinkToNothing", "dangling", "target", 2, "Can't open source file: dangling"},
    {"TargetIsFolder", "source", "dir", 3, "Can't create target file: dir"},
    {"TargetInMissingFolder", "source", "no/target", 3, "Can't create target file: no/target"},
    {"SameFile", "source", "source", 3, "Can't create target file: source"},
    {"SameFileByHardLink", "source", "hard", 3, "Can't create target file: hard"},
    {"SameFileBySymbolicLink", "soft", "source", 3, "Can't create target file: source"},
    {"FullDiskAtClose", "source", "/dev/full", 7, "Error on write to target file: /dev/full"},
    {"FullDiskDuringTheRun", "source", "/dev/full", 7, "Error on write to target file: /dev/full", true},
};

class FileFaults : public ::testing::TestWithParam<std::tuple<Program, FileFault>> {};

TEST_P(FileFaults, ReportAfterTheBannerAndKeepTheSource) {
    const auto& [program, fault] = GetParam();
    const Input& input = fault.largerThanBuffer ? program.largerThanBuffer : program.fitsBuffer;
    TempFolder folder;
    const Bytes source = input.source();
    writeFile(folder / "source", source);
    std::filesystem::create_directory(folder / "dir");
    std::filesystem::create_hard_link(folder / "source", folder / "hard");
    std::filesystem::create_symlink("source", folder / "soft");
    std::filesystem::create_symlink("gone", folder / "dangling");
    std::vector<std::string> arguments = input.options;
    arguments.insert(arguments.end(), {fault.source, fault.target});
    const RunResult result = runProgram(programPath(program.variable), arguments, folder.path());
    EXPECT_EQ(result.exitStatus, fault.status);
    EXPECT_EQ(result.out, program.banner + program.beforeMessage + fault.message + "\n\n");
    EXPECT_EQ(result.err, program.err);
    EXPECT_EQ(readFile(folder / "source"), source);
}

class FullDiskInPlace : public ::testing::TestWithParam<Program> {};

// A target with a second name is written in place, after a copy of its old bytes is made. On a
// disk that holds the new file and that copy but not the longer image, the write into the target
// fails part way (or the room for it is refused first): the old bytes go back, the run gives
// status 7, and neither the new file nor the copy stays. Needs root to mount a small file system.
TEST_P(FullDiskInPlace, PutsTheOldBytesBack) {
    const Program& program = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "only root can mount the small file system this case fills";
    TempFolder folder;
    const Bytes source = program.largerThanBuffer.source();
    writeFile(folder / "source", source);
    std::vector<std::string> arguments = program.largerThanBuffer.options;
    arguments.insert(arguments.end(), {"source", "image"});
    ASSERT_EQ(runProgram(programPath(program.variable), arguments, folder.path()).exitStatus, 0);
    const auto pages = [](std::size_t bytes) { return (bytes + 4095) / 4096 * 4096; };
    const std::size_t image = readFile(folder / "image").size();
    const Bytes old(40000, 0x6F);
    // Room for the old target, the new file, the copy and half of what the target grows by.
    const std::size_t room = pages(old.size()) * 2 + pages(image) + (pages(image) - pages(old.size())) / 2;
    const std::filesystem::path small = folder / "small";
    std::filesystem::create_directory(small);
    const std::string size = "size=" + std::to_string(room);
    if (runTool({"mount", "-t", "tmpfs", "-o", size, "sekfull", small.string()}, folder.path()).exitStatus != 0) {
        GTEST_SKIP() << "mount cannot mount a tmpfs here";
    }
    struct Unmount {
        std::filesystem::path where;
        ~Unmount() { (void)runTool({"umount", where.string()}, "/"); }
    } unmount{small};
    writeFile(small / "source", source);
    writeFile(small / "t", old);
    std::filesystem::create_hard_link(small / "t", small / "second");

    arguments.back() = "t";
    const RunResult result = runProgram(programPath(program.variable), arguments, small);
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_EQ(result.out, program.banner + program.beforeMessage + "Error on write to target file: t\n\n");
    EXPECT_EQ(readFile(small / "t"), old);
    EXPECT_EQ(readFile(small / "second"), old);
    EXPECT_EQ(namesIn(small), (std::set<std::string>{"source", "t", "second"}));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FullDiskInPlace, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(BothPrograms, FileFaults,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
