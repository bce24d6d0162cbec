// The reason of a refused image, from the end of the walk and what it showed before.
#include "refusal.hpp"

#include "dsk/limits.hpp"

namespace sekpeel {

// The Disk-Info block is recorded only when it lies whole in the image, so an unset disk later
// means the file ended before 256 bytes. Returning true lets the walk go on.
bool WalkNotes::diskInfo(const dsk::Block&, const dsk::DecodedDiskInfo& decoded, bool inImage) {
    if (inImage) disk = decoded;
    return true;
}

// Each visit overwrites the last, so after a fault lastBlock is the block the walk stopped on, or
// an earlier one; refusalOf checks which.
bool WalkNotes::trackBlock(const dsk::TrackBlockVisit& visit) {
    lastBlock = visit;
    return true;
}

namespace {

// Order matters. A missing Disk-Info comes first. Too many track blocks is claimed only when the
// header is a recognised format. Then a standard magic gives StandardImage, and anything else is
// NotDskImage.
RefusalKind headerRefusal(const WalkNotes& notes) {
    if (!notes.disk) return RefusalKind::DiskInfoCut;
    if (!dsk::tablePlacesEveryTrackBlock(*notes.disk) && dsk::imageFormatOf(*notes.disk)) {
        return RefusalKind::TooManyTrackBlocks;
    }
    if (notes.disk->standardMagicMatches) return RefusalKind::StandardImage;
    return RefusalKind::NotDskImage;
}

RefusalKind trackRefusal(dsk::TrackVerdict verdict, dsk::ImageFormat format) {
    switch (verdict) {
    case dsk::TrackVerdict::BadMagic: return RefusalKind::NoTrackInfo;
    case dsk::TrackVerdict::TooManySectors: return RefusalKind::TooManySectors;
    case dsk::TrackVerdict::Misfit:
        return format == dsk::ImageFormat::Standard ? RefusalKind::SectorsOverrun : RefusalKind::SectorsMisfit;
    case dsk::TrackVerdict::ListDoesNotFit: return RefusalKind::ListDoesNotFit;
    case dsk::TrackVerdict::Readable: break;
    }
    return RefusalKind::None;
}

}  // namespace

Refusal refusalOf(const dsk::WalkResult& walk, const WalkNotes& notes) {
    Refusal refusal;
    switch (walk.end) {
    case dsk::WalkEnd::Finished:
    // Finished and Stopped carry no refusal. Stopped means a callback such as target creation or a
    // write refused, which the status reports on its own.
    case dsk::WalkEnd::Stopped: return refusal;
    case dsk::WalkEnd::ReadError: refusal.kind = RefusalKind::ReadError; return refusal;
    case dsk::WalkEnd::NotExtendedDsk:
        refusal.kind = headerRefusal(notes);
        // The count fills "%4" for TooManyTrackBlocks.
        if (notes.disk) refusal.count = dsk::trackBlockCount(*notes.disk);
        return refusal;
    case dsk::WalkEnd::ImageEnded:
    case dsk::WalkEnd::TrackFault: break;
    }
    // When the walk ended on a block other than the last one visited, there is no track to name.
    // An ended image then counts as a cut Disk-Info block, and a track fault gets no reason.
    if (!walk.block || !notes.lastBlock || !notes.disk || notes.lastBlock->p != *walk.block) {
        refusal.kind = walk.end == dsk::WalkEnd::ImageEnded ? RefusalKind::DiskInfoCut : RefusalKind::None;
        return refusal;
    }
    const dsk::TrackBlockVisit& block = *notes.lastBlock;
    const dsk::TrackAndSide place = dsk::trackAndSideOf(block.p, notes.disk->sides);
    refusal.track = place.track;
    refusal.side = place.side;
    refusal.offset = block.room.offset;
    refusal.blockLength = block.room.length;
    refusal.count = block.track.fields.sectorCount;
    if (walk.end == dsk::WalkEnd::ImageEnded) {
        // Tells apart a file ending inside the Track-Info block from one ending inside the sectors
        // that follow it.
        refusal.kind = block.trackInfoInImage ? RefusalKind::SectorsCut : RefusalKind::TrackInfoCut;
        return refusal;
    }
    // A count above the limit names more sectors than the Track-Info block holds, so bytesUsed is
    // left at its default rather than computed.
    if (refusal.count <= dsk::kMaxSectorsPerTrack) {
        refusal.bytesUsed = dsk::trackBlockBytesUsed(block.track.fields, block.room.format);
    }
    refusal.kind = trackRefusal(walk.verdict, block.room.format);
    return refusal;
}

}  // namespace sekpeel
