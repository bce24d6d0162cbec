// DSK to RAW: the geometry comes from the image's own headers, and every sector is moved on its
// own through one fixed buffer.
#include "convert.hpp"

#include "walk_status.hpp"

#include "dsk/image_walk.hpp"
#include "io/file.hpp"

#include <span>

namespace sekpeel {
namespace {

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

class DskToRaw {
public:
    explicit DskToRaw(const SekpeelSettings& settings) : settings_(settings) {}

    Conversion run() {
        Conversion conversion;
        if (!source_.open(settings_.sourceFile)) {
            conversion.status = ExitStatus::CannotOpenSource;
            return conversion;
        }
        conversion = convertTracks();
        if (created_) {
            // A failed conversion leaves an existing target as it was. A write failure that only
            // shows when the data reaches the disk, or a replacement that cannot take the old
            // file's place, is still a failure.
            if (!target_.finish(conversion.status == ExitStatus::Converted)) conversion.status = ExitStatus::WriteFailed;
        }
        source_.close();
        return conversion;
    }

private:
    // Every sector goes to the target as it is read; the first one refused stops the walk. The
    // target is created once the walk knows the source for an image it reads, so that a source
    // that is none leaves no empty target behind.
    class Writer final : public WalkNotes {
    public:
        explicit Writer(DskToRaw& run) : run_(run) {}
        bool layout(const dsk::ImageLayout&) override {
            run_.created_ = run_.target_.create(run_.settings_.targetFile, run_.source_);
            return run_.created_;
        }
        bool sector(std::size_t, const dsk::SectorSpan&, std::span<const std::uint8_t> bytes) override {
            return run_.target_.write(bytes);
        }

    private:
        DskToRaw& run_;
    };

    [[nodiscard]] dsk::ImageKinds kinds() const {
        return settings_.standard ? dsk::ImageKinds::ExtendedAndStandard : dsk::ImageKinds::ExtendedOnly;
    }

    [[nodiscard]] Conversion convertTracks() {
        Source source(source_);
        Writer writer(*this);
        const dsk::WalkResult walk =
            dsk::walkImage(source, settings_.order, settings_.keepCount, writer, dsk::WalkMode::StopAtFault, kinds());
        Conversion conversion;
        // A walk stopped before any target exists was stopped by the target's creation.
        const bool createFailed = walk.end == dsk::WalkEnd::Stopped && !created_;
        conversion.status = createFailed ? ExitStatus::CannotCreateTarget : statusOfWalk(walk);
        conversion.refusal = refusalOf(walk, writer);
        if (conversion.refusal.kind == RefusalKind::StandardImage && source_.canPosition()) {
            conversion.asStandard = readAsStandard(source);
            if (conversion.asStandard->kind != RefusalKind::None) conversion.refusal.kind = RefusalKind::StandardUnreadable;
        }
        return conversion;
    }

    // What --standard would meet: a walk that writes nothing.
    [[nodiscard]] Refusal readAsStandard(Source& source) const {
        WalkNotes notes;
        const dsk::WalkResult walk = dsk::walkImage(source, settings_.order, settings_.keepCount, notes,
                                                    dsk::WalkMode::StopAtFault, dsk::ImageKinds::ExtendedAndStandard);
        return refusalOf(walk, notes);
    }

    const SekpeelSettings& settings_;
    io::InputFile source_;
    io::OutputFile target_;
    bool created_ = false;
};

}  // namespace

Conversion convertDskImage(const SekpeelSettings& settings) { return DskToRaw(settings).run(); }

}  // namespace sekpeel
