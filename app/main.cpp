// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"
#include "app/CommandLineNames.h"
#include "app/ProgramName.h"
#include "app/WindowStart.h"
#include "app/WindowlessRun.h"
#include "core/Error.h"
#include "platform/Folders.h"
#include "platform/SystemLauncher.h"
#include "settings/ProgramFiles.h"
#include "ui/About.h"
#include "ui/Glyphs.h"
#include "ui/QtDialogs.h"
#include "ui/Zembrot1.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

int OpenWindow(const CommandLine& line, char* programName) {
    // Read whole before the window opens: it keeps its own copy.
    zembrot::NameList files;
    try {
        files = WindowNames(line);
    } catch (const zembrot::Error& error) {
        PrintCommandLineError(error);
        return 1;
    }
    // Beside the program, or in per-user folders when it was installed or its
    // folder cannot be written; never the root or the current folder.
    const std::optional<zembrot::ProgramFiles> programFiles =
        zembrot::ChooseProgramFiles(zembrot::FindProgramFacts());
    if (!programFiles) {
        PrintCommandLineError("Cannot find a home folder for the settings; set HOME");
        return 1;
    }

    // Wayland lets no program place its own window, so the saved position
    // could not be kept; XWayland can, unless the user chose a platform. Wayland
    // stays the fallback for a session without XWayland.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    // Qt sees its own options and nothing else: it would take a file named
    // like one of them for an option.
    std::vector<char*> arguments{programName};
    std::vector<std::string> toolkitArguments = line.toolkitArguments;
    for (std::string& argument : toolkitArguments)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    int argumentCount = static_cast<int>(arguments.size()) - 1;

    QApplication app(argumentCount, arguments.data());
    QGuiApplication::setDesktopFileName(QStringLiteral(ZEMBROT_APP_ID));
    app.setWindowIcon(ProgramIcon());

    QtDialogs dialogs;
    zembrot::SystemLauncher launcher;
    TForm1 form(dialogs, launcher, *programFiles);
    TAboutBox aboutBox;
    form.setAboutBox(&aboutBox);
    StartWindow(form, std::move(files), line.scriptFile);
    return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    // Set before the command line is read, so that help and version name the
    // program; the name is also the window's class.
    QCoreApplication::setApplicationName(QString::fromLatin1(kAppName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));

    const CommandLine line = ParseCommandLine(argc, argv, zembrot::CurrentFolder());
    switch (line.action) {
    case CommandLine::Action::PrintText:
        std::fwrite(line.text.data(), 1, line.text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Refuse:
        PrintCommandLineError(line.text);
        return OwnFailureStatus(line);
    case CommandLine::Action::WriteBatch:
        return RunWithoutWindow(line);
    case CommandLine::Action::OpenWindow:
        break;
    }
    return OpenWindow(line, argv[0]);
}
