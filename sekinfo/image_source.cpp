// Reading the file described: at positions, or front to back once.
#include "image_source.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace sekinfo {
namespace {

// The file reads a stream through a window that keeps this much below the end of each read.
constexpr std::size_t kChunk = io::InputFile::kStreamKept;

}  // namespace

ImageSource::Opened ImageSource::open(const char* path) {
    const io::FileKind kind = io::kindOfFile(path);
    if (kind != io::FileKind::Regular && kind != io::FileKind::Device && kind != io::FileKind::Fifo) {
        return Opened::CannotOpen;
    }
    // A FIFO is read as its writer sends it, from the writer's start to its end, like any reader
    // of one; only files are looked at.
    if (!(kind == io::FileKind::Fifo ? file_.openFifo(path) : file_.openToLook(path))) return Opened::CannotOpen;
    stream_ = !file_.canPosition();
    return Opened::Yes;
}

bool ImageSource::holdUpTo(std::uint64_t end) {
    end = std::min<std::uint64_t>(end, kHeldBytes);
    while (!ended_ && held_.size() < end) {
        const std::size_t from = held_.size();
        held_.resize(std::min(from + kChunk, kHeldBytes));
        file_.seek(from);
        const io::ReadResult read = file_.read(std::span(held_).subspan(from));
        if (read.failed) {
            held_.resize(from);
            return false;
        }
        held_.resize(from + read.delivered);
        streamed_ = held_.size();
        ended_ = held_.size() < from + kChunk && held_.size() < kHeldBytes;
    }
    return true;
}

dsk::ImageBytes::Read ImageSource::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    if (!stream_) {
        file_.seek(offset);
        const io::ReadResult read = file_.read(into);
        return {read.failed, read.delivered};
    }
    if (!holdUpTo(offset + into.size())) return {true, 0};
    std::size_t done = 0;
    if (offset < held_.size()) {
        done = std::min<std::size_t>(into.size(), static_cast<std::size_t>(held_.size() - offset));
        std::memcpy(into.data(), held_.data() + offset, done);
    }
    if (done == into.size() || held_.size() < kHeldBytes) return {false, done};
    // Past what is held, the stream is read on front to back: a walk that visits every block
    // reads an image in the order its bytes lie.
    const std::uint64_t from = offset + done;
    if (from < streamed_) return {true, done};
    file_.seek(from);
    const io::ReadResult read = file_.read(into.subspan(done));
    if (read.failed) return {true, done};
    streamed_ = from + read.delivered;
    return {false, done + read.delivered};
}

ImageSource::StreamEnd ImageSource::readToEnd() {
    if (!stream_) return StreamEnd::Ended;
    if (!holdUpTo(kHeldBytes)) return StreamEnd::ReadError;
    std::array<std::uint8_t, kChunk> chunk{};
    while (!ended_) {
        if (streamed_ > kLongestImage) return StreamEnd::TooLong;
        file_.seek(streamed_);
        const io::ReadResult read = file_.read(chunk);
        if (read.failed) return StreamEnd::ReadError;
        streamed_ += read.delivered;
        ended_ = read.delivered < chunk.size();
    }
    return streamed_ > kLongestImage ? StreamEnd::TooLong : StreamEnd::Ended;
}

std::optional<std::uint64_t> ImageSource::length() const {
    if (stream_) return ended_ ? std::optional<std::uint64_t>(streamed_) : std::nullopt;
    return file_.length();
}

}  // namespace sekinfo
