// SPDX-License-Identifier: MIT
#include "app/WindowStart.h"

#include "ui/ErrorGuard.h"
#include "ui/Zembrot1.h"

#include <QTimer>

void StartWindow(TForm1& form, zembrot::NameList files,
                 const std::optional<std::string>& scriptFile) {
    if (!files.empty())
        form.WMDropFiles(std::move(files));
    form.show();
    if (!scriptFile)
        return;
    // Queued, so that a box saying why the script did not load stands over
    // the shown window rather than before it.
    QTimer::singleShot(0, &form, [&form, name = *scriptFile] {
        RunGuarded(&form, [&] {
            form.OpenScript(name);
            form.showScriptPresence();
        });
    });
}
