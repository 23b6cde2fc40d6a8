#include "check/story_check.h"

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
#include <climits>
#include <map>
#include <system_error>
#include <unordered_map>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using Severity = Finding::Severity;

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
    return line != keyword && line.size() <= kLongestNearMiss && Folded(ToUtf8(line, encoding)) == keyword;
}

bool Blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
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
        if (lines_.encoding() == TextEncoding::Cp932 && starts_with_bom) {
            Add(0, Severity::Warning, "byte-order-mark",
                "the scenario starts with a UTF-8 byte-order mark but is read as CP932 (it is not valid "
                "UTF-8, or ASCII only), so the mark is part of line 1");
        }
        StoryWalk walk = WalkStory(lines_, root_);
        const std::int64_t marker = EndOfStory(walk);
        CheckStructure(walk, marker);
        CheckColourCode();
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
            std::move(code), std::move(message), std::move(file), {} });
        return report_.findings.back();
    }

    std::string Shown(std::string_view line) const { return Quoted(ToUtf8(line, lines_.encoding())); }

    // The line where the story ends as its writer meant it: the end marker,
    // or the first line at a picture position that is almost the marker
    // ("End", "end ", full-width letters). The player takes such a line for a
    // picture name and stops with the picture box; it is reported once, and
    // the walk is cut there, as if it were the marker, so that none of the
    // faults it causes is reported again. A picture line read where the
    // marker is due is the missing marker's finding, not a picture's.
    std::int64_t EndOfStory(StoryWalk& walk) const
    {
        for (std::int32_t page = 1; page <= walk.last_page; ++page) {
            const std::int64_t line = ScenarioPages::PictureLine(page + 1);
            if (!lines_.Has(line) || !NearMiss(lines_.Line(line), lines_.encoding(), kEndMarker)) {
                continue;
            }
            std::erase_if(walk.pictures, [line](const StoryWalk::Picture& p) { return p.line >= line; });
            std::erase_if(walk.texts, [line](const StoryWalk::Text& t) { return t.line > line; });
            // The last page's cue is not applied at the marker.
            std::erase_if(walk.cues, [line](const StoryWalk::Cue& c) { return c.line >= line - 2; });
            walk.last_page = page;
            walk.last_cue_applied = false;
            return line;
        }
        const std::int64_t line = ScenarioPages::PictureLine(walk.last_page + 1);
        std::erase_if(walk.pictures, [line](const StoryWalk::Picture& p) { return p.line == line; });
        return line;
    }

    void CheckStructure(const StoryWalk& walk, std::int64_t marker)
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
        if (lookup.read_as_cp437 && !told_cp437_) {
            told_cp437_ = true;
            Add(line, Severity::Warning, "names-unpacked-as-cp437",
                std::string(kind) + " " + shown + " is found only as its CP932 name read as CP437 (as "
                    + lookup.path.string()
                    + "): the story was unpacked from a Windows zip without its names' encoding; unpack it "
                      "again with the right names: unzip -O cp932 story.zip, or bsdtar --options "
                      "hdrcharset=CP932 -xf story.zip",
                shown);
        }
    }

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
        if (file.empty() || !fs::is_directory(folder, error)) {
            return outcome;
        }
        auto near = near_names_.find(folder);
        if (near == near_names_.end()) {
            near = near_names_.emplace(folder, NearNames(listed_.Names(folder))).first;
        }
        if (const std::optional<std::string> meant = near->second.Meant(file)) {
            // The line as the writer would write it: its folders as written,
            // the file's name as it is on disk.
            const std::string written = ToUtf8(name, lines_.encoding());
            const std::size_t separator = written.find_last_of("\\/");
            outcome.suggestion
                = (separator == std::string::npos ? std::string() : written.substr(0, separator + 1))
                + ValidUtf8(*meant);
            outcome.message += "; did you mean \"" + outcome.suggestion + "\"?";
        }
        return outcome;
    }

    void Report(std::int64_t line, const Outcome& outcome, const std::string& shown)
    {
        Add(line, outcome.severity, outcome.code, outcome.message, shown).suggestion = outcome.suggestion;
    }

    void CheckPicture(std::int64_t line, const std::string& name)
    {
        const std::string shown = ShownDataName(name, lines_.encoding());
        auto cached = pictures_.find(name);
        if (cached == pictures_.end()) {
            cached = pictures_.emplace(name, PictureOutcomes(name, shown)).first;
        }
        CheckName(line, LookUp(name), shown, "picture");
        for (const Outcome& outcome : cached->second) {
            Report(line, outcome, shown);
        }
    }

    std::vector<Outcome> PictureOutcomes(const std::string& name, const std::string& shown)
    {
        const DataPathLookup& lookup = LookUp(name);
        if (!lookup.found && !name.empty()) {
            // Reported without opening it: the decoder would list its folder
            // again for every missing name.
            return { Missing(name, lookup, shown, "picture", "picture-missing") };
        }
        const PictureInspection picture = InspectPicture(root_, name, lines_.encoding());
        auto failed = [&](std::string code, std::string message) {
            return std::vector<Outcome> { { Severity::Error, std::move(code), std::move(message), {} } };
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
        std::vector<Outcome> outcomes = SizeOutcomes(picture.width, picture.height, shown);
        if (picture.data_ended_at_row) {
            const int rows = *picture.data_ended_at_row;
            outcomes.push_back({ Severity::Warning, "picture-stops-early",
                "picture " + shown + " stops early: "
                    + (rows >= 0 ? "only its top " + std::to_string(rows) + " of "
                                + std::to_string(picture.height) + " rows decode, the rest shows grey"
                                 : std::string(
                                     "its last scans are cut short, so it shows blurred or grey in part")),
                {} });
        }
        return outcomes;
    }

    static std::vector<Outcome> SizeOutcomes(int width, int height, const std::string& shown)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string page = std::to_string(kPageWidth) + "x" + std::to_string(kPageHeight);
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

    void CheckText(const StoryWalk::Text& text)
    {
        // Stories repeat their lines ("...", a name): each is measured once.
        auto measured = widths_.find(text.shown);
        if (measured == widths_.end()) {
            measured = widths_.emplace(text.shown, width_.PixelWidth(text.shown)).first;
        }
        const int width = measured->second;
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
        for (const std::string_view keyword : { kKeepMusicCue, kStopMusicCue }) {
            if (NearMiss(cue.cue, lines_.encoding(), keyword)) {
                // The player opens it as a file, which fails: one finding.
                Add(cue.line, Severity::Error, "cue-near-miss",
                    Shown(cue.cue) + " is not the cue \"" + std::string(keyword) + "\": write \""
                        + std::string(keyword)
                        + "\" (letter case, width and blanks count); the player takes it for a sound file "
                          "name and ends the story with the sound box");
                return;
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
        const DataPathLookup& lookup = LookUp(cue.cue);
        CheckName(cue.line, lookup, shown, "sound");
        auto cached = sounds_.find(cue.cue);
        if (cached == sounds_.end()) {
            cached = sounds_.emplace(cue.cue, SoundOutcome(cue.cue, lookup, shown)).first;
        }
        if (cached->second) {
            Report(cue.line, *cached->second, shown);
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

    CheckReport& report_;
    const ScenarioLines& lines_;
    fs::path root_;
    TextWidth& width_;
    ListedFolders listed_;
    std::map<std::string, DataPathLookup> lookups_;
    bool told_cp437_ = false; // the names' warning comes once a story
    std::map<fs::path, NearNames> near_names_;
    std::map<std::string, std::vector<Outcome>> pictures_;
    std::map<std::string, std::optional<Outcome>> sounds_;
    std::unordered_map<std::string, int> widths_;
};

} // namespace

CheckReport CheckStory(const fs::path& story_root, TextWidth& width)
{
    CheckReport report;
    const fs::path scenario = ResolveDataPath("data.txt", story_root);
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
            "no scenario: data\\data.txt (" + scenario.string() + ") " + why, "data\\data.txt", {} });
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
