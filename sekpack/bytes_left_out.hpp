// What of a RAW image lies past the disk that sekpack's settings describe.
#pragma once

#include "settings.hpp"

#include <cstdint>
#include <optional>

namespace sekpack {

struct BytesLeftOut {
    std::uint64_t bytes = 0;
    // The -t whose disk holds the whole RAW image exactly, where one can.
    std::optional<std::int32_t> tracksTakingAll;
};

// The bytes of a RAW image of `rawLength` past the last track of the checked settings' disk,
// which no sector of the image takes; none where the RAW image ends there or sooner, or where its
// length is not known.
[[nodiscard]] std::optional<BytesLeftOut> bytesLeftOut(const SekpackSettings& settings,
                                                       std::optional<std::uint64_t> rawLength);

}  // namespace sekpack
