// The sectors of a disk image as the file system asks for them: a DSK image's where the walk
// found them (each track block's sectors, by number), a RAW image's where its geometry puts them.
#pragma once

#include "disk_parameters.hpp"
#include "sector_source.hpp"

#include "dsk/image_walk.hpp"

#include <vector>

namespace cpm {

// Learns where each sector lies as a walk with no sector order list visits the track blocks;
// then reads them from the same image. Fixed memory: one place per sector entry the walk can meet.
class DskSectors final : public SectorSource, public dsk::TrackVisitor {
public:
    explicit DskSectors(dsk::ImageBytes& image);
    bool diskInfo(const dsk::Block&, const dsk::DecodedDiskInfo& disk, bool inImage) override;
    bool trackBlock(const dsk::TrackBlockVisit& visit) override;
    SectorRead read(int track, int side, std::uint8_t sectorId, std::span<std::uint8_t> into) override;

private:
    struct Place {
        std::uint64_t offset = 0;  // in the image
        std::uint32_t size = 0;    // bytes of data stored
        std::uint8_t sectorId = 0;
        bool dataError = false;    // the controller could not read it without error
    };
    dsk::ImageBytes& image_;
    int sides_ = 1;
    std::vector<Place> places_;              // kMaxSectorsPerTrack per track block
    std::vector<std::uint8_t> placeCounts_;  // per track block
};

// The sectors of a RAW image of that geometry, side 0 and 1 of each track one after the other,
// each track's sectors in numeric order.
class RawSectors final : public SectorSource {
public:
    RawSectors(dsk::ImageBytes& image, const DiskParameters& disk) : image_(image), disk_(disk) {}
    SectorRead read(int track, int side, std::uint8_t sectorId, std::span<std::uint8_t> into) override;

private:
    dsk::ImageBytes& image_;
    DiskParameters disk_;
};

}  // namespace cpm
