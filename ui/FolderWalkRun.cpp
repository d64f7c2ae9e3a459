// SPDX-License-Identifier: MIT
#include "ui/FolderWalkRun.h"

#include "core/NamePattern.h"
#include "platform/IoErrorText.h"
#include "platform/Parallel.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <stop_token>

namespace {

// A walk this short is over before a box could be read.
constexpr int kQuietMilliseconds = 400;

} // namespace

// Waits in two stages on one event loop, first without a box and then with one. The timer and the
// walk's end both quit the loop, so ended tells them apart.
std::optional<zembrot::FolderWalk> WalkFolderWhileWaiting(QWidget* parent,
                                                          const std::string& folder,
                                                          const zembrot::NamePattern& pattern) {
    zembrot::FolderWalk walk;
    std::exception_ptr failure;
    QEventLoop loop;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    std::stop_source stop;
    {
        // Joined before anything it writes to goes out of scope.
        const zembrot::WorkerThread walker([&, token = stop.get_token()] {
            try {
                // walk and failure are read on the window's thread only after the block has joined
                // the worker, so they need no lock.
                walk = zembrot::FilesBelowFolder(folder, pattern, token);
            } catch (...) {
                failure = std::current_exception();
            }
            // Queued, so end runs on the loop's thread: ended is touched by that thread alone, and
            // a walk that is over before exec() leaves its event waiting.
            QMetaObject::invokeMethod(&loop, end, Qt::QueuedConnection);
        });

        // At first the user's input waits, as it would for a walk on this
        // thread; then a box says what goes on and lets it be stopped.
        QTimer::singleShot(kQuietMilliseconds, &loop, [&loop] { loop.quit(); });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!ended) {
            // The range of 0 to 0 gives a busy bar, as there is no total to measure against.
            QProgressDialog progress(QStringLiteral("Looking for files below %1\u2026")
                                         .arg(QFile::decodeName(QByteArray::fromStdString(folder))),
                                     QStringLiteral("Cancel"), 0, 0, parent);
            progress.setObjectName(QStringLiteral("AddFolderProgress"));
            progress.setWindowTitle(QStringLiteral("Add Folder"));
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(0);
            // Cancel only asks the walk to stop; the loop goes on until the worker has returned
            // from it and posted end.
            QObject::connect(&progress, &QProgressDialog::canceled, &loop,
                             [&stop] { stop.request_stop(); });
            progress.show();
            // If end has run by now, its quit() is past and exec() would wait for another that
            // never comes.
            if (!ended)
                loop.exec();
        }
    }
    // A failure goes before a cancel: the exception is thrown even if Cancel was pressed too.
    if (failure)
        std::rethrow_exception(failure);
    if (walk.stopped)
        return std::nullopt;
    return walk;
}

QString FolderWalkReport(const zembrot::FolderWalk& walk, const QString& folder,
                         const QString& pattern) {
    if (walk.unreadableFolders > 0) {
        const QString first = QFile::decodeName(QByteArray::fromStdString(walk.firstUnreadable));
        const QString why = QString::fromStdString(
            zembrot::IoErrorText(walk.firstUnreadableError, walk.firstUnreadable));
        // In both texts arg(first, why) fills its two places in one pass, so a "%1" within a
        // folder's name is not taken for a place to fill.
        if (walk.unreadableFolders == 1)
            return QStringLiteral("The folder %1 could not be read, and its files were skipped "
                                  "(%2).")
                .arg(first, why);
        return QStringLiteral("%1 folders could not be read, and their files were skipped; the "
                              "first was %2 (%3).")
            .arg(walk.unreadableFolders)
            .arg(first, why);
    }
    if (walk.names.empty()) {
        if (pattern.trimmed().isEmpty())
            return QStringLiteral("There are no files below %1.").arg(folder);
        return QStringLiteral("No file below %1 matches %2.").arg(folder, pattern.trimmed());
    }
    return {};
}
