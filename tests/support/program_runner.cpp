// Process spawning for the command-line tests.
#include "program_runner.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string_view>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string withUnixLineEnds(std::string text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

// A program run under SEK_RUNNER is a Windows one, whose console lines end in "\r\n".
std::string consoleText(std::string text) {
    const char* runner = std::getenv("SEK_RUNNER");
    return runner && *runner ? withUnixLineEnds(std::move(text)) : text;
}

std::vector<std::string> commandFor(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> command;
    if (const char* runner = std::getenv("SEK_RUNNER"); runner && *runner) command.emplace_back(runner);
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

int spawn(const std::vector<std::string>& command, const std::filesystem::path& folder,
          const std::filesystem::path& outFile, const std::filesystem::path& errFile) {
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = outFile == errFile ? out : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string programPath(const char* variable) {
    if (const char* path = std::getenv(variable); path && *path) return path;
    // Run by hand rather than by CTest: the programs of this build.
    return std::string_view(variable) == "SEKPACK" ? SEK_BUILT_SEKPACK : SEK_BUILT_SEKPEEL;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& folder) {
    const TempFolder capture;
    RunResult result;
    result.exitStatus = spawn(commandFor(program, arguments), folder, capture / "out", capture / "err");
    result.out = consoleText(readWhole(capture / "out"));
    result.err = consoleText(readWhole(capture / "err"));
    return result;
}

RunResult runTool(const std::vector<std::string>& command, const std::filesystem::path& folder) {
    const TempFolder capture;
    RunResult result;
    result.exitStatus = spawn(command, folder, capture / "out", capture / "err");
    result.out = readWhole(capture / "out");
    result.err = readWhole(capture / "err");
    return result;
}

std::string runWithOneStream(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder) {
    const TempFolder capture;
    (void)spawn(commandFor(program, arguments), folder, capture / "both", capture / "both");
    return consoleText(readWhole(capture / "both"));
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sektest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
