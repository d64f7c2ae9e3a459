// SPDX-License-Identifier: MIT
// Runs a batch in the window's run pane, as Run Process does in Execute mode,
// and says how long it took and how long the window kept events waiting
// meanwhile:
//   pane_window NAMES SCRIPT     the names (one a line) and the script file
// The window is shown (on the offscreen platform, or a display) at 800 x 600
// with the pane in view, its output updating. While the batch runs, another
// thread posts an event to the window every 10 ms; the time from each post to
// its handling is the time a click would wait. Prints one line:
//   run 3.104 s, 301 events waited: median 0.1 ms, 99th 8.2 ms, most 12.5 ms
// Exits 1 when the batch did not finish with exit status 0.
#include "core/NameList.h"
#include "platform/FileIo.h"
#include "platform/SystemLauncher.h"
#include "settings/ProgramFiles.h"
#include "ui/QtDialogs.h"
#include "ui/RunPane.h"
#include "ui/Zembrot1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// An event stamped when it was posted.
class Probe final : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    Probe()
        : QEvent(kind())
        , posted(Clock::now()) {}
    const Clock::time_point posted;
};

// Takes the probes on the window's thread and notes how long each waited.
class ProbeReceiver final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != Probe::kind())
            return QObject::event(event);
        waits.push_back(std::chrono::duration<double, std::milli>(
                            Clock::now() - static_cast<Probe*>(event)->posted)
                            .count());
        return true;
    }
    std::vector<double> waits;
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pane_window NAMES SCRIPT\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::string list;
    if (zembrot::ReadRegularFile(argv[1], list, std::numeric_limits<std::size_t>::max()) != 0) {
        std::fprintf(stderr, "pane_window: cannot read %s\n", argv[1]);
        return 1;
    }
    zembrot::NameList names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\n', at), list.size());
        if (end > at)
            names.push_back(std::string_view(list).substr(at, end - at));
        at = end + 1;
    }
    list.clear();

    const QTemporaryDir folder;
    QtDialogs dialogs;
    zembrot::SystemLauncher launcher({.useTerminal = false, .shell = {}});
    TForm1 form(dialogs, launcher,
                zembrot::FilesBesideProgram(QFile::encodeName(folder.path()).toStdString() + '/'));
    form.resize(800, 600);
    form.show();
    form.WMDropFiles(std::move(names));
    form.OpenScript(argv[2]);

    ProbeReceiver receiver;
    std::atomic<bool> probing{true};
    std::thread prober;
    QElapsedTimer clock;
    QObject::connect(&form.runPane(), &RunPane::runEnded, &app, [&] {
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        probing = false;
        prober.join();
        const std::vector<double>& waits = receiver.waits;
        std::printf("run %.3f s, %zu events waited: median %.1f ms, 99th %.1f ms, most %.1f ms\n",
                    seconds, waits.size(), Percentile(waits, 0.5), Percentile(waits, 0.99),
                    Percentile(waits, 1.0));
        const QString status = form.findChild<QLabel*>(QStringLiteral("RunStatus"))->text();
        std::fprintf(stderr, "%s\n", qPrintable(status));
        QTimer::singleShot(0, &app, [&app, status] {
            app.exit(status.startsWith(QStringLiteral("Batch finished with exit status 0 ")) ? 0
                                                                                             : 1);
        });
    });
    QTimer::singleShot(0, &form, [&] {
        clock.start();
        form.findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
        prober = std::thread([&] {
            while (probing) {
                QCoreApplication::postEvent(&receiver, new Probe);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    });
    return app.exec();
}
