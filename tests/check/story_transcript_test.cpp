#include "check/story_transcript.h"
#include "support/checked_story.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace pavo {
namespace {

using ::testing::HasSubstr;
using testing::Story;

// Remembers the pictures it is given; their URI names their size.
class RecordingEmbedding final : public PictureEmbedding {
public:
    std::string DataUri(const Bitmap& shown) override
    {
        sizes.push_back(std::to_string(shown.width) + "x" + std::to_string(shown.height));
        return "data:image/x-test;base64," + sizes.back();
    }
    std::vector<std::string> sizes;
};

std::string Written(Story& story, PictureEmbedding* pictures)
{
    story.Check(); // writes the scenario
    std::ostringstream out;
    std::string why;
    EXPECT_TRUE(WriteTranscript(story.folder.path, pictures, out, why)) << why;
    return out.str();
}

TEST(StoryTranscript, TheTextOfEveryPageUnderItsNumber)
{
    Story story;
    story.pages[1].text3 = "33"; // the digit placeholder shows "3"
    EXPECT_EQ(Written(story, nullptr), "Page 1\nfirst\n\nPage 2\nsecond\n3\n\nPage 3\nthird\n\n");
}

// Each page's picture as the pane shows it (its top-left 640 x 480), a page
// that shows the same picture again without decoding it again, and the
// music's notes as the channel takes the cues.
TEST(StoryTranscript, EachPageWithItsPictureAsShownItsTextAndItsCue)
{
    Story story;
    story.Picture("a.jpg", 800, 600);
    story.Picture("b.jpg", 320, 240);
    story.pages[2].picture = "b.jpg";
    story.pages[2].cue = "off";
    story.pages[0].text1 = "Tom & <Jerry>";
    RecordingEmbedding pictures;
    const std::string html = Written(story, &pictures);
    EXPECT_THAT(pictures.sizes, ::testing::ElementsAre("640x480", "320x240"));
    EXPECT_THAT(html, ::testing::StartsWith("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">"));
    EXPECT_THAT(html,
        HasSubstr("<section id=\"page-1\">\n<h2>Page 1</h2>\n<img src=\"data:image/x-test;base64,640x480\" "
                  "width=\"640\" height=\"480\" alt=\"Tom  &lt;Jerry&gt;\" title=\"data\\a.jpg\">\n"
                  "<p class=\"text\">Tom  &lt;Jerry&gt;</p>\n"
                  "<p class=\"note\">Sound: data\\music.wav starts, and repeats</p>\n</section>"));
    EXPECT_THAT(html, HasSubstr("<p class=\"note\">Sound: on, the music goes on</p>"));
    EXPECT_THAT(html,
        HasSubstr(
            "<img src=\"data:image/x-test;base64,320x240\" width=\"320\" height=\"240\" alt=\"third\""));
    EXPECT_THAT(html, HasSubstr("Sound: off, not applied on the last page"));
    EXPECT_THAT(html, ::testing::EndsWith("</section>\n</body>\n</html>\n"));
}

TEST(StoryTranscript, APictureThatCannotBeShownIsSaidSo)
{
    Story story;
    story.pages[1].picture = "gone.jpg";
    RecordingEmbedding pictures;
    const std::string html = Written(story, &pictures);
    EXPECT_THAT(
        html, HasSubstr("<h2>Page 2</h2>\n<p class=\"note\">Picture data\\gone.jpg cannot be shown: "));
    EXPECT_THAT(pictures.sizes, ::testing::ElementsAre("640x480", "640x480"));
}

TEST(StoryTranscript, WithoutAScenarioNothingIsWritten)
{
    testing::StoryFolder folder;
    std::ostringstream out;
    std::string why;
    EXPECT_FALSE(WriteTranscript(folder.path, nullptr, out, why));
    EXPECT_THAT(why, ::testing::StartsWith("no scenario: data\\data.txt"));
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace pavo
