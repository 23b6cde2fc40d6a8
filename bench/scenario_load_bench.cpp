// Loading a long scenario, as start-up does (ReadWholeFile, then
// ScenarioLines::Load, which splits lines as they are read), against reading the same file into memory alone.
// The file: 1,000,000 CP932 lines of 10 to 40 bytes with CR LF ends.
// Usage: scenario_load_bench [lines] [repetitions]

#include "core/story_files.h"
#include "result_line.h"
#include "scenario/scenario_lines.h"
#include "timing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace pavo;
using namespace pavo::bench;

std::uint32_t Next(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Lines as stories have them: mostly double-byte text (hiragana, katakana,
// kanji, full-width punctuation) with some ASCII, and now and then a file
// name or a cue.
std::string ScenarioBytes(int line_count)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(line_count) * 28);
    std::uint32_t state = 0x2545F491;
    for (int i = 0; i < line_count; ++i) {
        const std::size_t length = 10 + Next(state) % 31;
        std::string line;
        if (i % 6 == 0) {
            line = "picture" + std::to_string(i % 997) + ".jpg";
        } else if (i % 6 == 4) {
            line = "bgm" + std::to_string(i % 13) + "_loop.wav";
        }
        while (line.size() < length) {
            const std::uint32_t r = Next(state);
            if (line.size() + 1 == length || r % 8 == 0) {
                line += static_cast<char>('!' + r % 90);
                continue;
            }
            switch (r % 4) {
            case 0: // hiragana
                line += '\x82';
                line += static_cast<char>(0x9F + (r >> 8) % 83);
                break;
            case 1: // katakana
                line += '\x83';
                line += static_cast<char>(0x40 + (r >> 8) % 63);
                break;
            case 2: // kanji, first level
                line += static_cast<char>(0x88 + (r >> 8) % 8);
                line += static_cast<char>(0x9F + (r >> 16) % 94);
                break;
            default: // punctuation
                line += '\x81';
                line += static_cast<char>(0x40 + (r >> 8) % 60);
                break;
            }
        }
        text += line.substr(0, length);
        text += "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const int line_count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("pavo_bench_scenario_" + std::to_string(::getpid()) + ".txt");
    {
        const std::string bytes = ScenarioBytes(line_count);
        std::ofstream(file, std::ios::binary) << bytes;
    }
    const auto size = std::filesystem::file_size(file);

    std::vector<double> read_ms;
    std::vector<double> load_ms;
    std::vector<double> split_ms;
    for (int i = -1; i < repetitions; ++i) {
        // The destructions stay out of the timed part.
        {
            std::string bytes;
            read_ms.push_back(TimeMs([&] { bytes = ReadWholeFile(file, "data.txt"); }));
        }
        {
            std::optional<ScenarioLines> lines;
            load_ms.push_back(TimeMs([&] { lines.emplace(ReadWholeFile(file, "data.txt")); }));
            // Lines are split as they are first read: splitting them all is
            // what reading the whole story costs, spread over its pages.
            bool complete = false;
            split_ms.push_back(
                TimeMs([&] { complete = lines->Has(line_count - 1) && !lines->Has(line_count); }));
            if (!complete) {
                std::fprintf(stderr, "scenario_load_bench: wrong line count\n");
                return 1;
            }
        }
        if (i < 0) {
            read_ms.clear();
            load_ms.clear();
            split_ms.clear();
        }
    }
    std::filesystem::remove(file);

    const double read = Median(read_ms);
    const double load = Median(load_ms);
    const double split = Median(split_ms);
    std::printf(
        "scenario of %d lines, %.1f MB: read %.1f ms, read + Load %.1f ms, splitting every line %.1f ms "
        "(medians of %d)\n",
        line_count, static_cast<double>(size) / 1e6, read, load, split, repetitions);
    const std::string lines = std::to_string(line_count / 1000) + "k";
    PrintResult({ "Scenario load, " + lines + " lines (read + ScenarioLines::Load)", Format("%.1f ms", load),
        "ReadWholeFile " + Format("%.1f ms", read), load / read, 3.0 });
    PrintResult({ "  splitting every line, spread over the pages read", Format("%.1f ms", split),
        "ReadWholeFile " + Format("%.1f ms", read), split / read, 0 });
    return 0;
}
