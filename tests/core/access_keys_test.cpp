/*
 * Checks which access key each caption of a menu gets and how that key is written into the
 * caption. AssignAccessKeys answers one key per caption, in their order, with '\0' for none.
 * CaptionWithAccessKey takes such a key and marks it with &.
 */
#include "core/access_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pavo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct MenuCase {
    const char* name;
    std::vector<std::string> captions;
    bool double_byte;
    std::vector<char> keys;
};

class AccessKeys : public ::testing::TestWithParam<MenuCase> { };

TEST_P(AccessKeys, AssignsAsTheToolkitDoes)
{
    EXPECT_THAT(
        AssignAccessKeys(GetParam().captions, GetParam().double_byte), ElementsAreArray(GetParam().keys));
}

INSTANTIATE_TEST_SUITE_P(Menus, AccessKeys,
    ::testing::Values(
        MenuCase { "menu_bar", { "実行", "ページ送り時間", "ページ移動", "しおり設定", "一時停止" }, true,
            { 'V', 'W', 'X', 'Y', 'Z' } },
        MenuCase { "run_menu", { "開始", "終了" }, true, { 'Y', 'Z' } },
        MenuCase { "intervals",
            { "１秒", "２秒", "３秒", "４秒", "５秒", "６秒", "７秒", "８秒", "９秒", "１０秒" }, true,
            { 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z' } },
        MenuCase { "page_menu", { "しおり", "文頭" }, true, { 'Y', 'Z' } },
        MenuCase { "bookmark_menu", { "設定" }, true, { 'Z' } },
        MenuCase { "single_byte_locale", { "実行", "終了" }, false, { '\0', '\0' } },
        // Letters of a caption's own come first; the rest get the last free keys.
        MenuCase { "own_letters", { "Zoom", "実行", "Open", "zap" }, true, { 'Z', 'Y', 'O', 'A' } },
        MenuCase { "own_digits_single_byte", { "1x", "1y", "ab" }, false, { '1', 'Y', 'A' } }),
    [](const auto& info) { return info.param.name; });

// Forty equal captions compete for the 36 digits and letters. The last caption gets Z, so '1'
// lands at index 40 - 36 = 4 and the first captions go without.
TEST(AccessKeys, ManyItemsRunOutOfKeys)
{
    const std::vector<std::string> captions(40, "項目");
    const std::vector<char> keys = AssignAccessKeys(captions, true);
    EXPECT_EQ(keys.front(), '\0');
    EXPECT_EQ(keys[4], '1');
    EXPECT_EQ(keys.back(), 'Z');
}

TEST(CaptionWithAccessKey, AppendsOrMarksTheKey)
{
    EXPECT_EQ(CaptionWithAccessKey("実行", 'V'), "実行(&V)");
    EXPECT_EQ(CaptionWithAccessKey("Open", 'O'), "&Open");
    // The key is upper case, yet it marks the caption's small a: the search ignores case.
    EXPECT_EQ(CaptionWithAccessKey("zap", 'A'), "z&ap");
    EXPECT_EQ(CaptionWithAccessKey("実行", '\0'), "実行");
    // Without a key, an & in the caption itself is doubled, or the toolkit would take it as a
    // mark.
    EXPECT_EQ(CaptionWithAccessKey("A&B", '\0'), "A&&B");
}

} // namespace
} // namespace pavo
