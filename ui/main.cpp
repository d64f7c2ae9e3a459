#include "platform/PosixLauncher.h"
#include "ui/About.h"
#include "ui/Glyphs.h"
#include "ui/QtDialogs.h"
#include "ui/Zembrot1.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    // Wayland lets no program place its own window, so the saved position
    // could not be kept; XWayland can, unless the user chose a platform. Wayland
    // stays the fallback for a session without XWayland.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    QApplication app(argc, argv);
    app.setWindowIcon(ProgramIcon());

    const QString programDirectory =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
    QtDialogs dialogs;
    zembrot::PosixLauncher launcher;
    TForm1 form(dialogs, launcher, programDirectory);
    TAboutBox aboutBox;
    form.setAboutBox(&aboutBox);
    form.show();
    return app.exec();
}
