#include "check/story_check.h"

#include <algorithm>
#include <cstdio>

namespace pavo {
namespace {

const char* SeverityName(Finding::Severity severity)
{
    return severity == Finding::Severity::Error ? "error" : "warning";
}

std::string Counted(std::size_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A JSON string; the text is made valid UTF-8 first (a path on disk may hold
// any bytes).
std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : ValidUtf8(text)) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// A message for a terminal: valid UTF-8, with every control character (C0,
// DEL and C1) written as "\xHH", so that a name holding an escape sequence
// cannot retitle, clear or recolour the terminal.
std::string TerminalSafe(std::string_view text)
{
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const auto byte = static_cast<unsigned char>(valid[i]);
        // 0x100 lies above every byte value, so it marks a character that needs no escape.
        unsigned control = 0x100;
        if (byte < 0x20 || byte == 0x7F) {
            control = byte;
        } else if (byte == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) < 0xA0) {
            // The increment also steps over the lead byte 0xC2, so the pair C2 85 comes out as the
            // single escape \x85.
            control = static_cast<unsigned char>(valid[++i]); // U+0080 to U+009F
        }
        if (control == 0x100) {
            out += valid[i];
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", control);
        out += escaped;
    }
    return out;
}

std::size_t ErrorsOf(const CheckReport& report)
{
    return static_cast<std::size_t>(std::count_if(report.findings.begin(), report.findings.end(),
        [](const Finding& finding) { return finding.severity == Finding::Severity::Error; }));
}

// A JSON string, or null for an empty text.
std::string JsonStringOrNull(std::string_view text)
{
    return text.empty() ? "null" : JsonString(text);
}

std::string JsonNumberOrNull(std::int64_t number)
{
    return number > 0 ? std::to_string(number) : "null";
}

} // namespace

std::string FormatFinding(const Finding& finding, const std::filesystem::path& scenario)
{
    std::string out = TerminalSafe(scenario.string()) + ":";
    if (finding.line > 0) {
        // Findings are about whole lines: the column is the first.
        out += std::to_string(finding.line) + ":1:";
    }
    return out + " " + SeverityName(finding.severity) + ": " + TerminalSafe(finding.message) + " ["
        + finding.code + "]";
}

std::string FormatFindings(const CheckReport& report)
{
    std::string out;
    for (const Finding& finding : report.findings) {
        out += FormatFinding(finding, report.scenario) + "\n";
    }
    const std::size_t errors = ErrorsOf(report);
    out += Counted(errors, "error") + ", " + Counted(report.findings.size() - errors, "warning") + "; "
        + (report.scenario_found ? std::string("the scenario is ") + NameOf(report.encoding) : "no scenario")
        + "\n";
    return out;
}

std::string FormatFindingsJson(const CheckReport& report)
{
    const std::string path = JsonString(report.scenario.string());
    const std::size_t errors = ErrorsOf(report);
    std::string out = "{\"version\": 1, \"scenario\": " + path
        + ", \"encoding\": " + (report.scenario_found ? JsonString(NameOf(report.encoding)) : "null")
        + ", \"summary\": {\"errors\": " + std::to_string(errors)
        + ", \"warnings\": " + std::to_string(report.findings.size() - errors) + "}, \"findings\": [";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const Finding& finding = report.findings[i];
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"path\": " + path + ", \"line\": " + JsonNumberOrNull(finding.line) + ", \"page\": "
            + JsonNumberOrNull(finding.page) + ", \"severity\": \"" + SeverityName(finding.severity)
            + "\", \"code\": " + JsonString(finding.code) + ", \"message\": " + JsonString(finding.message)
            + ", \"name\": " + JsonStringOrNull(finding.name)
            + ", \"file\": " + JsonStringOrNull(finding.file.string())
            + ", \"suggestion\": " + JsonStringOrNull(finding.suggestion) + "}";
    }
    return out + (report.findings.empty() ? "]}\n" : "\n]}\n");
}

} // namespace pavo
