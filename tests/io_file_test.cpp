// The buffered file layer: positioned reads in any order, the end of a file, and write failures
// that only show when the data reaches the system.
#include "io/file.hpp"
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace testing_support;

Bytes patterned(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    return bytes;
}

// Reads at random places, near and far, must give the file's own bytes, whichever window holds them.
TEST(InputFile, PositionedReadsMatchTheFile) {
    TempFolder folder;
    const Bytes content = patterned(300 * 1024 + 17);
    writeFile(folder / "f", content);
    io::InputFile file;
    ASSERT_TRUE(file.open((folder / "f").c_str()));
    std::mt19937 random(7);
    std::array<std::uint8_t, 1024> buffer{};
    for (int i = 0; i < 5000; ++i) {
        const std::size_t size = std::size_t{128} << (random() % 4);
        const std::uint64_t at = random() % (content.size() + 2048);
        file.seek(at);
        const io::ReadResult read = file.read(std::span(buffer).first(size));
        ASSERT_FALSE(read.failed);
        const std::size_t expected = at >= content.size() ? 0 : std::min<std::size_t>(size, content.size() - at);
        ASSERT_EQ(read.delivered, expected) << "at " << at;
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(expected),
                               content.begin() + static_cast<std::ptrdiff_t>(at)));
    }
}

// A pipe is read front to back: forward over any gap, back within the kept window, and no further.
TEST(InputFile, PipeKeepsOnlyWhatLiesCloseBehind) {
    const Bytes content = patterned(200000);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t put = ::write(ends[1], content.data() + done, content.size() - done);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        ::close(ends[1]);
    });
    io::InputFile file;
    ASSERT_TRUE(file.open(("/proc/self/fd/" + std::to_string(ends[0])).c_str()));
    EXPECT_FALSE(file.canPosition());
    std::array<std::uint8_t, 1024> buffer{};
    auto readAt = [&](std::uint64_t at) {
        file.seek(at);
        const io::ReadResult read = file.read(buffer);
        if (!read.failed && read.delivered > 0) {
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.delivered),
                                   content.begin() + static_cast<std::ptrdiff_t>(at)));
        }
        return read;
    };
    EXPECT_EQ(readAt(0).delivered, 1024u);
    EXPECT_EQ(readAt(150000).delivered, 1024u);  // past a gap of far more than a window
    const std::uint64_t kept = 150000 + 1024 - io::InputFile::kStreamKept;
    EXPECT_EQ(readAt(kept).delivered, 1024u);
    EXPECT_TRUE(readAt(kept - 1).failed) << "bytes dropped behind the window";
    EXPECT_EQ(readAt(content.size() - 10).delivered, 10u);
    const io::ReadResult beyond = readAt(content.size() + 5000);
    EXPECT_FALSE(beyond.failed);
    EXPECT_EQ(beyond.delivered, 0u);
    file.close();
    ::close(ends[0]);
    writer.join();
}

TEST(InputFile, RefusesMissingFilesAndFolders) {
    TempFolder folder;
    io::InputFile file;
    EXPECT_FALSE(file.open((folder / "none").c_str()));
    EXPECT_FALSE(file.open(folder.path().c_str()));
}

TEST(OutputFile, WritesEverythingInOrder) {
    TempFolder folder;
    const Bytes content = patterned(200 * 1024 + 5);
    io::InputFile source;
    ASSERT_TRUE(source.open("/dev/null"));
    io::OutputFile file;
    ASSERT_TRUE(file.create((folder / "out").c_str(), source));
    for (std::size_t at = 0; at < content.size(); at += 1000) {
        const std::size_t size = std::min<std::size_t>(1000, content.size() - at);
        ASSERT_TRUE(file.write(std::span(content).subspan(at, size)));
    }
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readFile(folder / "out"), content);
}

// A full disk refuses the data only when the buffer is handed over, at the latest on close.
TEST(OutputFile, FullDeviceFailsAtTheLatestOnClose) {
    io::InputFile source;
    ASSERT_TRUE(source.open("/dev/null"));
    io::OutputFile small;
    ASSERT_TRUE(small.create("/dev/full", source));
    const Bytes bytes(100, 1);
    EXPECT_TRUE(small.write(bytes));  // still in the buffer
    EXPECT_FALSE(small.close());

    io::OutputFile large;
    ASSERT_TRUE(large.create("/dev/full", source));
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i) failed = !large.write(Bytes(1024, 2));
    EXPECT_TRUE(failed);  // reported by the write that reached the device
    EXPECT_FALSE(large.close());
}

TEST(OutputFile, RefusesTheSourceUnderAnyName) {
    TempFolder folder;
    writeFile(folder / "src", Bytes(5000, 9));
    std::filesystem::create_hard_link(folder / "src", folder / "hard");
    std::filesystem::create_symlink(folder / "src", folder / "soft");
    io::InputFile source;
    ASSERT_TRUE(source.open((folder / "src").c_str()));
    for (const char* name : {"src", "hard", "soft"}) {
        io::OutputFile target;
        EXPECT_FALSE(target.create((folder / name).c_str(), source)) << name;
    }
    EXPECT_EQ(readFile(folder / "src"), Bytes(5000, 9));
    io::OutputFile folderTarget;
    EXPECT_FALSE(folderTarget.create(folder.path().c_str(), source));
}

}  // namespace
