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

// The program named by the environment variable (SEKPACK or SEKPEEL, set by CTest), else the
// one this build made. When
// SEK_RUNNER is set (for example "wine"), the program runs under it and "\r\n" line ends in its
// output read as "\n".
[[nodiscard]] std::string programPath(const char* variable);

// Runs `program` with `arguments` in `folder`, capturing each stream.
[[nodiscard]] RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::filesystem::path& folder);

// Runs a tool of this machine, found on the PATH, as it is: never under SEK_RUNNER.
[[nodiscard]] RunResult runTool(const std::vector<std::string>& command, const std::filesystem::path& folder);

// Runs it with both streams on one file: what a console shows, in the order written.
[[nodiscard]] std::string runWithOneStream(const std::string& program, const std::vector<std::string>& arguments,
                                           const std::filesystem::path& folder);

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
