#include "platform/PosixLauncher.h"
#include "settings/ProgramFiles.h"
#include "ui/About.h"
#include "ui/Glyphs.h"
#include "ui/QtDialogs.h"
#include "ui/Zembrot1.h"

#include <QApplication>

#include <cstdio>
#include <optional>

int main(int argc, char* argv[]) {
    // Wayland lets no program place its own window, so the saved position
    // could not be kept; XWayland can, unless the user chose a platform. Wayland
    // stays the fallback for a session without XWayland.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    // Beside the program, or in per-user folders when it was installed or its
    // folder cannot be written; never the root or the current folder.
    const std::optional<zembrot::ProgramFiles> programFiles =
        zembrot::ChooseProgramFiles(zembrot::FindProgramFacts());
    if (!programFiles) {
        std::fputs("zembrot: Cannot find a home folder for the settings; set HOME\n", stderr);
        return 1;
    }

    QApplication app(argc, argv);
    app.setWindowIcon(ProgramIcon());

    QtDialogs dialogs;
    zembrot::PosixLauncher launcher;
    TForm1 form(dialogs, launcher, *programFiles);
    TAboutBox aboutBox;
    form.setAboutBox(&aboutBox);
    form.show();
    return app.exec();
}
