// Process spawning for the command-line tests.
#include "program_runner.hpp"

#include <cerrno>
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

// Binary mode keeps each "\r" for consoleText to judge; a file that cannot be opened yields an
// empty string.
std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the build configured, unless the environment variable of that name says otherwise.
std::string setting(std::string_view variable) {
    // A set, non-empty environment variable wins; an empty one counts as unset and falls through
    // to the value the build configured.
    if (const char* value = std::getenv(std::string(variable).c_str()); value && *value) return value;
    if (variable == "SEKPACK") return SEK_TESTED_SEKPACK;
    if (variable == "SEKPEEL") return SEK_TESTED_SEKPEEL;
    if (variable == "SEK_RUNNER") return SEK_TESTED_RUNNER;
    if (variable == "SEK_FILE_HOLDER") return SEK_TESTED_FILE_HOLDER;
    // Any other name, such as "SEKINFO", has no configured value, so programPath falls back to
    // builtProgramPath for it.
    return "";
}

// "\r\n" becomes "\n"; a bare "\n" is marked, so that text with the wrong line end never
// matches what a test expects.
std::string withoutWindowsLineEnds(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    // For "a\r\nb\n": the "\r" before "\n" is dropped, that "\n" is kept, and the last "\n"
    // follows "b", so the result is "a\nb[LF without CR]\n"; a "\r" not followed by "\n" is kept.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += "[LF without CR]";
        result += text[i];
    }
    return result;
}

// A program run under SEK_RUNNER is a Windows one, whose console lines end in "\r\n".
std::string consoleText(const std::string& text) { return underRunner() ? withoutWindowsLineEnds(text) : text; }

// With a runner, the runner becomes argv[0] and takes the program as its first argument; execvp
// then finds argv[0] on the PATH.
std::vector<std::string> commandFor(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> command;
    if (underRunner()) command.push_back(setting("SEK_RUNNER"));
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// execvp's argument vector; it points into `command`, which must outlive it.
std::vector<char*> argvOf(const std::vector<std::string>& command) {
    // The pointers are valid only while `command` lives and is not changed; the final null ends
    // the vector for execvp.
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int spawn(const std::vector<std::string>& command, const std::filesystem::path& folder,
          const std::filesystem::path& outFile, const std::filesystem::path& errFile) {
    // Built before fork, so the child only calls chdir, open, dup2, exec and _exit.
    std::vector<char*> argv = argvOf(command);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The child exits 126 when it cannot enter the folder or open a capture file, and 127 when
        // exec fails.
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // When both paths are the same, one descriptor serves both streams, so they share one
        // offset and appear in the order written.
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
    // A child killed by a signal reports 128 plus the signal number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool underRunner() { return !setting("SEK_RUNNER").empty(); }

std::string programPath(const char* variable) {
    const std::string configured = setting(variable);
    return configured.empty() ? builtProgramPath(variable) : configured;
}

std::string builtProgramPath(const char* variable) {
    if (std::string_view(variable) == "SEKINFO") return SEK_BUILT_SEKINFO;
    return std::string_view(variable) == "SEKPACK" ? SEK_BUILT_SEKPACK : SEK_BUILT_SEKPEEL;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& folder) {
    // The capture folder is removed when this returns, after both files have been read.
    const TempFolder capture;
    RunResult result;
    result.exitStatus = spawn(commandFor(program, arguments), folder, capture / "out", capture / "err");
    result.out = consoleText(readWhole(capture / "out"));
    result.err = consoleText(readWhole(capture / "err"));
    return result;
}

// Output is returned as written, without consoleText, because a local tool never runs under the
// runner.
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
    // The exit status is dropped; only the combined text is returned.
    const TempFolder capture;
    (void)spawn(commandFor(program, arguments), folder, capture / "both", capture / "both");
    return consoleText(readWhole(capture / "both"));
}

std::string fileHolderPath() { return setting("SEK_FILE_HOLDER"); }

HeldFile::HeldFile(const std::string& holder, const std::filesystem::path& folder, const std::string& name) {
    int input[2];
    int output[2];
    // O_CLOEXEC keeps these ends out of other programs; dup2 in the child gives descriptors 0 and
    // 1 without that flag, so the holder keeps them.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::vector<std::string> command = commandFor(holder, {name});
    std::vector<char*> argv = argvOf(command);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        dup2(input[0], 0);
        dup2(output[1], 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    child_ = child;
    // The parent closes the child's ends, so the holder's input ends only when holderInput_ is
    // closed, and the read below sees end of stream if the holder exits.
    close(input[0]);
    close(output[1]);
    holderInput_ = input[1];
    // The holder's first line comes once the file is open; an end without it means it failed.
    std::string said;
    char c = 0;
    while (said.size() < 16 && read(output[0], &c, 1) == 1 && c != '\n') said += c;
    close(output[0]);
    // starts_with accepts "held\r" as well as "held".
    held_ = said.starts_with("held");
}

HeldFile::~HeldFile() {
    // Closing the input ends the holder's wait; it then lets the file go and exits, and is reaped
    // here.
    close(holderInput_);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
}

TempFolder::TempFolder() {
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "sektest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
