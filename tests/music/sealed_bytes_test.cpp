/*
 * Seals byte vectors, then reaches them two ways: through the object and by opening its name as a
 * file. The cases read the name repeatedly, try to write through it, use it after the object is
 * gone, and seal nothing. An empty name leaves no file to open, so the cases that need one assert
 * on it first.
 */
#include "music/sealed_bytes.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace pavo {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return { text.begin(), text.end() };
}

std::string ReadByName(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(SealedBytes, ReadByTheirNameAsTheyWereGiven)
{
    const std::string song = "MThd" + std::string(100000, '\x5a') + "end";
    const auto sealed = SealedBytes::Seal(Bytes(song));
    ASSERT_FALSE(sealed->name().empty()) << "no memory file on this system";
    EXPECT_EQ(std::string(sealed->bytes().begin(), sealed->bytes().end()), song);
    EXPECT_EQ(ReadByName(sealed->name()), song);
    EXPECT_EQ(ReadByName(sealed->name()), song); // as often as the player repeats
}

TEST(SealedBytes, NobodyChangesThemThroughTheirName)
{
    const auto sealed = SealedBytes::Seal(Bytes("MThd"));
    ASSERT_FALSE(sealed->name().empty());
    // Opening for writing is expected to succeed; the refusal comes later, from write and
    // ftruncate.
    const int fd = open(sealed->name().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // A successful call may leave an old errno in place, so clearing it ties EPERM to this write.
    errno = 0;
    EXPECT_EQ(write(fd, "X", 1), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_NE(ftruncate(fd, 0), 0);
    close(fd);
    EXPECT_EQ(ReadByName(sealed->name()), "MThd");
}

TEST(SealedBytes, TheNameGoesWithThem)
{
    std::string name;
    {
        const auto sealed = SealedBytes::Seal(Bytes("MThd"));
        name = sealed->name();
        ASSERT_FALSE(name.empty());
    }
    // The descriptor is closed: the name opens nothing of theirs any more.
    EXPECT_NE(ReadByName(name), "MThd");
}

TEST(SealedBytes, NothingToSealIsKeptWithoutAName)
{
    const auto sealed = SealedBytes::Seal({});
    EXPECT_TRUE(sealed->bytes().empty());
    EXPECT_TRUE(sealed->name().empty());
}

} // namespace
} // namespace pavo
