// Reading the file described: at positions, or front to back once.
#include "image_source.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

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
        digest_.add(std::span(held_).subspan(from));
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
    // reads an image in the order its bytes lie. The file keeps the bytes just below its last
    // read, so a block's own bytes can be read again; it fails a read of bytes it has dropped.
    const std::uint64_t from = offset + done;
    if (!streamTo(from)) return {true, done};
    file_.seek(from);
    const io::ReadResult read = file_.read(into.subspan(done));
    if (read.failed) return {true, done};
    digestNew(from, into.subspan(done, read.delivered));
    return {false, done + read.delivered};
}

void ImageSource::digestNew(std::uint64_t from, std::span<const std::uint8_t> bytes) {
    const std::uint64_t end = from + bytes.size();
    if (end <= streamed_) return;
    digest_.add(bytes.subspan(static_cast<std::size_t>(streamed_ - from)));
    streamed_ = end;
}

bool ImageSource::streamTo(std::uint64_t end) {
    std::array<std::uint8_t, kChunk> chunk{};
    while (!ended_ && streamed_ < end) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - streamed_));
        const std::uint64_t from = streamed_;
        file_.seek(from);
        const io::ReadResult read = file_.read(std::span(chunk).first(wanted));
        if (read.failed) return false;
        digestNew(from, std::span(chunk).first(read.delivered));
        ended_ = read.delivered < wanted;
    }
    return true;
}

ImageSource::StreamEnd ImageSource::readToEnd() {
    if (!stream_) return digestFile() ? StreamEnd::Ended : StreamEnd::ReadError;
    if (!holdUpTo(kHeldBytes)) return StreamEnd::ReadError;
    while (!ended_) {
        if (streamed_ > kLongestImage) return StreamEnd::TooLong;
        if (!streamTo(streamed_ + kChunk)) return StreamEnd::ReadError;
    }
    return streamed_ > kLongestImage ? StreamEnd::TooLong : StreamEnd::Ended;
}

bool ImageSource::digestFile() {
    // A device without a length may have no end: it gets no checksum.
    const std::optional<std::uint64_t> end = file_.length();
    if (!end) return true;
    std::array<std::uint8_t, kChunk> chunk{};
    for (std::uint64_t at = 0; at < *end; at += chunk.size()) {
        file_.seek(at);
        const io::ReadResult read = file_.read(chunk);
        if (read.failed) return false;
        digest_.add(std::span(chunk).first(read.delivered));
        if (read.delivered < chunk.size()) break;
    }
    return true;
}

std::optional<std::uint64_t> ImageSource::length() const {
    if (stream_) return ended_ ? std::optional<std::uint64_t>(streamed_) : std::nullopt;
    return file_.length();
}

}  // namespace sekinfo
