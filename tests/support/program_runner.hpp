// Runs a built program in a folder of its own and captures what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// The program under test, sekpack or sekpeel by the name of its environment variable (SEKPACK or
// SEKPEEL): the one the build was configured to test, else this build's own. When a runner is
// configured (SEK_RUNNER, for example wine), the programs are Windows ones that run under it:
// their console lines must end in "\r\n", read here as "\n"; a line that ends in a bare "\n"
// reads as "[LF without CR]\n", so that it never matches.
[[nodiscard]] std::string programPath(const char* variable);

// Whether the programs under test run under a runner (SEK_RUNNER): they are another platform's.
[[nodiscard]] bool underRunner();

// The program of this build (SEKPACK, SEKPEEL or SEKINFO), whatever the programs under test are.
[[nodiscard]] std::string builtProgramPath(const char* variable);

// The Windows program that holds a file open (SEK_FILE_HOLDER); empty when none was configured.
[[nodiscard]] std::string fileHolderPath();

// Runs `program` with `arguments` in `folder`, under the runner if there is one, capturing each
// stream.
[[nodiscard]] RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::filesystem::path& folder);

// Runs a tool of this machine, found on the PATH, as it is: never under the runner.
[[nodiscard]] RunResult runTool(const std::vector<std::string>& command, const std::filesystem::path& folder);

// Runs it with both streams on one file: what a console shows, in the order written.
[[nodiscard]] std::string runWithOneStream(const std::string& program, const std::vector<std::string>& arguments,
                                           const std::filesystem::path& folder);

// A file that another program, the holder, keeps open until this object goes: the holder
// (under the runner, if any) opens `name` in `folder`, says "held" and waits for its input to end.
class HeldFile {
public:
    HeldFile(const std::string& holder, const std::filesystem::path& folder, const std::string& name);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // Whether the holder said it has the file open.
    [[nodiscard]] bool held() const { return held_; }

private:
    int child_ = -1;
    int holderInput_ = -1;
    bool held_ = false;
};

// A fresh, empty folder under the system's temporary folder, removed when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
