#include "check/story_check.h"

#include "check/legibility.h"
#include "check/near_names.h"
#include "check/story_walk.h"
#include "core/ascii_case.h"
#include "core/data_path.h"
#include "core/program_errors.h"
#include "core/story_files.h"
#include "music/sound_file.h"
#include "music/sound_refusal.h"
#include "picture/picture_inspection.h"
#include "scenario/display_rules.h"
#include "scenario/scenario_encoding.h"
#include "scenario/scenario_lines.h"
#include "scenario/scenario_pages.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <system_error>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using Severity = Finding::Severity;

// U+FFFD in UTF-8, which CheckText looks for in decoded text.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// A UTF-8 line as a writer reads it: full-width letters, digits and the
// ideographic space as their ASCII forms, without blanks around it, in lower
// case.
std::string Folded(std::string_view utf8)
{
    std::string narrow;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
        if (i + 2 < utf8.size() && byte(i) == 0xEF && (byte(i + 1) == 0xBC || byte(i + 1) == 0xBD)) {
            // U+FF01 to U+FF5E are the full-width forms of '!' to '~'.
            const unsigned code = 0xF000 + ((byte(i + 1) & 0x3Fu) << 6) + (byte(i + 2) & 0x3Fu);
            // The lead bytes EF BC and EF BD also cover characters outside the full-width ASCII
            // forms, such as half-width katakana, which must stay as they are. For a full-width
            // "E", EF BC A5, the code is 0xF000 + 0xF00 + 0x25 = 0xFF25, and 0x24 past '!' is 'E'.
            if (code >= 0xFF01 && code <= 0xFF5E) {
                narrow += static_cast<char>(code - 0xFF01 + '!');
                i += 2;
                continue;
            }
        }
        if (utf8.substr(i, 3) == "\u3000") {
            narrow += ' ';
            i += 2;
            continue;
        }
        narrow += utf8[i];
    }
    std::string_view line(narrow);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Trimming follows the narrowing, so that ideographic spaces at either end, by now plain
    // spaces, go too. Lower-casing comes last for the same reason: full-width capitals are ASCII
    // letters by then.
    while (!line.empty() && blank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && blank(line.back())) {
        line.remove_suffix(1);
    }
    return AsciiLowered(line);
}

// A line that the writer probably meant as `keyword` but that the player
// takes for something else: another letter case or width, or blanks around
// it.
bool NearMiss(std::string_view line, TextEncoding encoding, std::string_view keyword)
{
    // Longer lines hold more than a keyword: no need to decode them.
    constexpr std::size_t kLongestNearMiss = 64;
    // The keyword must be lower-case ASCII without blanks around it, or no folded line can equal
    // it. The exact keyword is no near miss. The length is tested before the line is decoded.
    return line != keyword && line.size() <= kLongestNearMiss && Folded(ToUtf8(line, encoding)) == keyword;
}

bool Blank(std::string_view line)
{
    // Works on the line's bytes: an empty line is blank, but a line of ideographic spaces is not,
    // unlike in Folded.
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool BeyondAscii(std::string_view line)
{
    return std::any_of(
        line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The code point of the UTF-8 sequence at `at` in valid UTF-8; `at` moves
// past it.
char32_t NextCharacter(std::string_view utf8, std::size_t& at)
{
    const auto byte
        = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[k])); };
    const char32_t lead = byte(at);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && at + k < utf8.size(); ++k) {
        character = (character << 6) | (byte(at + k) & 0x3F);
    }
    at += length;
    return character;
}

std::string RatioText(double ratio)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f:1", ratio);
    return text;
}

const char* ColourName(std::string_view code)
{
    return code == "w" ? "white" : code == "bl" ? "blue" : code == "y" ? "yellow" : "black";
}

// The colour code of `colour`, or none.
std::optional<std::string_view> CodeOf(Rgb colour)
{
    for (const std::string_view code : kColourCodes) {
        if (ColourForCode(code) == colour) {
            return code;
        }
    }
    return std::nullopt;
}

// A line lays out at most this much wider than its characters alone add up
// to (the sum's rounding and kerning, which mostly narrows it: measured at
// under 2 pixels for Latin, kana and kanji at the text lines' size).
constexpr double kLayoutMargin = 8;

// Pictures whose backdrops are kept: enough for stories that take turns
// between a few pictures, while a story of a thousand pictures holds no
// more than these.
constexpr std::size_t kBackdropsKept = 8;

class StoryChecker final : private StoryWalkVisitor {
public:
    StoryChecker(CheckReport& report, const ScenarioLines& lines, fs::path root, TextWidth& width)
        : report_(report)
        , lines_(lines)
        , pages_(lines)
        , root_(std::move(root))
        , width_(width)
    {
    }

    void Check(bool starts_with_bom, bool utf8_read_as_cp932)
    {
        std::vector<Finding> first;
        findings_ = &first;
        if (lines_.encoding() == TextEncoding::Cp932 && starts_with_bom) {
            Add(0, Severity::Warning, "byte-order-mark",
                "the scenario starts with a UTF-8 byte-order mark but is read as CP932 (it is not valid "
                "UTF-8, or ASCII only), so the mark is part of line 1");
        }
        if (utf8_read_as_cp932) {
            CheckUtf8ReadAsCp932();
        }
        std::vector<Finding> walked;
        findings_ = &walked;
        end_line_ = NearMissEnd();
        const StoryWalkEnd walk = WalkStory(lines_, root_, *this,
            end_line_ ? ScenarioPages::PageOfLine(*end_line_) - 1 : std::numeric_limits<std::int32_t>::max());
        findings_ = &first;
        CheckStructure(walk, end_line_ ? *end_line_ : ScenarioPages::PictureLine(walk.last_page + 1));
        CheckColourCode();
        first.insert(
            first.end(), std::make_move_iterator(walked.begin()), std::make_move_iterator(walked.end()));
        std::stable_sort(
            first.begin(), first.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
        report_.findings = std::move(first);
        std::vector<fs::path> files;
        for (const auto& [name, lookup] : lookups_) {
            files.push_back(lookup.path.lexically_normal());
        }
        // Names in other letter cases may find the same file.
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        report_.files.insert(report_.files.end(), files.begin(), files.end());
    }

private:
    // `line` is 0-based here, -1 for none.
    Finding& Add(
        std::int64_t line, Severity severity, std::string code, std::string message, std::string name = {})
    {
        findings_->push_back({ line + 1, line >= 0 ? ScenarioPages::PageOfLine(line) : 0, severity,
            std::move(code), std::move(message), std::move(name), {}, {} });
        return findings_->back();
    }

    std::string Shown(std::string_view line) const { return Quoted(ToUtf8(line, lines_.encoding())); }

    // A scenario of UTF-8 without Japanese text is read as CP932: its first
    // line beyond ASCII, both ways.
    void CheckUtf8ReadAsCp932()
    {
        const std::int64_t line = lines_.Has(0) && BeyondAscii(lines_.Line(0))
            ? 0
            : lines_.FindLineAfter(0, [](std::string_view text) { return BeyondAscii(text); });
        if (line < 0) {
            return;
        }
        const std::string_view text = lines_.Line(line);
        Add(line, Severity::Warning, "utf8-read-as-cp932",
            "the scenario is valid UTF-8 but holds no Japanese text and no byte-order mark, so it is read as "
            "CP932: line "
                + std::to_string(line + 1) + " reads " + Quoted(ToUtf8(text, TextEncoding::Cp932))
                + ", as UTF-8 it would read " + Quoted(ToUtf8(text, TextEncoding::Utf8))
                + "; to have it read as UTF-8, start it with a byte-order mark (sed -i "
                  "'1s/^/\\xEF\\xBB\\xBF/' "
                  "data.txt), to keep it CP932, convert it (iconv -f UTF-8 -t CP932 data.txt > new.txt)");
    }

    // The line where the story ends as its writer meant it, when it is not
    // the end marker: the first line at a picture position the player reaches
    // that is almost the marker ("End", "end ", full-width letters). The
    // player takes such a line for a picture name and stops with the picture
    // box; it is reported once, and the walk ends there, as if it were the
    // marker, so that none of the faults it causes is reported again.
    std::optional<std::int64_t> NearMissEnd() const
    {
        for (std::int32_t page = 1; pages_.Has(page); ++page) {
            const std::int64_t line = ScenarioPages::PictureLine(page + 1);
            if (!lines_.Has(line) || lines_.Line(line) == kEndMarker) {
                return std::nullopt;
            }
            if (NearMiss(lines_.Line(line), lines_.encoding(), kEndMarker)) {
                return line;
            }
        }
        return std::nullopt;
    }

    // The walk, as it goes.
    void Picture(std::int64_t line, const std::string& name) override
    {
        // A picture read where the marker is due is the missing marker's
        // finding, and one past a near miss of the marker is never shown.
        if ((end_line_ && line >= *end_line_) || !pages_.Has(ScenarioPages::PageOfLine(line))) {
            return;
        }
        CheckPicture(line, name);
    }

    void Cue(std::int64_t line, std::string_view cue, const std::optional<fs::path>& opened) override
    {
        // The last page's cue is not applied at the marker.
        if (end_line_ && line >= *end_line_ - 2) {
            return;
        }
        CheckCue(line, cue, opened.has_value());
    }

    void Text(std::int64_t line, int label, const std::string& shown, Rgb colour) override
    {
        const int width = CheckText(line, label, shown);
        page_texts_.push_back({ line, label, width, colour });
    }

    void PageShown(std::int32_t page) override
    {
        CheckLegibility(page);
        page_texts_.clear();
    }

    void CheckStructure(const StoryWalkEnd& walk, std::int64_t marker)
    {
        std::int64_t count = 0;
        while (count < 7 && lines_.Has(count)) {
            ++count;
        }
        if (count < 7) {
            Finding& finding = Add(count - 1, Severity::Error, "too-few-lines",
                "the scenario has " + std::to_string(count) + " line" + (count == 1 ? "" : "s")
                    + (walk.page_one_shown ? ": a story needs at least seven, page 1's six and the end marker"
                                           : ": page 1 reads lines 1 to 5, so the player stops at start-up"));
            finding.page = 1;
            return;
        }
        const std::int32_t last = ScenarioPages::PageOfLine(marker) - 1;
        const std::string after_last_page = "after page " + std::to_string(last) + ", the last page, ";
        if (!lines_.Has(marker)) {
            // The scenario ends after the last page's lines.
            const std::int64_t last_line = lines_.Has(marker - 1) ? marker - 1 : marker - 2;
            Finding& finding = Add(last_line, Severity::Error, "no-end-marker",
                "no end marker: add a line \"end\" " + after_last_page + "after line "
                    + std::to_string(last_line + 1)
                    + "; this player stops at that page without it, the format's other players read past "
                      "the end");
            finding.page = last;
            return;
        }
        if (NearMiss(lines_.Line(marker), lines_.encoding(), kEndMarker)) {
            Add(marker, Severity::Error, "end-marker-near-miss",
                Shown(lines_.Line(marker)) + " is not the end marker: write \"end\" (letter case, width and "
                    + "blanks count); the player takes it for a picture name and ends the story with the "
                      "picture box");
        } else if (lines_.Line(marker) != kEndMarker) {
            Add(marker, Severity::Error, "no-end-marker",
                "no end marker: line " + std::to_string(marker + 1) + " " + after_last_page
                    + "should be \"end\"; the player takes " + Shown(lines_.Line(marker))
                    + " for a picture name and ends the story with the picture box");
            return;
        }
        if (last == 1) {
            Finding& finding = Add(marker, Severity::Error, "one-page",
                "the story has one page: page 1 is shown at start-up, which never stops the page clock at "
                "the end marker; this player stops it at the first tick, which finds no page 2, the "
                "format's other players read past the end");
            finding.page = 1;
        }
        const std::int64_t after
            = lines_.FindLineAfter(marker, [](std::string_view line) { return !Blank(line); });
        if (after >= 0) {
            Finding& finding = Add(after, Severity::Warning, "lines-after-end",
                "lines after the end marker (line " + std::to_string(marker + 1) + ") are never read");
            finding.page = 0;
        }
        const std::int64_t cue_line = ScenarioPages::CueLine(last);
        if (!walk.last_cue_applied && lines_.Line(cue_line) != kKeepMusicCue) {
            Add(cue_line, Severity::Warning, "last-cue-unused",
                "the cue " + Shown(lines_.Line(cue_line)) + " of page " + std::to_string(last)
                    + ", the last page, is never applied: the music of the pages before it goes on");
        }
    }

    void CheckColourCode()
    {
        constexpr std::int64_t colour_line = ScenarioPages::kColourLine;
        if (lines_.Has(colour_line) && !ColourForCode(lines_.Line(colour_line))) {
            Add(colour_line, Severity::Warning, "unknown-colour",
                "the colour code " + Shown(lines_.Line(5))
                    + " is none of w, bl, y, bk: the text keeps its default colour");
        }
    }

    // How a name is found, each name looked up once, each folder listed once.
    const DataPathLookup& LookUp(const std::string& name)
    {
        // The key is the name as its bytes stand in the scenario, and pictures and sounds share
        // the cache. The returned reference stays valid while other names are added, because
        // std::map does not move its elements.
        auto known = lookups_.find(name);
        if (known == lookups_.end()) {
            known = lookups_.emplace(name, LookUpDataPath(name, root_, lines_.encoding(), &listed_)).first;
        }
        return known->second;
    }

    // The warnings for a name that resolves only thanks to the player's
    // leniency.
    void CheckName(
        std::int64_t line, const DataPathLookup& lookup, const std::string& shown, const char* kind)
    {
        if (lookup.ignoring_case) {
            Add(line, Severity::Warning, "name-case",
                std::string(kind) + " " + shown + " is found here only by ignoring letter case (as "
                    + lookup.path.string() + "), and is missing for players that tell case apart",
                shown)
                .file
                = lookup.path;
        }
        if (lookup.converted) {
            Add(line, Severity::Warning, "name-converted",
                std::string(kind) + " " + shown + " is found only under the UTF-8 form of its CP932 name (as "
                    + lookup.path.string() + "): it depends on how the story was unpacked",
                shown)
                .file
                = lookup.path;
        }
        if (lookup.read_as_cp437 && !told_cp437_) {
            told_cp437_ = true;
            Add(line, Severity::Warning, "names-unpacked-as-cp437",
                std::string(kind) + " " + shown + " is found only as its CP932 name read as CP437 (as "
                    + lookup.path.string()
                    + "): the story was unpacked from a Windows zip without its names' encoding; unpack it "
                      "again with the right names: unzip -O cp932 story.zip, or bsdtar --options "
                      "hdrcharset=CP932 -xf story.zip",
                shown)
                .file
                = lookup.path;
        }
    }

    // A finding without its line, so that it can be cached under a file's name and reported
    // wherever that name occurs.
    struct Outcome {
        Severity severity;
        std::string code;
        std::string message;
        std::string suggestion;
    };

    // A missing file's finding, with the name in data/ it probably meant.
    Outcome Missing(const std::string& name, const DataPathLookup& lookup, const std::string& shown,
        const char* kind, const char* code)
    {
        Outcome outcome { Severity::Error, code,
            std::string(kind) + " " + shown + " is missing (looked for " + lookup.path.string() + ")", {} };
        const fs::path folder = lookup.path.parent_path();
        const std::string file = lookup.path.filename().string();
        std::error_code error;
        // Without a file name or an existing folder there is nothing to compare with, so the
        // finding goes out without a suggestion. The error_code overload keeps a failing file
        // system query from throwing.
        if (file.empty() || !fs::is_directory(folder, error)) {
            return outcome;
        }
        // The index of similar names is built on the first missing file in a folder and serves the
        // later ones.
        auto near = near_names_.find(folder);
        if (near == near_names_.end()) {
            near = near_names_.emplace(folder, NearNames(listed_.Names(folder))).first;
        }
        if (const std::optional<std::string> meant = near->second.Meant(file)) {
            // The line as the writer would write it: its folders as written,
            // the file's name as it is on disk.
            const std::string written = ToUtf8(name, lines_.encoding());
            // The search runs on the UTF-8 form because the second byte of a CP932 character can
            // be 0x5C, the backslash, and a cut there would split the character. For "bg\sky.jpg"
            // with Sky.png on disk the suggestion is "bg\Sky.png".
            const std::size_t separator = written.find_last_of("\\/");
            outcome.suggestion
                = (separator == std::string::npos ? std::string() : written.substr(0, separator + 1))
                + ValidUtf8(*meant);
            outcome.message += "; did you mean \"" + outcome.suggestion + "\"?";
        }
        return outcome;
    }

    void Report(
        std::int64_t line, const Outcome& outcome, const std::string& shown, const DataPathLookup& lookup)
    {
        Finding& finding = Add(line, outcome.severity, outcome.code, outcome.message, shown);
        finding.suggestion = outcome.suggestion;
        if (lookup.found) {
            finding.file = lookup.path;
        }
    }

    // What a picture name comes to, worked out once for the story.
    struct PictureResult {
        std::vector<Outcome> outcomes;
        bool shown = false; // the picture decodes: its text can be judged on it
    };

    void CheckPicture(std::int64_t line, const std::string& name)
    {
        const std::string shown = ShownDataName(name, lines_.encoding());
        auto cached = pictures_.find(name);
        if (cached == pictures_.end()) {
            cached = pictures_.emplace(name, PictureOutcomes(name, shown)).first;
        }
        const DataPathLookup& lookup = LookUp(name);
        CheckName(line, lookup, shown, "picture");
        for (const Outcome& outcome : cached->second.outcomes) {
            Report(line, outcome, shown, lookup);
        }
    }

    PictureResult PictureOutcomes(const std::string& name, const std::string& shown)
    {
        const DataPathLookup& lookup = LookUp(name);
        if (!lookup.found && !name.empty()) {
            // Reported without opening it: the decoder would list its folder
            // again for every missing name.
            return { { Missing(name, lookup, shown, "picture", "picture-missing") }, false };
        }
        const PictureInspection picture = InspectPicture(root_, name, lines_.encoding());
        auto failed = [&](std::string code, std::string message) {
            return PictureResult { { { Severity::Error, std::move(code), std::move(message), {} } }, false };
        };
        using Verdict = PictureInspection::Verdict;
        switch (picture.verdict) {
        case Verdict::Shown:
            break;
        case Verdict::FileTooLarge:
            return failed("picture-file-too-large", "picture " + shown + ": " + picture.detail);
        case Verdict::Unreadable:
            return failed("picture-unreadable", "picture " + shown + " cannot be read: " + picture.detail);
        case Verdict::NotJpeg:
            return failed("picture-not-jpeg", "picture " + shown + " is not a JPEG file");
        case Verdict::TooManyPixels:
            return failed("picture-too-many-pixels",
                "picture " + shown + " is larger than the decoder accepts: " + picture.detail);
        case Verdict::DecodeFailed:
            return failed(
                "picture-decode-failed", "the decoder fails on picture " + shown + ": " + picture.detail);
        }
        KeepBackdrop(name, picture.picture);
        PictureResult result { SizeOutcomes(picture.width, picture.height, shown), true };
        if (picture.data_ended_at_row) {
            const int rows = *picture.data_ended_at_row;
            result.outcomes.push_back({ Severity::Warning, "picture-stops-early",
                "picture " + shown + " stops early: "
                    + (rows >= 0 ? "only its top " + std::to_string(rows) + " of "
                                + std::to_string(picture.height) + " rows decode, the rest shows grey"
                                 : std::string(
                                     "its last scans are cut short, so it shows blurred or grey in part")),
                {} });
        }
        return result;
    }

    static std::vector<Outcome> SizeOutcomes(int width, int height, const std::string& shown)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string page = std::to_string(kPageWidth) + "x" + std::to_string(kPageHeight);
        // Tested before the smaller case, so a picture that is too wide but not high enough gets
        // this one warning. Only a picture of exactly the page's size gets none.
        if (width > kPageWidth || height > kPageHeight) {
            return { { Severity::Warning, "picture-too-large",
                "picture " + shown + " is " + size + ", larger than the " + page
                    + " picture area: only its top-left " + page
                    + " is shown, the rest is cut off (the window has no scroll bars)",
                {} } };
        }
        if (width < kPageWidth || height < kPageHeight) {
            return { { Severity::Warning, "picture-too-small",
                "picture " + shown + " is " + size + ", smaller than the " + page
                    + " picture area: it leaves the rest of it black",
                {} } };
        }
        return {};
    }

    // The picture under the text lines, kept for the few pictures last
    // decoded.
    void KeepBackdrop(const std::string& name, const Bitmap& picture)
    {
        if (backdrops_.size() == kBackdropsKept) {
            backdrops_.erase(std::min_element(backdrops_.begin(), backdrops_.end(),
                [](const KeptBackdrop& a, const KeptBackdrop& b) { return a.used < b.used; }));
        }
        backdrops_.push_back({ name, TextBackdrop(picture, width_.LineHeight()), ++uses_ });
    }

    // The backdrop of a picture that shows; none for one that does not.
    const TextBackdrop* BackdropOf(const std::string& name)
    {
        const auto result = pictures_.find(name);
        if (result == pictures_.end() || !result->second.shown) {
            return nullptr;
        }
        auto kept = std::find_if(
            backdrops_.begin(), backdrops_.end(), [&](const KeptBackdrop& k) { return k.name == name; });
        if (kept == backdrops_.end()) {
            // Decoded long ago: decoded again.
            const PictureInspection picture = InspectPicture(root_, name, lines_.encoding());
            if (picture.verdict != PictureInspection::Verdict::Shown) {
                return nullptr;
            }
            KeepBackdrop(name, picture.picture);
            kept = backdrops_.end() - 1;
        }
        kept->used = ++uses_;
        return &kept->backdrop;
    }

    // How wide a text line is drawn: its characters' widths added up, and
    // laid out only when that sum comes near the page's width (laying out is
    // most of what a line costs).
    int LineWidth(const std::string& shown)
    {
        double sum = 0;
        for (std::size_t at = 0; at < shown.size();) {
            const char32_t character = NextCharacter(shown, at);
            // The '&' of an access key and control characters lay out
            // unlike their widths alone.
            if (character < 0x20 || character == 0x7F || character == '&') {
                return width_.PixelWidth(shown);
            }
            if (character > 0xFFFF) {
                sum += width_.CharacterWidth(character);
                continue;
            }
            if (character_widths_.empty()) {
                character_widths_.assign(0x10000, -1);
            }
            float& known = character_widths_[character];
            if (known < 0) {
                known = static_cast<float>(width_.CharacterWidth(character));
            }
            sum += known;
        }
        return sum + kLayoutMargin > kPageWidth ? width_.PixelWidth(shown) : static_cast<int>(std::ceil(sum));
    }

    int CheckText(std::int64_t line, int label, const std::string& shown)
    {
        const int width = LineWidth(shown);
        if (width > kPageWidth) {
            Add(line, Severity::Warning, "text-too-wide",
                "text line " + std::to_string(label) + " is " + std::to_string(width)
                    + " px wide when drawn, wider than the " + std::to_string(kPageWidth) + " px page");
        }
        if (lines_.encoding() == TextEncoding::Cp932
            && shown.find(kReplacementCharacter) != std::string::npos) {
            Add(line, Severity::Warning, "invalid-cp932",
                "text line " + std::to_string(label)
                    + " holds bytes that are not CP932: they show as replacement characters");
        }
        return width;
    }

    // One warning for a page whose text reads below 3:1 on its picture.
    void CheckLegibility(std::int32_t page)
    {
        if (page_texts_.empty()) {
            return;
        }
        const std::string name(lines_.Line(ScenarioPages::PictureLine(page)));
        const TextBackdrop* backdrop = BackdropOf(name);
        if (backdrop == nullptr) {
            return;
        }
        std::vector<const PageText*> hard;
        std::string ratios;
        for (const PageText& text : page_texts_) {
            const double ratio = backdrop->Contrast(text.label, text.width, text.colour);
            if (ratio < kLegibleContrast) {
                ratios += (hard.empty() ? "" : " and ") + RatioText(ratio);
                hard.push_back(&text);
            }
        }
        if (hard.empty()) {
            return;
        }
        // The colour code that reads best under all of them.
        std::string_view best;
        double best_ratio = 0;
        for (const std::string_view code : kColourCodes) {
            double worst = 21;
            for (const PageText* text : hard) {
                worst = std::min(worst, backdrop->Contrast(text->label, text->width, *ColourForCode(code)));
            }
            if (worst > best_ratio) {
                best = code;
                best_ratio = worst;
            }
        }
        const Rgb colour = hard.front()->colour;
        const std::optional<std::string_view> code = CodeOf(colour);
        std::string labels;
        for (const PageText* text : hard) {
            labels += (labels.empty() ? "" : " and ") + std::to_string(text->label);
        }
        const std::string shown = ShownDataName(name, lines_.encoding());
        std::string message = std::string(hard.size() == 1 ? "text line " : "text lines ") + labels
            + (hard.size() == 1 ? " is" : " are") + " hard to read: "
            + (code ? std::string(ColourName(*code)) + " (" + std::string(*code) + ")"
                    : std::string("its colour"))
            + " has a contrast ratio of " + ratios + " with picture " + shown + " under it, below the "
            + RatioText(kLegibleContrast) + " large text needs";
        if (best != code && best_ratio >= kLegibleContrast) {
            message += "; " + std::string(ColourName(best)) + " (" + std::string(best) + ") would read best ("
                + RatioText(best_ratio) + ")";
        } else if (best != code) {
            message += "; no colour code reaches " + RatioText(kLegibleContrast) + " there, "
                + ColourName(best) + " (" + std::string(best) + ") comes nearest (" + RatioText(best_ratio)
                + ")";
        } else {
            message += "; no colour code reads better there";
        }
        const DataPathLookup& lookup = LookUp(name);
        Finding& finding = Add(hard.front()->line, Severity::Warning, "text-hard-to-read", message, shown);
        if (lookup.found) {
            finding.file = lookup.path;
        }
    }

    void CheckCue(std::int64_t line, std::string_view cue, bool opened)
    {
        for (const std::string_view keyword : { kKeepMusicCue, kStopMusicCue }) {
            if (NearMiss(cue, lines_.encoding(), keyword)) {
                // The player opens it as a file, which fails: one finding.
                Add(line, Severity::Error, "cue-near-miss",
                    Shown(cue) + " is not the cue \"" + std::string(keyword) + "\": write \""
                        + std::string(keyword)
                        + "\" (letter case, width and blanks count); the player takes it for a sound file "
                          "name and ends the story with the sound box");
                return;
            }
        }
        if (!opened) {
            return;
        }
        const std::string shown = ShownDataName(cue, lines_.encoding());
        if (cue.empty()) {
            Add(line, Severity::Error, "empty-cue",
                "the sound cue is empty: the player takes it for the file name data\\, which cannot be "
                "opened",
                shown);
            return;
        }
        const std::string name(cue);
        const DataPathLookup& lookup = LookUp(name);
        CheckName(line, lookup, shown, "sound");
        auto cached = sounds_.find(name);
        if (cached == sounds_.end()) {
            cached = sounds_.emplace(name, SoundOutcome(name, lookup, shown)).first;
        }
        if (cached->second) {
            Report(line, *cached->second, shown, lookup);
        }
    }

    // The sound opened as the player opens it (OpenSound): its refusal, or
    // that it plays as silence.
    std::optional<Outcome> SoundOutcome(
        const std::string& name, const DataPathLookup& lookup, const std::string& shown)
    {
        OpenedSound opened;
        try {
            opened = OpenSound(lookup.path);
        } catch (const SoundRefused& refused) {
            const SoundRefusal& refusal = refused.refusal();
            switch (refusal.kind) {
            case SoundRefusal::Kind::Unsupported:
                return Outcome { Severity::Error, "sound-unsupported",
                    "sound " + shown + ": " + refusal.reason, {} };
            case SoundRefusal::Kind::Missing:
            case SoundRefusal::Kind::NotAFile:
                if (!lookup.found) {
                    return Missing(name, lookup, shown, "sound", "sound-missing");
                }
                return Outcome { Severity::Error, "sound-unreadable", "sound " + shown + " is not a file",
                    {} };
            case SoundRefusal::Kind::Unreadable:
                return Outcome { Severity::Error, "sound-unreadable", "sound " + shown + " cannot be read",
                    {} };
            case SoundRefusal::Kind::Content:
            case SoundRefusal::Kind::Decoder:
                return Refused(shown, refusal.reason);
            }
        }
        if (!opened.silence.empty()) {
            return Outcome { Severity::Warning, "sound-silent",
                "sound " + shown + " plays as silence: " + opened.silence, {} };
        }
        return std::nullopt;
    }

    static Outcome Refused(const std::string& shown, const std::string& reason)
    {
        return { Severity::Error, "sound-refused", "the player refuses sound " + shown + ": " + reason, {} };
    }

    struct PageText {
        std::int64_t line;
        int label;
        int width;
        Rgb colour;
    };
    struct KeptBackdrop {
        std::string name;
        TextBackdrop backdrop;
        std::uint64_t used;
    };

    CheckReport& report_;
    std::vector<Finding>* findings_ = nullptr; // where Add puts a finding
    const ScenarioLines& lines_;
    const ScenarioPages pages_;
    fs::path root_;
    TextWidth& width_;
    std::optional<std::int64_t> end_line_; // a near miss of the end marker
    ListedFolders listed_;
    std::map<std::string, DataPathLookup> lookups_;
    bool told_cp437_ = false; // the names' warning comes once a story
    std::map<fs::path, NearNames> near_names_;
    std::map<std::string, PictureResult> pictures_;
    std::map<std::string, std::optional<Outcome>> sounds_;
    std::vector<float> character_widths_; // by code point below U+10000, -1 until measured
    std::vector<PageText> page_texts_; // the page's, until it is shown
    std::vector<KeptBackdrop> backdrops_;
    std::uint64_t uses_ = 0;
};

} // namespace

const std::vector<FindingCode>& FindingCodes()
{
    constexpr Severity E = Severity::Error;
    constexpr Severity W = Severity::Warning;
    static const std::vector<FindingCode> codes = {
        { "no-scenario", E, "there is no data\\data.txt that can be read: nothing to play" },
        { "too-few-lines", E, "the scenario is shorter than page 1 and the end marker (seven lines)" },
        { "no-end-marker", E, "no line \"end\" after the last page" },
        { "end-marker-near-miss", E,
            "a line where the end marker is due is almost \"end\" (letter case, width, blanks): the player "
            "takes it for a picture" },
        { "one-page", E, "the story has a single page; the format needs two or more" },
        { "picture-missing", E, "a picture named is not in data/ (with the name it probably meant)" },
        { "picture-unreadable", E, "a picture cannot be read (a folder, no permission)" },
        { "picture-file-too-large", E, "a picture file is larger than any picture the decoder accepts" },
        { "picture-not-jpeg", E, "a picture file is not a JPEG file" },
        { "picture-too-many-pixels", E, "a picture has more pixels than the decoder accepts" },
        { "picture-decode-failed", E, "the decoder fails on a picture (an empty file included)" },
        { "cue-near-miss", E,
            "a cue is almost \"on\" or \"off\" (letter case, width, blanks): the player takes it for a sound "
            "file" },
        { "empty-cue", E, "a sound cue line is empty: the player takes it for a file name" },
        { "sound-missing", E, "a sound named is not in data/ (with the name it probably meant)" },
        { "sound-unreadable", E, "a sound cannot be read (a folder, no permission)" },
        { "sound-unsupported", E, "a sound's extension is none of the formats played" },
        { "sound-refused", E,
            "the player's sound decoder refuses a sound (its content does not fit its kind)" },
        { "byte-order-mark", W,
            "a CP932 scenario starts with a UTF-8 byte-order mark, which becomes part of line 1" },
        { "utf8-read-as-cp932", W,
            "a UTF-8 scenario without Japanese text or byte-order mark is read as CP932: its other "
            "characters "
            "show garbled" },
        { "invalid-cp932", W,
            "a text line holds bytes that are not CP932: they show as replacement characters" },
        { "unknown-colour", W, "the colour code is none of w, bl, y, bk: the text stays white" },
        { "name-case", W, "a file is found only ignoring letter case: players that tell case apart miss it" },
        { "name-converted", W, "a file is found only under the UTF-8 form of its CP932 name" },
        { "names-unpacked-as-cp437", W,
            "files are found only under their CP932 names read as CP437 (a Windows zip unpacked without its "
            "names' encoding); told once" },
        { "picture-too-large", W, "a picture is larger than 640x480: only its top-left 640x480 shows" },
        { "picture-too-small", W, "a picture is smaller than 640x480: black around it" },
        { "picture-stops-early", W,
            "a picture's data stops early: only its top rows (or first scans) decode" },
        { "text-too-wide", W, "a text line is wider than the 640-pixel page" },
        { "text-hard-to-read", W,
            "a page's text colour contrasts less than 3:1 with the picture under a text line (with the "
            "colour "
            "code that would read best)" },
        { "lines-after-end", W, "lines after the end marker are never read" },
        { "last-cue-unused", W, "the last page's cue is never applied: the music before it goes on" },
        { "sound-silent", W, "a sound plays as silence (a file of no samples, a song of no notes)" },
    };
    return codes;
}

CheckReport CheckStory(const fs::path& story_root, TextWidth& width)
{
    CheckReport report;
    const fs::path scenario = ResolveDataPath("data.txt", story_root);
    report.scenario = scenario.lexically_normal();
    report.files.push_back(report.scenario);
    std::string bytes;
    std::string why = scenario.native().size() >= PATH_MAX
        ? "cannot be opened: its path is " + std::to_string(scenario.native().size())
            + " bytes long, longer than the system opens (" + std::to_string(PATH_MAX - 1)
            + "); check it from a folder nearer to it, as the player plays it from its own folder"
        : WhyNotReadable(scenario);
    if (why.empty()) {
        try {
            bytes = ReadWholeFile(scenario, ShownDataName("data.txt"));
        } catch (const std::exception& error) {
            why = DetailOf(error);
        }
    }
    if (!why.empty()) {
        report.findings.push_back({ 0, 0, Severity::Error, "no-scenario",
            "no scenario: data\\data.txt (" + scenario.string() + ") " + why, "data\\data.txt", {}, {} });
        return report;
    }
    report.scenario_found = true;
    const bool starts_with_bom = bytes.starts_with(kUtf8ByteOrderMark);
    const bool utf8_read_as_cp932 = IsUtf8ReadAsCp932(bytes);
    const ScenarioLines lines(std::move(bytes));
    report.encoding = lines.encoding();
    StoryChecker(report, lines, story_root, width).Check(starts_with_bom, utf8_read_as_cp932);
    return report;
}

std::vector<Finding> FindingsInTheWay(
    const CheckReport& report, const fs::path& story_root, std::int32_t page)
{
    // The lines opening the story reads, told by the player's presenter.
    struct Lines final : StoryWalkVisitor {
        void Picture(std::int64_t line, const std::string&) override { read.push_back(line + 1); }
        void Cue(std::int64_t line, std::string_view, const std::optional<fs::path>&) override
        {
            read.push_back(line + 1);
        }
        void Text(std::int64_t, int, const std::string&, Rgb) override { }
        std::vector<std::int64_t> read;
    } lines;
    bool shown = true;
    if (report.scenario_found) {
        try {
            const ScenarioLines scenario(
                ReadWholeFile(ResolveDataPath("data.txt", story_root), ShownDataName("data.txt")));
            shown = WalkOpening(scenario, story_root, lines, page);
        } catch (const std::exception&) {
            return {}; // changed again since: reading it again tells
        }
    }
    std::vector<Finding> in_the_way;
    for (const Finding& finding : report.findings) {
        const bool read = std::find(lines.read.begin(), lines.read.end(), finding.line) != lines.read.end();
        const bool unshown = !report.scenario_found || (!shown && finding.code == "too-few-lines");
        if (finding.severity == Severity::Error && (read || unshown)) {
            in_the_way.push_back(finding);
        }
    }
    return in_the_way;
}

int CheckExitStatus(const CheckReport& report)
{
    // Tested first because the no-scenario finding is itself an error and would otherwise give 1.
    // Warnings alone give 0.
    if (!report.scenario_found) {
        return 2;
    }
    const bool errors = std::any_of(report.findings.begin(), report.findings.end(),
        [](const Finding& finding) { return finding.severity == Severity::Error; });
    return errors ? 1 : 0;
}

} // namespace pavo
