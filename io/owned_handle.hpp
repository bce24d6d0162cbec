// A file handle with exactly one owner, which closes it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace io::platform {

using Handle = std::intptr_t;  // a descriptor on POSIX, a HANDLE on Windows

// Closes a handle: false where the system reports that data written through it was lost.
[[nodiscard]] bool closeHandle(Handle handle);

// Owns one open handle, or none. Moving hands the handle over; the last owner closes it, quietly
// unless close() is called, which says whether everything written reached the file.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, std::nullopt)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, std::nullopt);
        }
        return *this;
    }
    ~OwnedHandle() { reset(); }

    [[nodiscard]] explicit operator bool() const { return handle_.has_value(); }
    [[nodiscard]] Handle get() const { return *handle_; }
    [[nodiscard]] std::optional<Handle> optional() const { return handle_; }
    void reset() {
        if (handle_) (void)closeHandle(*handle_);
        handle_.reset();
    }
    // Closes the handle; false where data written through it was lost, or there was none.
    [[nodiscard]] bool close() {
        if (!handle_) return false;
        return closeHandle(*std::exchange(handle_, std::nullopt));
    }

private:
    std::optional<Handle> handle_;
};

}  // namespace io::platform
