// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"
#include "core/RunChoices.h"
#include "engine/TerminalText.h"
#include "platform/BatchJobs.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FailedFilesModel;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSocketNotifier;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeView;
class QWidget;
class RunOutputView;

namespace zembrot {
class BatchProcess;
struct BatchEnd;
} // namespace zembrot

// The window's "Batch Run" view: a toolbar (Panel8) over a client panel
// (Panel9), made as hidden children of the window, which lays them out and
// shows them as it shows its other views.
//
// It runs a batch file that a run has just written, without blocking the
// window: /bin/sh reads the file under a terminal of its own, its output
// streams into a read-only view (the last 10,000 lines), keys typed there go
// to the batch, and a progress bar says how far the shell has read; or, with
// "Each File as a Job", each file's block runs as a job of its own, N at once,
// with a result for every file. Stop ends the run. The view is updated at
// most 20 times a second, however fast the batch prints.
class RunPane final : public QObject {
    Q_OBJECT
public:
    explicit RunPane(QWidget* window);
    ~RunPane() override;
    RunPane(const RunPane&) = delete;
    RunPane& operator=(const RunPane&) = delete;

    QFrame* toolbar() const { return m_toolbar; }
    QFrame* client() const { return m_client; }
    // Where the keyboard goes when the pane is shown.
    QWidget* focusWidget() const;
    // "Return to main menu"; Escape in the pane presses it.
    QToolButton* returnButton() const { return m_return; }

    // The choices the settings keep: where a batch runs, and whether (and how
    // many at once) each file's block runs as a job: 0 is off.
    zembrot::RunIn runIn() const;
    void setRunIn(zembrot::RunIn runIn);
    int jobs() const;
    void setJobs(int jobs);

    bool running() const { return m_process != nullptr || m_jobs != nullptr; }
    // Whether the pane shows a run, running or ended.
    bool hasRun() const { return m_hasRun; }

    // Runs the batch file a run has just written, as the choices say; names
    // are the run's names (for the files that fail), blockEnds where each
    // file's lines end in the file. note, when not empty, is shown above the
    // output. A run still going is killed first. Throws Error "Unable to run
    // <batchFile>"; the pane then shows what it showed before.
    void start(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
               std::shared_ptr<const zembrot::NameList> names, const QString& note = {});
    // Stop: SIGTERM to the batch's process group (or each job's), SIGKILL
    // 3 s later to what is left. Again, or after the end, it does nothing.
    void stop();
    // Stops the run and returns once it has ended, after Stop's grace at the
    // most; the run's events go on meanwhile, the user's wait.
    void stopAndWait();

    // Given the failed files' names, in the list's order, when "Keep Failed
    // Files" is pressed.
    std::function<void(zembrot::NameList)> keepFailedFiles;

signals:
    void runStarted();
    void runEnded();

private:
    void buildToolbar();
    void buildClient();
    void watch(int fd);
    void unwatch();
    void poll();
    void pollBatch();
    void pollJobs();
    void tick();
    void refreshLater();
    void refresh();
    void addJobOutput(const zembrot::JobResult& result);
    void finishBatch(const zembrot::BatchEnd& end);
    void finishJobs();
    void showProgress();
    void showCounts(const zembrot::JobCounts& counts, bool atEnd);
    void resetView(const QString& note);

    QFrame* m_toolbar = nullptr;
    QFrame* m_client = nullptr;
    QToolButton* m_return = nullptr;
    QToolButton* m_stop = nullptr;
    QRadioButton* m_inWindow = nullptr;
    QRadioButton* m_inTerminal = nullptr;
    QCheckBox* m_asJobs = nullptr;
    QSpinBox* m_jobsAtOnce = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_dropped = nullptr;
    RunOutputView* m_output = nullptr;
    QWidget* m_failedArea = nullptr;
    QTreeView* m_failedView = nullptr;
    FailedFilesModel* m_failed = nullptr;
    QPushButton* m_keepFailed = nullptr;

    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_pollTimer = nullptr;
    QTimer* m_refreshTimer = nullptr;

    std::unique_ptr<zembrot::BatchProcess> m_process;
    std::unique_ptr<zembrot::BatchJobs> m_jobs;
    zembrot::TerminalText m_text;
    std::vector<std::uint64_t> m_blockEnds;           // of a batch run: its progress
    std::shared_ptr<const zembrot::NameList> m_names; // of a jobs run, while it runs
    std::vector<bool> m_ended;                        // of a jobs run: the files that ended
    std::size_t m_files = 0;
    bool m_stopAsked = false;
    bool m_hasRun = false;
};
