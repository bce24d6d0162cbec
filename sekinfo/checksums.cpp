// Checksums through libgcrypt: CRC32 and SHA-1 on one handle, fed once.
#include "checksums.hpp"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace sekinfo {
namespace {

// The header keeps the handle as void*, so gcrypt.h stays out of it; this turns it back into the
// library's type.
gcry_md_hd_t handleOf(void* handle) { return static_cast<gcry_md_hd_t>(handle); }

// The library must be told once that no secure memory is wanted before its first use.
bool libraryStarted() {
    // A function-local static runs its initializer once, on the first call. If the version check
    // fails, every later call returns false and no FileDigest opens a handle.
    static const bool started = [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return started;
}

// Gives an all-zero value when there is no handle or the library returns no digest. The size must
// be the algorithm's digest length: 4 for CRC32 and 20 for SHA-1.
template <std::size_t size>
std::array<std::uint8_t, size> readOut(void* handle, int algorithm) {
    std::array<std::uint8_t, size> value{};
    if (handle == nullptr) return value;
    const unsigned char* bytes = gcry_md_read(handleOf(handle), algorithm);
    if (bytes != nullptr) std::memcpy(value.data(), bytes, size);
    return value;
}

}  // namespace

// Opens a SHA-1 handle, then enables CRC32 on the same handle, so each add() feeds both sums. If
// either step fails, handle_ stays null and works() reports false.
FileDigest::FileDigest() {
    if (!libraryStarted()) return;
    gcry_md_hd_t handle = nullptr;
    if (gcry_md_open(&handle, GCRY_MD_SHA1, 0) != 0) return;
    if (gcry_md_enable(handle, GCRY_MD_CRC32) != 0) {
        gcry_md_close(handle);
        return;
    }
    handle_ = handle;
}

FileDigest::~FileDigest() {
    if (handle_ != nullptr) gcry_md_close(handleOf(handle_));
}

void FileDigest::add(std::span<const std::uint8_t> bytes) {
    if (handle_ != nullptr && !bytes.empty()) gcry_md_write(handleOf(handle_), bytes.data(), bytes.size());
}

// gcry_md_read finalizes the digest, so both sums are read only after the last add().
Crc32 FileDigest::crc32() const { return readOut<4>(handle_, GCRY_MD_CRC32); }
Sha1 FileDigest::sha1() const { return readOut<20>(handle_, GCRY_MD_SHA1); }

// Resets the per-track buffer and records each place's sector number, in RAW order, for sectorsEnd
// to sort by.
bool DataDigestVisitor::trackBlock(const dsk::TrackBlockVisit& visit) {
    placed_ = 0;
    used_ = 0;
    for (std::size_t place = 0; place < visit.reading.count; ++place) {
        numbers_[place] = visit.track.fields.sectors[visit.reading.entries[place]].sector;
    }
    return true;
}

bool DataDigestVisitor::sector(std::size_t, const dsk::SectorSpan& span, std::span<const std::uint8_t> bytes) {
    // A sector past the place array, or one that would overflow the track buffer, is left out of
    // the hash.
    if (placed_ >= numbers_.size() || used_ + bytes.size() > track_.size()) return true;
    std::copy(bytes.begin(), bytes.end(), track_.begin() + used_);
    starts_[placed_] = used_;
    sizes_[placed_] = span.size;
    used_ += static_cast<std::uint32_t>(bytes.size());
    ++placed_;
    return true;
}

bool DataDigestVisitor::sectorsEnd(std::size_t, bool) {
    // Sorts the places by sector number, keeping stored order for ties. For example, sectors
    // stored as C1, C6, C2 give the order of places 0, 2, 1, and each place's bytes are then
    // hashed from its start in track_.
    std::array<std::size_t, dsk::kMaxSectorsPerTrack> order{};
    std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(placed_), std::size_t{0});
    std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(placed_),
                     [&](std::size_t a, std::size_t b) { return numbers_[a] < numbers_[b]; });
    for (std::size_t k = 0; k < placed_; ++k) {
        digest_.add(std::span(track_).subspan(starts_[order[k]], sizes_[order[k]]));
    }
    placed_ = 0;
    used_ = 0;
    return true;
}

}  // namespace sekinfo
