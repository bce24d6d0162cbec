// Buffering of the source and target files on top of the platform's file operations.
#include "file.hpp"

#include <algorithm>
#include <cstring>

namespace io {

// Closing first drops any windows still holding bytes of a previous file. An unopened file counts
// as positionable; read() fails on a missing handle before that flag is ever consulted.
bool InputFile::open(const char* path) {
    close();
    handle_ = platform::openForReading(path);
    positionable_ = !handle_ || platform::canPosition(handle_.get());
    return static_cast<bool>(handle_);
}

bool InputFile::openToLook(const char* path) {
    close();
    handle_ = platform::openForLooking(path);
    positionable_ = !handle_ || platform::canPosition(handle_.get());
    return static_cast<bool>(handle_);
}

// A FIFO is always read front to back, without asking the platform whether it can be positioned.
bool InputFile::openFifo(const char* path) {
    close();
    handle_ = platform::openFifoForReading(path);
    positionable_ = false;
    return static_cast<bool>(handle_);
}

// Both windows and the stream window are emptied, so the next file is read afresh. The read
// position itself is left for seek() to set.
void InputFile::close() {
    handle_.reset();
    for (Window& window : windows_) window.filled = false;
    stream_.start = 0;
    stream_.length = 0;
    stream_.ended = false;
}

std::optional<std::uint64_t> InputFile::length() const {
    if (!handle_) return std::nullopt;
    return platform::fileLength(handle_.get());
}

// A window serves a read at position_ when that position lies within [start, start + length] and
// either the whole request fits or the file ended inside the window, which makes a short delivery
// the true end. For example, with start 0 and length 32768, a read of 1000 bytes at 32000 needs
// 33000 and is served only when reachesEnd is set. A position equal to the end of an ending window
// delivers 0 bytes.
bool InputFile::covers(const Window& window, std::size_t wanted) const {
    if (!window.filled || position_ < window.start) return false;
    const std::uint64_t end = window.start + window.length;
    if (position_ > end) return false;
    return position_ + wanted <= end || window.reachesEnd;
}

ReadResult InputFile::read(std::span<std::uint8_t> into) {
    if (!handle_) return {true, 0};
    return positionable_ ? readPositioned(into) : readInOrder(into);
}

// Window 0 is tried first, then window 1. On a miss, the window not used last is refilled, so
// reads that alternate between two distant places keep one window each. A refill reads a whole
// window's worth starting at position_.
ReadResult InputFile::readPositioned(std::span<std::uint8_t> into) {
    std::size_t index = 0;
    if (covers(windows_[0], into.size())) {
        index = 0;
    } else if (covers(windows_[1], into.size())) {
        index = 1;
    } else {
        index = 1 - lastUsed_;
        Window& window = windows_[index];
        const std::int64_t got = platform::readAt(handle_.get(), position_, window.bytes);
        if (got < 0) {
            // The failed read may have overwritten part of the window, so the window is marked
            // empty to keep stale bytes from being served.
            window.filled = false;
            return {true, 0};
        }
        window.start = position_;
        window.length = static_cast<std::size_t>(got);
        // A read shorter than the window means the file ended inside it.
        window.reachesEnd = window.length < window.bytes.size();
        window.filled = true;
    }
    lastUsed_ = index;
    const Window& window = windows_[index];
    // skip never exceeds the window's length, because covers() checked it, or the window was just
    // filled at position_, making skip 0.
    const auto skip = static_cast<std::size_t>(position_ - window.start);
    const std::size_t delivered = std::min(into.size(), window.length - skip);
    std::memcpy(into.data(), window.bytes.data() + skip, delivered);
    position_ += delivered;
    return {false, delivered};
}

// Keeps what lies at and above `keepFrom` (never below what the window holds), reading and
// dropping whatever lies between the window's end and `keepFrom`, then fills the window up.
bool InputFile::slideStreamTo(std::uint64_t keepFrom) {
    StreamWindow& window = stream_;
    const std::uint64_t end = window.start + window.length;
    // When keepFrom lies inside the held bytes, they are shifted down so that keepFrom sits at
    // index 0. For example, with start 0, length 65536 and keepFrom 40000, the last 25536 bytes
    // move to the front.
    if (keepFrom < end) {
        const auto dropped = static_cast<std::size_t>(keepFrom - window.start);
        std::memmove(window.bytes.data(), window.bytes.data() + dropped, window.length - dropped);
        window.length -= dropped;
    } else {
        // When keepFrom lies past the held bytes, the gap is read and discarded in pieces no
        // larger than the window; a short read marks the input as ended.
        std::uint64_t skip = keepFrom - end;
        window.length = 0;
        while (skip > 0 && !window.ended) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(skip, window.bytes.size()));
            const std::int64_t got = platform::readNext(handle_.get(), std::span(window.bytes).first(want));
            if (got < 0) return false;
            skip -= static_cast<std::uint64_t>(got);
            window.ended = static_cast<std::size_t>(got) < want;
        }
        keepFrom -= skip;  // where the input ended, if it ended first
    }
    window.start = keepFrom;
    if (window.ended) return true;
    // The free part of the window after the kept bytes is filled; a short fill marks the input as
    // ended.
    const std::int64_t got = platform::readNext(handle_.get(), std::span(window.bytes).subspan(window.length));
    if (got < 0) return false;
    window.length += static_cast<std::size_t>(got);
    window.ended = window.length < window.bytes.size();
    return true;
}

ReadResult InputFile::readInOrder(std::span<std::uint8_t> into) {
    StreamWindow& window = stream_;
    if (position_ < window.start) return {true, 0};  // already dropped
    // The window slides only when the request runs past the held bytes and more input may still
    // come. It keeps kStreamKept bytes below the wanted end. For example, a 512-byte read at
    // 100000 wants up to 100512, so keepFrom is 67744. Taking the maximum with window.start keeps
    // the window from moving backwards.
    if (position_ + into.size() > window.start + window.length && !window.ended) {
        const std::uint64_t wantedEnd = position_ + into.size();
        const std::uint64_t keepFrom = wantedEnd > kStreamKept ? wantedEnd - kStreamKept : 0;
        if (!slideStreamTo(std::max(keepFrom, window.start))) return {true, 0};
    }
    const std::uint64_t end = window.start + window.length;
    // A position at or past the end of an input that has ended is the end of the file, not a
    // failure.
    if (position_ >= end) return {false, 0};
    const auto skip = static_cast<std::size_t>(position_ - window.start);
    const std::size_t delivered = std::min<std::size_t>(into.size(), window.length - skip);
    std::memcpy(into.data(), window.bytes.data() + skip, delivered);
    position_ += delivered;
    return {false, delivered};
}

OutputFile::~OutputFile() {
    if (target_) abandon();  // early paths have already reported their failure
}

// Each new target starts with an empty buffer and no recorded failure. The call returns false when
// the platform refuses the target.
bool OutputFile::create(const char* path, const InputFile& source) {
    target_ = platform::openTarget(path, source.handle());
    buffered_ = 0;
    notWrittenBack_ = 0;
    failed_ = false;
    return target_.has_value();
}

bool OutputFile::flush() {
    // After a failure, later flushes drop the buffered bytes without trying again and keep
    // returning false.
    if (buffered_ == 0) return !failed_;
    if (!failed_ && !platform::writeAll(target_->image.get(), std::span(buffer_).first(buffered_))) failed_ = true;
    // A replacement that may be renamed into place is flushed to the disk first: the disk starts
    // on it while the conversion runs, rather than all at the end.
    notWrittenBack_ += buffered_;
    // Write-back starts once every kWriteBackStep bytes have been flushed: 512 KiB, which is eight
    // full 64 KiB buffers.
    if (target_->replaced && target_->besideTarget && notWrittenBack_ >= kWriteBackStep) {
        platform::startWriteBack(target_->image.get());
        notWrittenBack_ = 0;
    }
    buffered_ = 0;
    return !failed_;
}

// Bytes are copied into the 64 KiB buffer, which is flushed only when it is full and more bytes
// still wait. A write failure therefore surfaces at the call that triggers the flush, and bytes
// left in the buffer wait for the next write or for close().
bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (!target_ || failed_) return false;
    while (!bytes.empty()) {
        if (buffered_ == buffer_.size() && !flush()) return false;
        const std::size_t take = std::min(bytes.size(), buffer_.size() - buffered_);
        std::memcpy(buffer_.data() + buffered_, bytes.data(), take);
        buffered_ += take;
        bytes = bytes.subspan(take);
    }
    return true;
}

// The target is committed only when every byte reached the file; otherwise it is abandoned. In
// both cases the target is reset, so the destructor has nothing left to do.
bool OutputFile::close() {
    if (!target_) return false;
    bool done = flush();
    if (done) {
        done = platform::commitTarget(*target_).outcome == platform::Committed::Done;
    } else {
        platform::abandonTarget(*target_);
    }
    target_.reset();
    return done;
}

void OutputFile::abandon() {
    if (!target_) return;
    // A new target keeps every byte written before the failure; a replacement is thrown away.
    if (!target_->replaced) (void)flush();
    // For a replacement, the unflushed bytes are simply dropped.
    buffered_ = 0;
    platform::abandonTarget(*target_);
    target_.reset();
}

}  // namespace io

