#pragma once

#include <string>
#include <vector>

namespace pavo::testing {

// A page of a scenario: picture, three text lines, cue, colour code.
struct PageLines {
    std::string picture;
    std::string text1 = "1";
    std::string text2 = "2";
    std::string text3 = "3";
    std::string cue = "on";
    std::string colour = "-";
};

// The scenario file's bytes: the pages, then the end marker (unless empty),
// with CR LF line ends.
inline std::string ScenarioText(const std::vector<PageLines>& pages, const std::string& end = "end")
{
    std::string text;
    for (const PageLines& page : pages) {
        for (const std::string* line :
            { &page.picture, &page.text1, &page.text2, &page.text3, &page.cue, &page.colour }) {
            text += *line + "\r\n";
        }
    }
    if (!end.empty()) {
        text += end + "\r\n";
    }
    return text;
}

} // namespace pavo::testing
