#include "app/command_line.h"

#include "app/key_list.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <string>
#include <vector>

#ifndef PAVO_VERSION
#define PAVO_VERSION "unknown"
#endif
#ifndef PAVO_COPYRIGHT
#define PAVO_COPYRIGHT "Copyright (c) the pavolinde developers"
#endif

namespace pavo {
namespace {

// The help, in parts: the usage lines, what the program does, then tables
// of the options and of the window's keys (a term and its text, the text
// wrapped under itself).
// --version, as GNU programs say it: the version, the copyright (LICENSE's
// line) and the licence.
constexpr const char* kVersion = "pavolinde " PAVO_VERSION "\n" PAVO_COPYRIGHT "\n"
                                 "License: MIT <https://opensource.org/licenses/MIT>.\n"
                                 "This is free software: you are free to change and redistribute it.\n"
                                 "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr const char* kUsage = R"(Usage: pavolinde [OPTION]... [STORY]
  or:  pavolinde --check [--json] [STORY]
  or:  pavolinde --transcript OUT.html|- [STORY]
)";

constexpr const char* kDescription
    = R"(Reads a picture novel: pictures with three lines of text over them, turned
page by page, with background music.

STORY is the folder that holds data/ (with the scenario data/data.txt), the
data folder itself, or its data.txt. Without STORY the story is read from
the working directory. The bookmark is kept in the story's data/shiori.txt.
)";

struct HelpRow {
    std::string term;
    std::string text; // lines after the first are indented under it
};

const std::vector<HelpRow> kOptions = {
    { "--choose",
        "without STORY, pick the story folder in a dialog that starts at\n"
        "the folder chosen last time; a folder without a story asks again" },
    { "--resume", "open the story at its bookmark, as the bookmark menu does" },
    { "--page N", "open the story at page N, the same way" },
    { "--continue",
        "open the story at the page it was left at (page 1 the first\n"
        "time); with a story, --choose or --continue the page is kept\n"
        "when the window closes" },
    { "--fullscreen", "start in full screen" },
    { "--check",
        "check the story for what a reader would meet (pictures and\n"
        "sounds that cannot be opened, a missing end marker, ...):\n"
        "one line per finding (PATH:LINE:COLUMN: SEVERITY: MESSAGE\n"
        "[CODE]), then a summary; opens no window" },
    { "--json", "with --check: the findings as one JSON object" },
    { "--watch",
        "read the story again, as F5 does, whenever data.txt or a file\n"
        "it names changes (for authors; with or without --page)" },
    { "--transcript OUT",
        "write every page to OUT.html as one HTML page (its picture as\n"
        "shown, its text, its number and sound cue), or with OUT \"-\"\n"
        "the pages' text to standard output; opens no window" },
    { "-h, --help", "print this help and exit" },
    { "-v, --version", "print the version and exit" },
};

constexpr const char* kClosing
    = R"(Qt's own options (-platform NAME, -display NAME, ...) are accepted as well.
The folder last chosen and the page each story was left at are kept in
$XDG_STATE_HOME/pavolinde/ (~/.local/state/pavolinde/); the volume, the
text's look and the zoom in $XDG_CONFIG_HOME/pavolinde/ (~/.config/pavolinde/).
Every message box is also told on standard error, one line each.

Exit status: 0 when the program ran (whatever it said in a box), 2 for a
usage error, 1 when this help or the version cannot be written. With
--check: 0 without errors (warnings allowed), 1 with errors, 2 for a usage
error or when there is no scenario at all. With --transcript: 0 when it is
written, 1 when it cannot be, 2 for a usage error or without a scenario.
)";

// A table under its heading: terms in a column of their own, texts in a
// second column as wide as the longest term needs.
std::string HelpTable(const char* heading, const std::vector<HelpRow>& rows)
{
    std::size_t width = 0;
    for (const HelpRow& row : rows) {
        width = std::max(width, row.term.size());
    }
    // Left margin, widest term and gap. With "-v, --version" (13) as the widest term, texts start
    // after 17 columns, and "--json" is padded with 13 + 2 - 6 = 9 spaces to reach the same
    // column.
    const std::string indent(2 + width + 2, ' ');
    std::string table = std::string(heading) + "\n";
    for (const HelpRow& row : rows) {
        std::string text = row.text;
        // The search goes on from just after the line break; the spaces inserted there hold no
        // break, so each one is indented once.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            text.insert(at + 1, indent);
        }
        table += "  " + row.term + std::string(width + 2 - row.term.size(), ' ') + text + "\n";
    }
    return table;
}

std::string Help()
{
    // The key rows come from WindowKeys(), so the help needs no key list of its own.
    std::vector<HelpRow> keys;
    for (const KeyListRow& row : WindowKeys()) {
        keys.push_back({ row.keys, row.does });
    }
    // Each part ends its own last line, so an added line break makes one blank line between parts.
    return std::string(kUsage) + kDescription + "\n" + HelpTable("Options:", kOptions) + "\n"
        + HelpTable("Keys in the window:", keys) + "\n" + kClosing;
}

// Qt's options that the application object reads, and whether each takes a
// value. Qt accepts them with one dash or two.
bool IsQtOption(const QString& argument, bool& takes_value)
{
    // These names are followed by a separate argument. One missing here would leave its value
    // behind to be taken for the story.
    static const QSet<QString> with_value = { "platform", "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display",
        "name", "style", "stylesheet", "dialogs" };
    static const QSet<QString> without_value
        = { "reverse", "widgetcount", "nograb", "dograb", "sync", "testability" };
    if (!argument.startsWith(QLatin1Char('-'))) {
        return false;
    }
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // This one carries its value after the equals sign, so no further argument belongs to it.
    if (name.startsWith(QLatin1String("qmljsdebugger="))) {
        takes_value = false;
        return true;
    }
    takes_value = with_value.contains(name);
    return takes_value || without_value.contains(name);
}

CommandLine Exit(int status, std::string out, std::string err)
{
    CommandLine line;
    line.action = CommandLine::Action::Exit;
    line.exit_status = status;
    line.standard_output = std::move(out);
    line.standard_error = std::move(err);
    return line;
}

// The message goes to standard error and standard output stays empty, so a script reading the
// output gets no stray text.
CommandLine UsageError(const QString& message)
{
    return Exit(2, {},
        "pavolinde: " + message.toStdString() + "\n" + kUsage
            + "Try 'pavolinde --help' for more information.\n");
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QStringList own;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool takes_value = false;
        if (i > 0 && arguments[i] != QLatin1String("--") && IsQtOption(arguments[i], takes_value)) {
            i += takes_value ? 1 : 0;
            continue;
        }
        own.append(arguments[i]);
        if (arguments[i] == QLatin1String("--")) {
            own.append(arguments.mid(i + 1));
            break;
        }
    }
    if (own.isEmpty()) {
        own.append(QStringLiteral("pavolinde"));
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({ "h", "help" }, "print this help and exit");
    const QCommandLineOption version({ "v", "version" }, "print the version and exit");
    const QCommandLineOption choose("choose", "pick the story folder in a dialog");
    const QCommandLineOption check("check", "check the story");
    const QCommandLineOption json("json", "the findings as JSON");
    const QCommandLineOption resume("resume", "open at the bookmark");
    const QCommandLineOption page("page", "open at page N", "N");
    const QCommandLineOption full_screen("fullscreen", "start in full screen");
    const QCommandLineOption continue_reading("continue", "open where the story was left");
    const QCommandLineOption watch("watch", "read the story again when its files change");
    const QCommandLineOption transcript("transcript", "write the story's pages", "OUT");
    parser.addOption(resume);
    parser.addOption(page);
    parser.addOption(full_screen);
    parser.addOption(continue_reading);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(choose);
    parser.addOption(check);
    parser.addOption(json);
    parser.addOption(watch);
    parser.addOption(transcript);
    parser.addPositionalArgument("STORY", "the story");
    if (!parser.parse(own)) {
        return UsageError(parser.errorText());
    }
    if (parser.isSet(help)) {
        return Exit(0, Help(), {});
    }
    if (parser.isSet(version)) {
        return Exit(0, kVersion, {});
    }
    const QStringList stories = parser.positionalArguments();
    if (stories.size() > 1) {
        return UsageError("one story at a time: " + stories.join(QLatin1Char(' ')));
    }
    CommandLine line;
    if (parser.isSet(json) && !parser.isSet(check)) {
        return UsageError("--json goes with --check");
    }
    if (parser.isSet(resume) && parser.isSet(page)) {
        return UsageError("--resume and --page do not go together");
    }
    if (parser.isSet(page)) {
        bool number = false;
        const int value = parser.value(page).toInt(&number);
        if (!number || value < 1) {
            return UsageError("--page takes a page number, 1 or more: " + parser.value(page));
        }
        line.page = value;
    }
    if (parser.isSet(continue_reading) && (parser.isSet(resume) || parser.isSet(page))) {
        return UsageError("--continue does not go with --resume or --page");
    }
    line.resume = parser.isSet(resume);
    line.full_screen = parser.isSet(full_screen);
    line.continue_reading = parser.isSet(continue_reading);
    line.watch = parser.isSet(watch);
    if (parser.isSet(transcript)) {
        if (parser.isSet(check) || parser.isSet(choose) || line.resume || line.page != 0 || line.full_screen
            || line.watch || line.continue_reading) {
            return UsageError("--transcript opens no window and checks nothing: it goes with a story alone");
        }
        if (parser.value(transcript).isEmpty()) {
            return UsageError("--transcript takes a file to write, or - for standard output");
        }
        line.action = CommandLine::Action::Transcript;
        line.transcript = QFile::encodeName(parser.value(transcript)).toStdString();
    } else if (parser.isSet(check)) {
        if (parser.isSet(choose)) {
            return UsageError("--check and --choose do not go together");
        }
        if (line.resume || line.page != 0 || line.full_screen || line.watch || line.continue_reading) {
            return UsageError(
                "--check opens no window: --resume, --page, --continue, --fullscreen and --watch "
                "do not go with it");
        }
        line.action = CommandLine::Action::Check;
        line.json = parser.isSet(json);
    } else if (parser.isSet(choose) && stories.isEmpty()) {
        // With a story (a launcher's "Open With") it is read as given.
        line.action = CommandLine::Action::Choose;
        return line;
    }
    if (!stories.isEmpty()) {
        if (stories.front().isEmpty()) {
            return UsageError("the story is an empty name");
        }
        // The bytes the file system knows the name by.
        line.story = QFile::encodeName(stories.front()).toStdString();
    }
    return line;
}

} // namespace pavo
