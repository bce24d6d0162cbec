// The files a fuzzing process hands to the programs live in one private folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace fuzzing {

using Bytes = std::vector<std::uint8_t>;

// Created on first use, on /dev/shm when the machine has it (no disk traffic per run), else under
// TMPDIR or /tmp; removed when the process exits normally.
[[nodiscard]] const std::filesystem::path& scratchFolder();

void writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
// The whole file; empty when it does not exist.
[[nodiscard]] Bytes readBytes(const std::filesystem::path& file);

}  // namespace fuzzing
