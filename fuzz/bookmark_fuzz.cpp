// The bookmark file can hold anything a user or another program left in it:
// reading it must look at its first seven bytes only, and whatever the
// program saves must read back as the same page and counter parity.

#include "bookmark/bookmark_file.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool Same(const pavo::BookmarkFields& a, const pavo::BookmarkFields& b)
{
    return a.PageNo == b.PageNo && a.SwapCount == b.SwapCount;
}

bool IsOdd(std::int64_t n)
{
    return n % 2 != 0;
}

// strtol reads a field the same way while it has at most nine digits.
void CheckFieldAgainstStrtol(std::string_view field)
{
    const std::string text(field.substr(0, 9)); // stops at a NUL, as the field does
    const long expected = std::strtol(text.c_str(), nullptr, 10);
    PAVO_FUZZ_CHECK(pavo::ParseBookmarkField(field.substr(0, 9)) == expected);
}

void CheckRoundTrip(std::int32_t page, std::int32_t counter)
{
    const auto content = pavo::FormatBookmark(page, counter);
    if (page < 0 || page > 9999) {
        PAVO_FUZZ_CHECK(!content);
        return;
    }
    PAVO_FUZZ_CHECK(content && content->size() == 7);
    for (char c : *content) {
        PAVO_FUZZ_CHECK(c >= '0' && c <= '9');
    }
    const pavo::BookmarkFields read = pavo::ParseBookmark(*content);
    PAVO_FUZZ_CHECK(read.PageNo == page);
    PAVO_FUZZ_CHECK(read.SwapCount >= 0 && read.SwapCount <= 999);
    PAVO_FUZZ_CHECK(IsOdd(read.SwapCount) == IsOdd(counter));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const pavo::BookmarkFields read = pavo::ParseBookmark(content);

    // Each field on its own bytes: 0-3 and 4-6.
    PAVO_FUZZ_CHECK(read.PageNo == pavo::ParseBookmarkField(content.substr(0, 4)));
    PAVO_FUZZ_CHECK(read.SwapCount == (size > 4 ? pavo::ParseBookmarkField(content.substr(4, 3)) : 0));
    PAVO_FUZZ_CHECK(read.PageNo >= -9999 && read.PageNo <= 9999);
    PAVO_FUZZ_CHECK(read.SwapCount >= -999 && read.SwapCount <= 999);

    // Bytes after the seventh change nothing; neither does filling a short
    // file up to seven bytes with a byte that is no digit, sign or blank.
    std::string seven(content.substr(0, 7));
    PAVO_FUZZ_CHECK(Same(read, pavo::ParseBookmark(seven)));
    seven.resize(7, 'x');
    PAVO_FUZZ_CHECK(Same(read, pavo::ParseBookmark(seven)));
    PAVO_FUZZ_CHECK(Same(read, pavo::ParseBookmark(seven + std::string(content))));
    PAVO_FUZZ_CHECK(Same(read, pavo::ParseBookmark(seven + "12345\r\n")));

    // A field of any length never overflows; a short one reads as strtol does.
    const std::int32_t whole = pavo::ParseBookmarkField(content);
    PAVO_FUZZ_CHECK(whole >= -999999999 && whole <= 999999999);
    CheckFieldAgainstStrtol(content);
    if (size > 4) {
        CheckFieldAgainstStrtol(content.substr(4));
    }

    // What the program writes, it reads back.
    std::int32_t page = 0;
    std::int32_t counter = 0;
    std::memcpy(&page, data, std::min<std::size_t>(size, 4));
    if (size > 4) {
        std::memcpy(&counter, data + 4, std::min<std::size_t>(size - 4, 4));
    }
    CheckRoundTrip(page, counter);
    CheckRoundTrip(static_cast<std::int32_t>(static_cast<std::uint32_t>(page) % 10000), counter);
    return 0;
}
