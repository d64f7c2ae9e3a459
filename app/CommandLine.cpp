// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include "app/CommandLineRules.h"
#include "app/ProgramName.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

namespace {

// The options Qt itself reads from the command line of a window program
// (QGuiApplication, QApplication and the X11 platform). They are known here
// so that they are not refused, and handed on to Qt alone: Qt would take
// them from any place in argv, even after "--".
struct ToolkitOption {
    const char* name;
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"testability", false},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
};

// The parser works on QStrings. Each byte is taken as one Latin-1 character,
// which gives every byte back exactly: the option names are ASCII, and names
// and paths keep the bytes the file system spells them.
QString FromBytes(const char* bytes) {
    return QString::fromLatin1(bytes);
}
std::string ToBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// Qt's help with a usage line of our own: without an application object Qt
// cannot name the program.
std::string HelpText(const QCommandLineParser& parser) {
    std::string text = ToBytes(parser.helpText());
    text.erase(0, text.find('\n'));
    return "Usage: " + std::string(kAppName) + " [options] [FILE...]" + text;
}

// The program's own options, and Qt's, known to the parser.
class Options final {
public:
    explicit Options(QCommandLineParser& parser);

    const QCommandLineOption help{QStringList{"h", "help", "?"},
                                  QStringLiteral("Print this help and exit.")};
    const QCommandLineOption version{QStringList{"v", "version"},
                                     QStringLiteral("Print the version and exit.")};
    const QCommandLineOption script{QStringLiteral("script"),
                                    QStringLiteral("Load the script from SCRIPT."),
                                    QStringLiteral("SCRIPT")};
    const QCommandLineOption output{
        QStringLiteral("output"),
        QStringLiteral("Write the batch to BATCH without a window, as Run Process does in "
                       "the Save mode, and exit."),
        QStringLiteral("BATCH")};
    const QCommandLineOption namesFrom{
        QStringLiteral("names-from"),
        QStringLiteral("Also process the names in LIST (- for standard input), one a line."),
        QStringLiteral("LIST")};
    const QCommandLineOption nulSeparated{
        QStringList{"0", "null"},
        QStringLiteral("The names in LIST end in a NUL byte, as find -print0 writes them.")};
    const QCommandLineOption execute{
        QStringLiteral("execute"),
        QStringLiteral("Then run BATCH with /bin/sh in its folder, in the foreground, and "
                       "exit with its status (125 when zembrot itself fails).")};
    const QCommandLineOption jobs{
        QStringLiteral("jobs"),
        QStringLiteral("With --execute: run each file's lines as a job of its own, N at "
                       "once; exit 0 when every job succeeds and 123 when one fails."),
        QStringLiteral("N")};
    const QCommandLineOption rawNames{
        QStringLiteral("raw-names"),
        QStringLiteral("Write each name into the batch as it is, instead of escaping it for "
                       "its place in the script.")};
    const QCommandLineOption moreTokens{
        QStringLiteral("more-tokens"),
        QStringLiteral("Also take $6 (the name with its extensions), $7 (the name up to its "
                       "last dot) and $8 (the file's number) as tokens.")};

    // The program's own options, each once.
    std::vector<const QCommandLineOption*> own() const {
        return {&help,         &version, &script, &output,   &namesFrom,
                &nulSeparated, &execute, &jobs,   &rawNames, &moreTokens};
    }
};

Options::Options(QCommandLineParser& parser) {
    // Qt's options are single-dash words (-platform); our own short ones are
    // single letters, so nothing is lost.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Makes one batch file from a script: the script is expanded once for every\n"
        "FILE, in order, its tokens $1 .. $5 standing for parts of the file's name,\n"
        "each name escaped for its place in the script. Without --output the window\n"
        "opens with the files listed; --output - writes the batch to standard output."));
    for (const QCommandLineOption* option : own())
        parser.addOption(*option);
    for (const ToolkitOption& toolkit : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(toolkit.name));
        if (toolkit.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A file to process; a folder or a name that "
                                                "does not exist is listed all the same."),
                                 QStringLiteral("[FILE...]"));
}

// The options as Qt read them.
GivenOptions Given(const QCommandLineParser& parser, const Options& options) {
    const auto value = [&parser](const QCommandLineOption& option) {
        return parser.isSet(option) ? std::optional<std::string>(ToBytes(parser.value(option)))
                                    : std::nullopt;
    };
    GivenOptions given;
    given.script = value(options.script);
    given.output = value(options.output);
    given.namesFrom = value(options.namesFrom);
    given.jobs = value(options.jobs);
    given.nulSeparated = parser.isSet(options.nulSeparated);
    given.execute = parser.isSet(options.execute);
    given.rawNames = parser.isSet(options.rawNames);
    given.moreTokens = parser.isSet(options.moreTokens);
    const std::vector<const QCommandLineOption*> own = options.own();
    for (const QString& name : parser.optionNames()) {
        const auto option = std::find_if(own.begin(), own.end(), [&name](const auto* known) {
            return known->names().contains(name);
        });
        if (option != own.end())
            given.named.emplace_back(static_cast<std::size_t>(option - own.begin()), ToBytes(name));
    }
    for (const QString& operand : parser.positionalArguments())
        given.operands.push_back(ToBytes(operand));
    return given;
}

// Qt's own options as given, one argument each, for the window's QApplication.
std::vector<std::string> ToolkitArguments(const QCommandLineParser& parser) {
    std::vector<std::string> arguments;
    for (const ToolkitOption& toolkit : kToolkitOptions) {
        const QString name = QString::fromLatin1(toolkit.name);
        if (!parser.isSet(name))
            continue;
        const std::string option = '-' + std::string(toolkit.name);
        if (!toolkit.takesValue) {
            arguments.push_back(option);
            continue;
        }
        for (const QString& value : parser.values(name)) {
            arguments.push_back(option);
            arguments.push_back(ToBytes(value));
        }
    }
    return arguments;
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv,
                             const std::optional<std::string>& currentFolder) {
    QCommandLineParser parser;
    const Options options(parser);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FromBytes(argv[i]);
    const bool parsed = parser.parse(arguments);
    const bool execute = parser.isSet(options.execute);
    if (!parsed)
        return RefusedCommandLine(ToBytes(parser.errorText()), execute);

    if (parser.isSet(options.help))
        return PrintedText(HelpText(parser));
    if (parser.isSet(options.version))
        return PrintedText(std::string(kAppName) + ' ' + kAppVersion + '\n');
    CommandLine line = CheckOptions(Given(parser, options), currentFolder);
    if (line.action != CommandLine::Action::Refuse)
        line.toolkitArguments = ToolkitArguments(parser);
    return line;
}
