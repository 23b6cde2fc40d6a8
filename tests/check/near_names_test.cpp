#include "check/near_names.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pavo {
namespace {

struct NearCase {
    const char* name;
    std::vector<std::string> entries;
    std::string missing;
    std::optional<std::string> meant;
};

class NearNamesMeant : public ::testing::TestWithParam<NearCase> { };

TEST_P(NearNamesMeant, FindsTheClosestEntry)
{
    const NearCase& c = GetParam();
    EXPECT_EQ(NearNames(c.entries).Meant(c.missing), c.meant);
}

const std::string kLong(NearNames::kLongestEdited, 'a');

INSTANTIATE_TEST_SUITE_P(Table, NearNamesMeant,
    ::testing::Values(NearCase { "letter_left_out", { "haru.jpg", "tsuki.jpg" }, "tuki.jpg", "tsuki.jpg" },
        NearCase { "letter_added", { "tsuki.jpg" }, "tsukki.jpg", "tsuki.jpg" },
        NearCase { "letter_changed", { "tsuki.jpg" }, "tsuku.jpg", "tsuki.jpg" },
        NearCase { "neighbours_swapped", { "tsuki.jpg" }, "tsuik.jpg", "tsuki.jpg" },
        // One character left out in one place and added in another.
        NearCase { "two_edits", { "yuugata.jpg" }, "yugaata.jpg", "yuugata.jpg" },
        NearCase { "two_edits_short", { "abc.jpg" }, "bca.jpg", std::nullopt },
        NearCase { "three_edits", { "yuugata.jpg" }, "yugt.jpg", std::nullopt },
        NearCase { "short_names_one_edit", { "ab.jpg" }, "ax.jpg", "ab.jpg" },
        NearCase { "short_names_not_two", { "ab.jpg" }, "xy.jpg", std::nullopt },
        NearCase { "another_extension", { "music.wav", "tsuki.jpg" }, "music.mp3", "music.wav" },
        NearCase { "extension_in_capitals", { "TSUKI.JPG" }, "tsuki.jpeg", "TSUKI.JPG" },
        NearCase {
            "one_edit_before_another_extension", { "music.ogg", "musik.wav" }, "music.wav", "musik.wav" },
        NearCase {
            "another_extension_before_two_edits", { "mmusi.wav", "music.ogg" }, "music.wav", "music.ogg" },
        NearCase { "two_edits_before_nothing", { "mmusi.wav" }, "music.wav", "mmusi.wav" },
        NearCase { "ties_go_to_byte_order", { "tsuko.jpg", "tsuka.jpg" }, "tsuki.jpg", "tsuka.jpg" },
        NearCase { "nothing_near", { "haru.jpg", "natsu.jpg" }, "fuyu.wav", std::nullopt },
        NearCase { "empty_folder", {}, "tsuki.jpg", std::nullopt },
        // Long names are matched by extension only.
        NearCase { "long_name_one_edit", { kLong + "b.jpg" }, kLong + "c.jpg", std::nullopt },
        NearCase { "long_name_another_extension", { kLong + ".jpg" }, kLong + ".png", kLong + ".jpg" }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace pavo
