#include "check/story_check.h"

#include "check/story_walk.h"
#include "core/ascii_case.h"
#include "core/data_path.h"
#include "core/program_errors.h"
#include "core/story_files.h"
#include "music/file_sound_bytes.h"
#include "music/sound_file_check.h"
#include "picture/jpeg_picture.h"
#include "picture/scenario_picture_decoder.h"
#include "scenario/display_rules.h"
#include "scenario/scenario_encoding.h"
#include "scenario/scenario_lines.h"
#include "scenario/scenario_pages.h"

#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <fstream>
#include <jerror.h>
#include <jpeglib.h>
#include <map>
#include <system_error>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using Severity = Finding::Severity;

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// `line` without ASCII blanks around it, in lower case.
std::string Folded(std::string_view line)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && blank(line.back())) {
        line.remove_suffix(1);
    }
    return AsciiLowered(line);
}

// A line that the writer probably meant as `keyword` but that the player
// takes for something else: another letter case, or blanks around it.
bool NearMiss(std::string_view line, std::string_view keyword)
{
    return line != keyword && Folded(line) == keyword;
}

bool Blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// libjpeg's text for a message code, where it needs no parameters.
std::string JpegMessageText(int code)
{
    jpeg_error_mgr manager {};
    jpeg_std_error(&manager);
    if (code < 0 || code > manager.last_jpeg_message || manager.jpeg_message_table[code] == nullptr) {
        return {};
    }
    const std::string text = manager.jpeg_message_table[code];
    return text.find('%') == std::string::npos ? text : std::string();
}

class StoryChecker {
public:
    StoryChecker(CheckReport& report, const ScenarioLines& lines, fs::path root, TextWidth& width)
        : report_(report)
        , lines_(lines)
        , root_(std::move(root))
        , width_(width)
    {
    }

    void Check(bool starts_with_bom)
    {
        if (lines_.encoding() == TextEncoding::Utf8) {
            Add(-1, Severity::Warning, "utf8-scenario",
                "the scenario is read as UTF-8 (it is valid UTF-8 and holds non-ASCII characters); players "
                "that read CP932 only show it garbled");
        } else if (starts_with_bom) {
            Add(0, Severity::Warning, "byte-order-mark",
                "the scenario starts with a UTF-8 byte-order mark but is read as CP932 (it is not UTF-8 "
                "with non-ASCII characters throughout), so the mark is part of line 1");
        }
        std::int64_t count = 0;
        while (lines_.Has(count)) {
            ++count;
        }
        const StoryWalk walk = WalkStory(lines_, root_);
        CheckStructure(walk, count);
        CheckColourCode();
        CheckEndMarkerNearMisses(walk);
        for (const StoryWalk::Picture& picture : walk.pictures) {
            CheckPicture(picture.line, picture.name);
        }
        for (const StoryWalk::Text& text : walk.texts) {
            CheckText(text);
        }
        for (const StoryWalk::Cue& cue : walk.cues) {
            CheckCue(cue);
        }
        std::stable_sort(report_.findings.begin(), report_.findings.end(),
            [](const Finding& a, const Finding& b) { return a.line < b.line; });
    }

private:
    // `line` is 0-based here, -1 for none.
    Finding& Add(
        std::int64_t line, Severity severity, std::string code, std::string message, std::string file = {})
    {
        report_.findings.push_back({ line + 1, line >= 0 ? ScenarioPages::PageOfLine(line) : 0, severity,
            std::move(code), std::move(message), std::move(file) });
        return report_.findings.back();
    }

    void CheckStructure(const StoryWalk& walk, std::int64_t count)
    {
        if (count < 7) {
            Finding& finding = Add(-1, Severity::Error, "too-few-lines",
                "the scenario has " + std::to_string(count) + " line" + (count == 1 ? "" : "s")
                    + (walk.page_one_shown ? ": a story needs at least seven, page 1's six and the end marker"
                                           : ": page 1 reads lines 1 to 5, so the player stops at start-up"));
            finding.page = 1;
            return;
        }
        const std::int32_t last = walk.last_page;
        const std::int64_t marker = ScenarioPages::PictureLine(last + 1);
        if (!lines_.Has(marker) || lines_.Line(marker) != kEndMarker) {
            Finding& finding = Add(-1, Severity::Error, "no-end-marker",
                "no end marker: no line \"end\" at a picture position; after page " + std::to_string(last)
                    + " the page clock runs past the end at page " + std::to_string(last + 1) + " (line "
                    + std::to_string(marker + 1) + ")");
            finding.page = last + 1;
            return;
        }
        if (last == 1) {
            Finding& finding = Add(marker, Severity::Error, "one-page",
                "the story has one page: page 1 is shown at start-up, which never stops the page clock at "
                "the end marker; the clock stops only when its first tick finds no page 2");
            finding.page = 1;
        }
        for (std::int64_t k = marker + 1; lines_.Has(k); ++k) {
            if (!Blank(lines_.Line(k))) {
                Finding& finding = Add(k, Severity::Warning, "lines-after-end",
                    "lines after the end marker (line " + std::to_string(marker + 1) + ") are never read");
                finding.page = 0;
                break;
            }
        }
        const std::int64_t cue_line = ScenarioPages::CueLine(last);
        if (!walk.last_cue_applied && lines_.Line(cue_line) != "on") {
            Add(cue_line, Severity::Warning, "last-cue-unused",
                "the cue " + Quoted(ToUtf8(lines_.Line(cue_line), lines_.encoding())) + " of page "
                    + std::to_string(last)
                    + ", the last page, is never applied: the music of the pages before it goes on");
        }
    }

    void CheckColourCode()
    {
        if (lines_.Has(5) && !ColourForCode(lines_.Line(5))) {
            Add(5, Severity::Warning, "unknown-colour",
                "the colour code " + Quoted(ToUtf8(lines_.Line(5), lines_.encoding()))
                    + " is none of w, bl, y, bk: the text keeps its default colour");
        }
    }

    void CheckEndMarkerNearMisses(const StoryWalk& walk)
    {
        for (std::int32_t page = 1; page <= walk.last_page + 1; ++page) {
            const std::int64_t line = ScenarioPages::PictureLine(page);
            if (lines_.Has(line) && NearMiss(lines_.Line(line), kEndMarker)) {
                Add(line, Severity::Warning, "end-marker-near-miss",
                    Quoted(ToUtf8(lines_.Line(line), lines_.encoding()))
                        + " is not the end marker \"end\" (letter case and blanks count): it is read as a "
                          "picture name");
            }
        }
    }

    // The warnings for a name that resolves only thanks to the player's
    // leniency.
    void CheckName(
        std::int64_t line, const DataPathLookup& lookup, const std::string& shown, const char* kind)
    {
        if (lookup.ignoring_case) {
            Add(line, Severity::Warning, "name-case",
                std::string(kind) + " " + shown + " is found only ignoring letter case (as "
                    + lookup.path.string() + "): it is missing on systems that tell case apart",
                shown);
        }
        if (lookup.converted) {
            Add(line, Severity::Warning, "name-converted",
                std::string(kind) + " " + shown + " is found only under the UTF-8 form of its CP932 name (as "
                    + lookup.path.string() + "): it depends on how the story was unpacked",
                shown);
        }
    }

    struct Outcome {
        Severity severity;
        std::string code;
        std::string message;
    };

    void CheckPicture(std::int64_t line, const std::string& name)
    {
        const TextEncoding encoding = lines_.encoding();
        const std::string shown = ShownDataName(name, encoding);
        auto cached = pictures_.find(name);
        if (cached == pictures_.end()) {
            cached = pictures_.emplace(name, PictureOutcomes(line, name, shown)).first;
        }
        CheckName(line, LookUpDataPath(name, root_, encoding), shown, "picture");
        for (const Outcome& outcome : cached->second) {
            Add(line, outcome.severity, outcome.code, outcome.message, shown);
        }
    }

    std::vector<Outcome> PictureOutcomes(std::int64_t line, const std::string& name, const std::string& shown)
    {
        const TextEncoding encoding = lines_.encoding();
        const DataPathLookup lookup = LookUpDataPath(name, root_, encoding);
        ScenarioPictureDecoder decoder(root_, {});
        auto failed = [&](std::string code, std::string message) {
            return std::vector<Outcome> { { Severity::Error, std::move(code), std::move(message) } };
        };
        try {
            decoder.Load(line, name, encoding);
        } catch (const FileTooLargeError& error) {
            return failed("picture-file-too-large", "picture " + shown + ": " + error.detail());
        } catch (const FileOpenError& error) {
            if (!lookup.found) {
                return failed("picture-missing",
                    "picture " + shown + " is missing (looked for " + lookup.path.string() + ")");
            }
            return failed("picture-unreadable", "picture " + shown + " cannot be read: " + error.detail());
        } catch (const JpegError& error) {
            if (error.code() == JERR_NO_SOI) {
                return failed("picture-not-jpeg", "picture " + shown + " is not a JPEG file");
            }
            if (error.code() == JERR_IMAGE_TOO_BIG) {
                return failed("picture-too-many-pixels",
                    "picture " + shown + " is larger than the decoder accepts: at most "
                        + std::to_string(JpegPicture::kMaxPixels) + " pixels");
            }
            return failed(
                "picture-decode-failed", "the decoder fails on picture " + shown + ": " + JpegDetail(error));
        } catch (const std::exception& error) {
            return failed("picture-unreadable", "picture " + shown + " cannot be read: " + DetailOf(error));
        }
        Bitmap bitmap;
        try {
            bitmap = decoder.Convert({});
        } catch (const JpegError& error) {
            return failed(
                "picture-decode-failed", "the decoder fails on picture " + shown + ": " + JpegDetail(error));
        } catch (const std::exception& error) {
            return failed(
                "picture-decode-failed", "the decoder fails on picture " + shown + ": " + DetailOf(error));
        }
        const std::string size = std::to_string(bitmap.width) + "x" + std::to_string(bitmap.height);
        const std::string page = std::to_string(kPageWidth) + "x" + std::to_string(kPageHeight);
        if (bitmap.width > kPageWidth || bitmap.height > kPageHeight) {
            return { { Severity::Warning, "picture-too-large",
                "picture " + shown + " is " + size + ", larger than the " + page
                    + " picture area: it needs scroll bars" } };
        }
        if (bitmap.width < kPageWidth || bitmap.height < kPageHeight) {
            return { { Severity::Warning, "picture-too-small",
                "picture " + shown + " is " + size + ", smaller than the " + page
                    + " picture area: it leaves the rest of it empty" } };
        }
        return {};
    }

    static std::string JpegDetail(const JpegError& error)
    {
        if (error.code() == JERR_INPUT_EMPTY) {
            return "the file is empty";
        }
        const std::string text = JpegMessageText(error.code());
        return text.empty() ? error.detail() : error.detail() + " (" + text + ")";
    }

    void CheckText(const StoryWalk::Text& text)
    {
        const int width = width_.PixelWidth(text.shown);
        if (width > kPageWidth) {
            Add(text.line, Severity::Warning, "text-too-wide",
                "text line " + std::to_string(text.label) + " is " + std::to_string(width)
                    + " px wide when drawn, wider than the " + std::to_string(kPageWidth) + " px page");
        }
        if (lines_.encoding() == TextEncoding::Cp932
            && text.shown.find(kReplacementCharacter) != std::string::npos) {
            Add(text.line, Severity::Warning, "invalid-cp932",
                "text line " + std::to_string(text.label)
                    + " holds bytes that are not CP932: they show as replacement characters");
        }
    }

    void CheckCue(const StoryWalk::Cue& cue)
    {
        for (const char* keyword : { "on", "off" }) {
            if (NearMiss(cue.cue, keyword)) {
                Add(cue.line, Severity::Warning, "cue-near-miss",
                    Quoted(ToUtf8(cue.cue, lines_.encoding())) + " is not the cue \"" + keyword
                        + "\" (letter case and blanks count): it is read as a sound file name");
            }
        }
        if (!cue.opened) {
            return;
        }
        const std::string shown = ShownDataName(cue.cue, lines_.encoding());
        if (cue.cue.empty()) {
            Add(cue.line, Severity::Error, "empty-cue",
                "the sound cue is empty: the player takes it for the file name data\\, which cannot be "
                "opened",
                shown);
            return;
        }
        CheckName(cue.line, LookUpDataPath(cue.cue, root_, lines_.encoding()), shown, "sound");
        auto cached = sounds_.find(*cue.opened);
        if (cached == sounds_.end()) {
            cached = sounds_.emplace(*cue.opened, SoundOutcome(*cue.opened, shown)).first;
        }
        if (cached->second) {
            Add(cue.line, cached->second->severity, cached->second->code, cached->second->message, shown);
        }
    }

    // The checks of the music device's Open, in its order.
    static std::optional<Outcome> SoundOutcome(const fs::path& file, const std::string& shown)
    {
        const std::optional<SoundFormat> format = SoundFormatOfName(file);
        if (!format) {
            return Outcome { Severity::Error, "sound-unsupported",
                "sound " + shown
                    + ": the file name's extension is none of .wav .mid .midi .rmi .mp3 .ogg .flac" };
        }
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            if (!fs::exists(file, error)) {
                return Outcome { Severity::Error, "sound-missing",
                    "sound " + shown + " is missing (looked for " + file.string() + ")" };
            }
            return Outcome { Severity::Error, "sound-unreadable", "sound " + shown + " is not a file" };
        }
        FileSoundBytes bytes(file);
        if (!bytes.is_open()) {
            return Outcome { Severity::Error, "sound-unreadable", "sound " + shown + " cannot be read" };
        }
        try {
            CheckSoundContent(*format, bytes);
        } catch (const SoundContentError& refusal) {
            return Outcome { Severity::Error, "sound-refused",
                "the player refuses sound " + shown + ": " + refusal.what() };
        }
        return std::nullopt;
    }

    CheckReport& report_;
    const ScenarioLines& lines_;
    fs::path root_;
    TextWidth& width_;
    std::map<std::string, std::vector<Outcome>> pictures_;
    std::map<fs::path, std::optional<Outcome>> sounds_;
};

} // namespace

CheckReport CheckStory(const fs::path& story_root, TextWidth& width)
{
    CheckReport report;
    const fs::path scenario = ResolveDataPath("data.txt", story_root);
    std::string bytes;
    std::string why = WhyNotReadable(scenario);
    if (why.empty()) {
        try {
            bytes = ReadWholeFile(scenario, ShownDataName("data.txt"));
        } catch (const std::exception& error) {
            why = DetailOf(error);
        }
    }
    if (!why.empty()) {
        report.findings.push_back({ 0, 0, Severity::Error, "no-scenario",
            "no scenario: data\\data.txt (" + scenario.string() + ") " + why, "data\\data.txt" });
        return report;
    }
    report.scenario_found = true;
    const bool starts_with_bom = bytes.starts_with(kUtf8ByteOrderMark);
    const ScenarioLines lines(std::move(bytes));
    report.encoding = lines.encoding();
    StoryChecker(report, lines, story_root, width).Check(starts_with_bom);
    return report;
}

int CheckExitStatus(const CheckReport& report)
{
    if (!report.scenario_found) {
        return 2;
    }
    const bool errors = std::any_of(report.findings.begin(), report.findings.end(),
        [](const Finding& finding) { return finding.severity == Severity::Error; });
    return errors ? 1 : 0;
}

} // namespace pavo
