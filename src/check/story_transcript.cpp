#include "check/story_transcript.h"

#include "check/story_walk.h"
#include "core/data_path.h"
#include "core/page_layout.h"
#include "core/program_errors.h"
#include "core/sound_cues.h"
#include "core/story_files.h"
#include "picture/scenario_picture_decoder.h"
#include "scenario/scenario_encoding.h"
#include "scenario/scenario_lines.h"
#include "scenario/scenario_pages.h"

#include <array>
#include <optional>
#include <utility>

namespace pavo {
namespace {

namespace fs = std::filesystem;

// A text line as its label shows it: a single '&' marks the next character
// (underlined, not shown itself), "&&" shows '&'.
std::string Shown(const std::string& label_text)
{
    std::string shown;
    for (std::size_t i = 0; i < label_text.size(); ++i) {
        if (label_text[i] == '&' && i + 1 < label_text.size()) {
            ++i;
        }
        shown += label_text[i];
    }
    return shown;
}

std::string Html(std::string_view text)
{
    std::string out;
    for (const char c : ValidUtf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

class Transcript final : public StoryWalkVisitor {
public:
    Transcript(const ScenarioLines& lines, fs::path root, PictureEmbedding* pictures, std::ostream& out)
        : lines_(lines)
        , root_(std::move(root))
        , pictures_(pictures)
        , out_(out)
    {
    }

    void Begin()
    {
        if (pictures_ == nullptr) {
            return;
        }
        std::error_code error;
        const std::string title = fs::absolute(root_, error).lexically_normal().filename().string();
        out_ << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << Html(title)
             << "</title>\n<style>\nbody { font-family: sans-serif; max-width: 44em; margin: 1em auto; }\n"
                "section { margin: 2em 0; }\nimg { display: block; max-width: 100%; height: auto; "
                "background: black; }\n.text { font-size: 1.2em; }\n.note { color: #555; }\n</style>\n"
                "</head>\n<body>\n<h1>"
             << Html(title) << "</h1>\n";
    }

    void End()
    {
        if (pictures_ != nullptr) {
            out_ << "</body>\n</html>\n";
        }
    }

    void Picture(std::int64_t, const std::string&) override { }

    void Cue(std::int64_t, std::string_view cue, const std::optional<fs::path>& opened) override
    {
        const std::string name = ShownDataName(cue, lines_.encoding());
        if (opened) {
            cue_ = "Sound: " + name + " starts, and repeats";
        } else if (cue == kStopMusicCue) {
            cue_ = "Sound: off, the music stops";
        } else {
            cue_ = "Sound: on, the music goes on";
        }
    }

    void Text(std::int64_t, int label, const std::string& shown, Rgb) override
    {
        texts_[static_cast<std::size_t>(label - 1)] = Shown(shown);
    }

    void PageShown(std::int32_t page) override
    {
        if (pictures_ == nullptr) {
            WriteText(page);
        } else {
            WriteHtml(page);
        }
        texts_ = {};
        cue_.clear();
    }

private:
    void WriteText(std::int32_t page)
    {
        out_ << "Page " << page << "\n";
        for (const std::string& text : texts_) {
            if (!text.empty()) {
                out_ << ValidUtf8(text) << "\n";
            }
        }
        out_ << "\n";
    }

    void WriteHtml(std::int32_t page)
    {
        const std::string picture_line(lines_.Line(ScenarioPages::PictureLine(page)));
        const std::string picture = ShownDataName(picture_line, lines_.encoding());
        std::string alt;
        for (const std::string& text : texts_) {
            if (!text.empty()) {
                alt += (alt.empty() ? "" : " ") + text;
            }
        }
        out_ << "<section id=\"page-" << page << "\">\n<h2>Page " << page << "</h2>\n";
        std::string why;
        const std::string& uri = EmbeddedPicture(picture_line, why);
        if (!uri.empty()) {
            out_ << "<img src=\"" << uri << "\" width=\"" << last_size_.first << "\" height=\""
                 << last_size_.second << "\" alt=\"" << Html(alt.empty() ? "Picture " + picture : alt)
                 << "\" title=\"" << Html(picture) << "\">\n";
        } else {
            out_ << "<p class=\"note\">Picture " << Html(picture) << " cannot be shown: " << Html(why)
                 << "</p>\n";
        }
        for (const std::string& text : texts_) {
            if (!text.empty()) {
                out_ << "<p class=\"text\">" << Html(text) << "</p>\n";
            }
        }
        if (cue_.empty()) {
            // The last page's cue is not applied.
            const std::string_view cue = lines_.Line(ScenarioPages::CueLine(page));
            out_ << "<p class=\"note\">Sound: " << Html(ToUtf8(cue, lines_.encoding()))
                 << ", not applied on the last page: the music before it goes on</p>\n";
        } else {
            out_ << "<p class=\"note\">" << Html(cue_) << "</p>\n";
        }
        out_ << "</section>\n";
    }

    // The picture as the page shows it, embedded; a page that shows the
    // picture of the page before has it again without decoding it again.
    const std::string& EmbeddedPicture(const std::string& picture_line, std::string& why)
    {
        if (last_picture_ && *last_picture_ == picture_line) {
            why = last_why_;
            return last_uri_;
        }
        last_picture_ = picture_line;
        last_uri_.clear();
        last_why_.clear();
        try {
            ScenarioPictureDecoder decoder(root_, { false, kPageWidth, kPageHeight });
            decoder.Load(0, picture_line, lines_.encoding());
            const Bitmap shown = decoder.Convert({});
            last_size_ = { shown.width, shown.height };
            last_uri_ = pictures_->DataUri(shown);
            if (last_uri_.empty()) {
                last_why_ = "it cannot be encoded";
            }
        } catch (const std::exception& error) {
            last_why_ = DetailOf(error);
        }
        why = last_why_;
        return last_uri_;
    }

    const ScenarioLines& lines_;
    fs::path root_;
    PictureEmbedding* pictures_;
    std::ostream& out_;
    std::array<std::string, 3> texts_;
    std::string cue_;
    std::optional<std::string> last_picture_;
    std::string last_uri_;
    std::string last_why_;
    std::pair<int, int> last_size_;
};

} // namespace

bool WriteTranscript(
    const fs::path& story_root, PictureEmbedding* pictures, std::ostream& out, std::string& why)
{
    const fs::path scenario = ResolveDataPath("data.txt", story_root);
    why = WhyNotReadable(scenario);
    std::string bytes;
    if (why.empty()) {
        try {
            bytes = ReadWholeFile(scenario, ShownDataName("data.txt"));
        } catch (const std::exception& error) {
            why = DetailOf(error);
        }
    }
    if (!why.empty()) {
        why = "no scenario: data\\data.txt (" + scenario.string() + ") " + why;
        return false;
    }
    const ScenarioLines lines(std::move(bytes));
    Transcript transcript(lines, story_root, pictures, out);
    transcript.Begin();
    WalkStory(lines, story_root, transcript);
    transcript.End();
    return true;
}

} // namespace pavo
