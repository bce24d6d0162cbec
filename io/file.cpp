// Buffering of the source and target files on top of the platform's file operations.
#include "file.hpp"

#include <algorithm>
#include <cstring>

namespace io {

bool InputFile::open(const char* path) {
    close();
    handle_ = platform::openForReading(path);
    return handle_.has_value();
}

void InputFile::close() {
    if (handle_) platform::closeAfterReading(*handle_);
    handle_.reset();
    for (Window& window : windows_) window.filled = false;
}

bool InputFile::covers(const Window& window, std::size_t wanted) const {
    if (!window.filled || position_ < window.start) return false;
    const std::uint64_t end = window.start + window.length;
    if (position_ > end) return false;
    return position_ + wanted <= end || window.reachesEnd;
}

ReadResult InputFile::read(std::span<std::uint8_t> into) {
    if (!handle_) return {true, 0};
    std::size_t index = 0;
    if (covers(windows_[0], into.size())) {
        index = 0;
    } else if (covers(windows_[1], into.size())) {
        index = 1;
    } else {
        index = 1 - lastUsed_;
        Window& window = windows_[index];
        const std::int64_t got = platform::readAt(*handle_, position_, window.bytes);
        if (got < 0) {
            window.filled = false;
            return {true, 0};
        }
        window.start = position_;
        window.length = static_cast<std::size_t>(got);
        window.reachesEnd = window.length < window.bytes.size();
        window.filled = true;
    }
    lastUsed_ = index;
    const Window& window = windows_[index];
    const auto skip = static_cast<std::size_t>(position_ - window.start);
    const std::size_t delivered = std::min(into.size(), window.length - skip);
    std::memcpy(into.data(), window.bytes.data() + skip, delivered);
    position_ += delivered;
    return {false, delivered};
}

OutputFile::~OutputFile() {
    if (handle_) (void)close();  // early paths have already reported their failure
}

bool OutputFile::create(const char* path, const InputFile& source) {
    handle_ = platform::createForWriting(path, source.handle());
    buffered_ = 0;
    failed_ = false;
    return handle_.has_value();
}

bool OutputFile::flush() {
    if (buffered_ == 0) return !failed_;
    if (!failed_ && !platform::writeAll(*handle_, std::span(buffer_).first(buffered_))) failed_ = true;
    buffered_ = 0;
    return !failed_;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (!handle_ || failed_) return false;
    while (!bytes.empty()) {
        if (buffered_ == buffer_.size() && !flush()) return false;
        const std::size_t take = std::min(bytes.size(), buffer_.size() - buffered_);
        std::memcpy(buffer_.data() + buffered_, bytes.data(), take);
        buffered_ += take;
        bytes = bytes.subspan(take);
    }
    return true;
}

bool OutputFile::close() {
    if (!handle_) return false;
    const bool flushed = flush();
    const bool closed = platform::closeAfterWriting(*handle_);
    handle_.reset();
    return flushed && closed;
}

}  // namespace io

