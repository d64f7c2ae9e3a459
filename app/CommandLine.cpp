#include "app/CommandLine.h"

#include "app/ProgramName.h"
#include "core/DesignedTexts.h"
#include "core/NameList.h"
#include "core/PathStyle.h"
#include "core/RunChoices.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstdio>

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

// A refusal of a command line that asked to run the batch says so: its
// status must not pass for the batch's.
CommandLine Refusal(std::string text, bool execute) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.text = std::move(text);
    line.execute = execute;
    return line;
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

CommandLine PrintText(std::string text) {
    CommandLine line;
    line.action = CommandLine::Action::PrintText;
    line.text = std::move(text);
    return line;
}

bool ToStandardOutput(const QCommandLineParser& parser, const Options& options) {
    return parser.isSet(options.output) && parser.value(options.output) == QLatin1String("-");
}

// Options that make sense only with another one, or not with it.
std::optional<std::string> MissingOption(const QCommandLineParser& parser, const Options& options) {
    for (const QCommandLineOption* option :
         {&options.execute, &options.rawNames, &options.moreTokens}) {
        if (parser.isSet(*option) && !parser.isSet(options.output))
            return "--" + ToBytes(option->names().constFirst()) + " needs --output";
    }
    if (parser.isSet(options.jobs) && !parser.isSet(options.execute))
        return "--jobs needs --execute";
    if (parser.isSet(options.nulSeparated) && !parser.isSet(options.namesFrom))
        return "-0 needs --names-from";
    if (parser.isSet(options.execute) && ToStandardOutput(parser, options))
        return "--execute cannot run a batch written to standard output";
    return std::nullopt;
}

// An option of the program's own given twice: which one was meant is no guess to make.
std::optional<std::string> RepeatedOption(const QCommandLineParser& parser,
                                          const Options& options) {
    std::vector<const QCommandLineOption*> seen;
    for (const QString& name : parser.optionNames()) {
        for (const QCommandLineOption* option : options.own()) {
            if (!option->names().contains(name))
                continue;
            if (std::find(seen.begin(), seen.end(), option) != seen.end())
                return (name.size() == 1 ? "-" : "--") + ToBytes(name) + " is given twice";
            seen.push_back(option);
        }
    }
    return std::nullopt;
}

// The value of --jobs: a number from 1 to the most jobs at once.
std::optional<int> JobsAtOnce(const QString& value) {
    const std::string digits = ToBytes(value);
    int jobs = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), jobs);
    if (error != std::errc() || end != digits.data() + digits.size() || jobs < 1 ||
        jobs > zembrot::kMaxJobsAtOnce)
        return std::nullopt;
    return jobs;
}

bool IsRelative(const QString& name) {
    return !zembrot::IsAbsolute(ToBytes(name));
}

// Whether a name or path is relative, and so needs the current folder.
bool NeedsCurrentFolder(const QCommandLineParser& parser, const Options& options) {
    const QStringList operands = parser.positionalArguments();
    const auto relativeValue = [&parser](const QCommandLineOption& option) {
        return parser.isSet(option) && IsRelative(parser.value(option));
    };
    return std::any_of(operands.begin(), operands.end(), IsRelative) ||
           relativeValue(options.script) ||
           (relativeValue(options.output) && !ToStandardOutput(parser, options)) ||
           (relativeValue(options.namesFrom) &&
            parser.value(options.namesFrom) != QLatin1String("-"));
}

// The files, the script, the batch and the list, made absolute.
void TakeNames(const QCommandLineParser& parser, const Options& options, CommandLine& line) {
    const auto absolute = [&line](const QString& name) {
        return zembrot::AbsoluteName(ToBytes(name), line.currentFolder);
    };
    for (const QString& operand : parser.positionalArguments())
        line.files.push_back(absolute(operand));
    if (parser.isSet(options.script))
        line.scriptFile = absolute(parser.value(options.script));
    if (parser.isSet(options.output))
        line.outputFile = ToStandardOutput(parser, options)
                              ? std::string("-")
                              : absolute(parser.value(options.output));
    if (parser.isSet(options.namesFrom)) {
        const QString list = parser.value(options.namesFrom);
        line.namesFrom = list == QLatin1String("-") ? std::string("-") : absolute(list);
    }
    line.nameSeparator = parser.isSet(options.nulSeparated) ? '\0' : '\n';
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
        return Refusal(ToBytes(parser.errorText()), execute);

    if (parser.isSet(options.help))
        return PrintText(HelpText(parser));
    if (parser.isSet(options.version))
        return PrintText(std::string(kAppName) + ' ' + kAppVersion + '\n');
    if (const std::optional<std::string> repeated = RepeatedOption(parser, options))
        return Refusal(*repeated, execute);
    if (const std::optional<std::string> missing = MissingOption(parser, options))
        return Refusal(*missing, execute);
    std::optional<int> jobs;
    if (parser.isSet(options.jobs) && !(jobs = JobsAtOnce(parser.value(options.jobs))))
        return Refusal("--jobs needs a number from 1 to " + std::to_string(zembrot::kMaxJobsAtOnce),
                       execute);
    if (!currentFolder && NeedsCurrentFolder(parser, options))
        return Refusal(std::string(zembrot::kNoCurrentFolderText), execute);

    CommandLine line;
    line.action = parser.isSet(options.output) ? CommandLine::Action::WriteBatch
                                               : CommandLine::Action::OpenWindow;
    line.currentFolder = currentFolder.value_or(std::string());
    TakeNames(parser, options, line);
    line.execute = execute;
    line.jobs = jobs.value_or(0);
    line.rawNames = parser.isSet(options.rawNames);
    line.moreTokens = parser.isSet(options.moreTokens);
    line.toolkitArguments = ToolkitArguments(parser);
    return line;
}

void PrintCommandLineError(const zembrot::Error& error) {
    if (error.path().empty())
        PrintCommandLineError(error.what());
    else
        PrintCommandLineError(std::string(error.what()) + ": " + error.path());
}

int OwnFailureStatus(const CommandLine& line) {
    return line.execute ? 125 : 1;
}

void PrintCommandLineError(std::string_view text) {
    std::fprintf(stderr, "%s: %.*s\n", kAppName, static_cast<int>(text.size()), text.data());
}

void PrintCommandLineWarning(std::string_view text) {
    std::fprintf(stderr, "%s: warning: %.*s\n", kAppName, static_cast<int>(text.size()),
                 text.data());
}
