// Preloaded under a program in tests (LD_PRELOAD): every read and write moves at most a few
// hundred bytes, as a pipe or a signal can make any of them do. A program that resumes where a
// call stopped gives the same result as without it.
#include <dlfcn.h>
#include <sys/types.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::size_t kMostPerCall = 300;

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, std::size_t count) {
    static const auto real = next<ssize_t (*)(int, void*, std::size_t)>("read");
    return real(fd, buffer, std::min(count, kMostPerCall));
}

ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, std::size_t, off_t)>("pread");
    return real(fd, buffer, std::min(count, kMostPerCall), offset);
}

ssize_t pread64(int fd, void* buffer, std::size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, std::size_t, off_t)>("pread64");
    return real(fd, buffer, std::min(count, kMostPerCall), offset);
}

ssize_t write(int fd, const void* buffer, std::size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
    return real(fd, buffer, std::min(count, kMostPerCall));
}

}  // extern "C"
