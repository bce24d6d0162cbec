// Extended DSK to RAW: the geometry comes from the image's own headers, and every sector is
// moved on its own through one fixed buffer.
#include "convert.hpp"

#include "walk_status.hpp"

#include "dsk/image_walk.hpp"
#include "io/file.hpp"

#include <span>

namespace sekpeel {
namespace {

class DskToRaw {
public:
    explicit DskToRaw(const SekpeelSettings& settings) : settings_(settings) {}

    ExitStatus run() {
        if (!source_.open(settings_.sourceFile)) return ExitStatus::CannotOpenSource;
        if (!target_.create(settings_.targetFile, source_)) return ExitStatus::CannotCreateTarget;
        ExitStatus status = convertTracks();
        // A failed conversion leaves an existing target as it was. A write failure that only
        // shows when the data reaches the disk, or a replacement that cannot take the old file's
        // place, is still a failure.
        if (!target_.finish(status == ExitStatus::Converted)) status = ExitStatus::WriteFailed;
        source_.close();
        return status;
    }

private:
    // The source as the walk reads it.
    class Source final : public dsk::ImageBytes {
    public:
        explicit Source(io::InputFile& file) : file_(file) {}
        Read readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
            file_.seek(offset);
            const io::ReadResult read = file_.read(into);
            return {read.failed, read.delivered};
        }

    private:
        io::InputFile& file_;
    };

    // Every sector goes to the target as it is read; the first one refused stops the walk.
    class Writer final : public dsk::TrackVisitor {
    public:
        explicit Writer(io::OutputFile& target) : target_(target) {}
        bool sector(std::size_t, const dsk::SectorSpan&, std::span<const std::uint8_t> bytes) override {
            return target_.write(bytes);
        }

    private:
        io::OutputFile& target_;
    };

    [[nodiscard]] ExitStatus convertTracks() {
        Source source(source_);
        Writer writer(target_);
        return statusOfWalk(dsk::walkImage(source, settings_.order, settings_.keepCount, writer));
    }

    const SekpeelSettings& settings_;
    io::InputFile source_;
    io::OutputFile target_;
};

}  // namespace

ExitStatus ConvertDskImage(const SekpeelSettings& settings) { return DskToRaw(settings).run(); }

}  // namespace sekpeel
