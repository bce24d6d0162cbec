// A temporary folder per process, and whole-file reads and writes for the harnesses.
#include "scratch_folder.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzzing {
namespace {

// /dev/shm is chosen only when it is a directory this process can write to; the error_code
// overload keeps is_directory from throwing. TMPDIR is used only when it is set and non-empty.
std::filesystem::path temporaryRoot() {
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    return "/tmp";
}

class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the six X's in place, so the string's own buffer is passed through
        // data(); on success it holds the name of the folder just created.
        std::string pattern = (temporaryRoot() / "sekfuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("sekfuzz: cannot create a scratch folder");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

// As a function-local static, the folder is created once, on the first call. Its destructor runs
// at normal exit and removes the folder with everything in it; an abort skips that removal.
const std::filesystem::path& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path();
}

void writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    // Truncation ensures a shorter image leaves no tail of an earlier, longer file behind.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that cannot be opened or written leaves the harness unable to go on, so the process
    // aborts.
    if (!out) {
        std::fprintf(stderr, "sekfuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
}

Bytes readBytes(const std::filesystem::path& file) {
    // Opening at the end lets tellg() give the file's size directly.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    // A file that cannot be opened reads the same as an empty one.
    if (!in) return {};
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

}  // namespace fuzzing
