// The fuzzer's input, read front to back; past its end every byte reads as zero, so that any
// input, the empty one included, describes a complete case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzzing {

class InputBytes {
public:
    explicit InputBytes(std::span<const std::uint8_t> data) : data_(data) {}

    [[nodiscard]] std::uint8_t take() {
        if (data_.empty()) return 0;
        const std::uint8_t byte = data_.front();
        data_ = data_.subspan(1);
        return byte;
    }

    // Up to `count` bytes; fewer at the end of the input.
    [[nodiscard]] std::span<const std::uint8_t> take(std::size_t count) {
        const auto taken = data_.first(std::min(count, data_.size()));
        data_ = data_.subspan(taken.size());
        return taken;
    }

    [[nodiscard]] std::span<const std::uint8_t> rest() const { return data_; }

private:
    std::span<const std::uint8_t> data_;
};

}  // namespace fuzzing
