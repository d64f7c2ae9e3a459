// SPDX-License-Identifier: MIT
#include "ui/RunPane.h"

#include "engine/FileBlocks.h"
#include "platform/BatchProcess.h"
#include "platform/Parallel.h"
#include "ui/FailedFilesModel.h"
#include "ui/Glyphs.h"
#include "ui/RunOutputView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The run is looked at this often besides when it has something to say: the
// progress and the time move on, and Stop's SIGKILL is sent from a poll.
constexpr std::chrono::milliseconds kPollPeriod = 100ms;
// The output is shown at most this often, however fast the batch prints.
constexpr std::chrono::milliseconds kRefreshPeriod = 50ms;

// The jobs offered at once: one per CPU the program may use.
int OfferedJobs() {
    // The cap is applied while both values are still std::size_t, so the cast to int cannot
    // overflow, and the result never exceeds the upper bound that buildToolbar gives the spin box
    // from the same constant.
    return static_cast<int>(
        std::min(zembrot::UsableCpus(), static_cast<std::size_t>(zembrot::kMaxJobsAtOnce)));
}

// Rounds to one decimal: 12,340 ms is shown as "12.3 s".
QString Seconds(std::chrono::nanoseconds elapsed) {
    return QString::number(std::chrono::duration<double>(elapsed).count(), 'f', 1) +
           QStringLiteral(" s");
}

// A name on one line of the output: its line breaks and other controls would
// act in the view.
std::string OneLine(std::string_view name) {
    std::string line(name);
    // The cast to unsigned char matters where char is signed: a UTF-8 byte such as 0xC3 would be
    // negative there, count as less than 0x20 and be replaced. With the cast, only real control
    // bytes are: "a\nb" becomes "a?b", and accented letters stay.
    std::replace_if(
        line.begin(), line.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }, '?');
    return line;
}

QFrame* Frame(QWidget* window, const char* name, const QString& accessibleName) {
    auto* frame = new QFrame(window);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setAccessibleName(accessibleName);
    frame->setVisible(false);
    return frame;
}

// The hint serves as the tooltip and as the accessible name, so a button that shows only an icon
// still has words for a screen reader.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

RunPane::RunPane(QWidget* window)
    : QObject(window)
    , m_toolbar(Frame(window, "Panel8", QStringLiteral("Batch Run Toolbar")))
    , m_client(Frame(window, "Panel9", QStringLiteral("Batch Run"))) {
    // Both builders must run before the loops below: findChildren sees only widgets that exist
    // already, and the Escape shortcuts connect to m_return, which buildToolbar creates.
    buildToolbar();
    buildClient();
    // Every drop of files reaches the window, whose list takes them.
    for (QFrame* frame : {m_toolbar, m_client}) {
        for (QWidget* widget : frame->findChildren<QWidget*>())
            widget->setAcceptDrops(false);
    }

    // Repeats for as long as a run goes on: start() starts it, finishBatch() and finishJobs() stop
    // it.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollPeriod);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { tick(); });
    m_refreshTimer = new QTimer(this);
    // Single-shot, so that each refresh has to be asked for by refreshLater() and an idle pane
    // draws nothing.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshPeriod);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { refresh(); });

    // Escape leaves the pane from wherever the keyboard is in it; the batch
    // goes on.
    for (QFrame* frame : {m_toolbar, m_client}) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), frame);
        // The context covers one frame and its children. The toolbar and the client are siblings
        // under the window, so each gets a shortcut of its own.
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, m_return, &QToolButton::click);
    }
}

// Defined here and not in the header, because the header only forward-declares BatchProcess and
// the unique_ptr needs the complete type to delete it.
RunPane::~RunPane() = default;

void RunPane::buildToolbar() {
    m_toolbar->setFixedHeight(26);
    auto* layout = new QHBoxLayout(m_toolbar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    m_return = ToolButton(m_toolbar, "SpeedButton22", QStringLiteral("Return to main menu"));
    m_return->setIcon(Glyph(u"back"));
    layout->addWidget(m_return);

    m_stop = ToolButton(m_toolbar, "SpeedButton23", QStringLiteral("Stop the batch"));
    m_stop->setText(QStringLiteral("&Stop"));
    m_stop->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Enabled only while there is a run that has not been asked to stop: resetView() turns it on,
    // stop() and the two finish methods turn it off.
    m_stop->setEnabled(false);
    connect(m_stop, &QToolButton::clicked, this, [this] { stop(); });
    layout->addWidget(m_stop);
    layout->addSpacing(8);

    m_inWindow = new QRadioButton(QStringLiteral("Run in &Window"), m_toolbar);
    m_inWindow->setObjectName(QStringLiteral("RunInWindow"));
    m_inTerminal = new QRadioButton(QStringLiteral("Run in &Terminal"), m_toolbar);
    m_inTerminal->setObjectName(QStringLiteral("RunInTerminal"));
    // The group makes the two buttons exclusive, which is why runIn() needs to look at only one of
    // them and setRunIn() needs to check only one.
    auto* where = new QButtonGroup(m_toolbar);
    where->addButton(m_inWindow);
    where->addButton(m_inTerminal);
    m_inWindow->setChecked(true);
    layout->addWidget(m_inWindow);
    layout->addWidget(m_inTerminal);
    layout->addSpacing(8);

    m_asJobs = new QCheckBox(QStringLiteral("Each File as a &Job"), m_toolbar);
    m_asJobs->setObjectName(QStringLiteral("EachFileAsJob"));
    m_asJobs->setToolTip(QStringLiteral(
        "Run each file's lines as a shell of its own, several at once, with a result for "
        "every file. The files then share no shell state."));
    m_jobsAtOnce = new QSpinBox(m_toolbar);
    m_jobsAtOnce->setObjectName(QStringLiteral("JobsAtOnce"));
    // The range comes before the value, since QSpinBox clamps a value to the range it has at that
    // moment.
    m_jobsAtOnce->setRange(1, zembrot::kMaxJobsAtOnce);
    m_jobsAtOnce->setValue(OfferedJobs());
    m_jobsAtOnce->setSuffix(QStringLiteral(" at once"));
    m_jobsAtOnce->setAccessibleName(QStringLiteral("Jobs at once"));
    m_jobsAtOnce->setEnabled(false);
    // toggled is emitted for changes made by code too, so setJobs() also keeps the spin box's
    // enabled state in step with the check box.
    connect(m_asJobs, &QCheckBox::toggled, m_jobsAtOnce, &QSpinBox::setEnabled);
    layout->addWidget(m_asJobs);
    layout->addWidget(m_jobsAtOnce);
    layout->addStretch(1);
}

void RunPane::buildClient() {
    m_client->setFrameShape(QFrame::Panel);
    m_client->setFrameShadow(QFrame::Raised);
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(m_client);
    m_progress->setObjectName(QStringLiteral("RunProgress"));
    m_progress->setAccessibleName(QStringLiteral("Batch Progress"));
    // The label beside it says it in words, for a screen reader too.
    m_progress->setTextVisible(false);
    // An empty bar before the first run. A range of 0 to 0 would make QProgressBar show its busy
    // animation instead.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setMaximumWidth(200);
    progressRow->addWidget(m_progress);
    m_status = new QLabel(m_client);
    m_status->setObjectName(QStringLiteral("RunStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progressRow->addWidget(m_status, 1);
    layout->addLayout(progressRow);

    m_counts = new QLabel(m_client);
    m_counts->setObjectName(QStringLiteral("RunCounts"));
    m_counts->setVisible(false);
    layout->addWidget(m_counts);
    m_note = new QLabel(m_client);
    m_note->setObjectName(QStringLiteral("RunNote"));
    m_note->setWordWrap(true);
    m_note->setVisible(false);
    layout->addWidget(m_note);
    m_dropped = new QLabel(m_client);
    m_dropped->setObjectName(QStringLiteral("DroppedLines"));
    m_dropped->setVisible(false);
    layout->addWidget(m_dropped);

    m_output = new RunOutputView(m_client);
    m_output->setObjectName(QStringLiteral("Memo4"));
    m_output->setAccessibleName(QStringLiteral("Batch Output"));
    layout->addWidget(m_output, 3);
    connect(m_output, &RunOutputView::keysTyped, this, [this](const QByteArray& keys) {
        // m_process is null between runs and throughout a jobs run, so keys that arrive then are
        // dropped. The string_view points into keys and is good only for the length of this call.
        if (m_process)
            m_process->sendKeys(
                std::string_view(keys.constData(), static_cast<std::size_t>(keys.size())));
    });
    // The width counts columns and the height rows. A change between runs needs no handling here,
    // because start() asks the view for its current size.
    connect(m_output, &RunOutputView::terminalSizeChanged, this, [this](QSize size) {
        if (m_process)
            m_process->resize(static_cast<unsigned short>(size.width()),
                              static_cast<unsigned short>(size.height()));
    });

    m_failedArea = new QWidget(m_client);
    auto* failedLayout = new QVBoxLayout(m_failedArea);
    failedLayout->setContentsMargins(0, 0, 0, 0);
    auto* failedLabel = new QLabel(QStringLiteral("&Failed files:"), m_failedArea);
    failedLayout->addWidget(failedLabel);
    // The pane owns the model: QTreeView::setModel does not take ownership.
    m_failed = new FailedFilesModel(this);
    m_failedView = new QTreeView(m_failedArea);
    m_failedView->setObjectName(QStringLiteral("FailedFiles"));
    m_failedView->setAccessibleName(QStringLiteral("Failed Files"));
    m_failedView->setModel(m_failed);
    m_failedView->setRootIsDecorated(false);
    m_failedView->setUniformRowHeights(true);
    m_failedView->setTextElideMode(Qt::ElideMiddle);
    m_failedView->header()->setStretchLastSection(false);
    m_failedView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_failedView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    failedLabel->setBuddy(m_failedView);
    failedLayout->addWidget(m_failedView);
    m_keepFailed = new QPushButton(QStringLiteral("&Keep Failed Files"), m_failedArea);
    m_keepFailed->setObjectName(QStringLiteral("KeepFailedFiles"));
    m_keepFailed->setToolTip(QStringLiteral("List just these files, to run them again"));
    m_keepFailed->setEnabled(false);
    connect(m_keepFailed, &QPushButton::clicked, this, [this] {
        // The callback is a plain public member that may be unset, and calling an empty
        // std::function throws.
        if (keepFailedFiles)
            keepFailedFiles(m_failed->names());
        // One press per run: only finishJobs() enables the button again.
        m_keepFailed->setEnabled(false);
    });
    auto* keepRow = new QHBoxLayout;
    keepRow->addStretch(1);
    keepRow->addWidget(m_keepFailed);
    failedLayout->addLayout(keepRow);
    m_failedArea->setVisible(false);
    layout->addWidget(m_failedArea, 1);
}

QWidget* RunPane::focusWidget() const {
    return m_output;
}

zembrot::RunIn RunPane::runIn() const {
    return m_inTerminal->isChecked() ? zembrot::RunIn::Terminal : zembrot::RunIn::Window;
}

void RunPane::setRunIn(zembrot::RunIn runIn) {
    (runIn == zembrot::RunIn::Terminal ? m_inTerminal : m_inWindow)->setChecked(true);
}

// 0 stands for "not as jobs", whatever number the disabled spin box shows.
int RunPane::jobs() const {
    return m_asJobs->isChecked() ? m_jobsAtOnce->value() : 0;
}

// With 0 the spin box keeps its number, so checking the box again brings back the last choice. A
// number beyond the spin box's range is clamped to it.
void RunPane::setJobs(int jobs) {
    m_asJobs->setChecked(jobs > 0);
    if (jobs > 0)
        m_jobsAtOnce->setValue(jobs);
}

// ---- a run ----

void RunPane::start(const std::string& batchFile, std::vector<std::uint64_t> blockEnds,
                    std::shared_ptr<const zembrot::NameList> names, const QString& note) {
    // Counted first, because blockEnds is moved away in either branch below.
    const std::size_t files = blockEnds.size();
    const int jobs = this->jobs();
    // A run that outlived its Stop is let go: its processes are killed.
    unwatch();
    // At most one of m_process and m_jobs is ever set. poll(), showProgress(), stop() and the
    // choice of descriptor below tell the kind of run by which one it is, so both are cleared
    // before either is made.
    m_process.reset();
    m_jobs.reset();
    if (jobs > 0) {
        m_jobs = zembrot::StartBatchJobs(batchFile, std::move(blockEnds),
                                         {.parallel = static_cast<std::size_t>(jobs)});
        // Shared ownership keeps the list alive while the jobs run; their results carry only an
        // index into it.
        m_names = std::move(names);
        // One flag per file, set as its job ends. Those still false in finishJobs() are the files
        // that did not run.
        m_ended.assign(files, false);
    } else {
        const QSize size = m_output->terminalSize();
        // The terminal starts at the view's present size, so that programs that ask for the width
        // fit their lines to it from the start.
        m_process = zembrot::StartBatchProcess(
            batchFile, {.columns = static_cast<unsigned short>(size.width()),
                        .rows = static_cast<unsigned short>(size.height())});
        m_blockEnds = std::move(blockEnds);
    }
    // Everything from here on is skipped when starting the run throws, so the text and labels of
    // the earlier run are not cleared for one that never began.
    m_files = files;
    m_stopAsked = false;
    m_hasRun = true;
    resetView(note);
    // Exactly one of the two is set by now, so m_jobs is not null when m_process is.
    watch(m_process ? m_process->outputFd() : m_jobs->eventFd());
    m_pollTimer->start();
    // Emitted last, so that a slot finds running() true and the view already reset.
    emit runStarted();
}

void RunPane::resetView(const QString& note) {
    // The text and the view are cleared together: refresh() draws the view from m_text, so old
    // lines left in it would come back with the first output.
    m_text = zembrot::TerminalText();
    m_output->clearOutput();
    // Only a batch run has a terminal to send keys to; jobs take none.
    m_output->setTakesKeys(m_process != nullptr);
    m_failed->clear();
    m_failedArea->setVisible(m_jobs != nullptr);
    m_keepFailed->setEnabled(false);
    m_counts->setVisible(m_jobs != nullptr);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_dropped->setVisible(false);
    m_stop->setEnabled(true);
    // QProgressBar counts in int, so a larger number of files is capped at INT_MAX.
    m_progress->setRange(0, static_cast<int>(std::min<std::size_t>(m_files, INT_MAX)));
    m_progress->setValue(0);
    if (m_jobs)
        showCounts(m_jobs->counts(), false);
    // Called at once, or the earlier run's status would stay up until the first tick.
    showProgress();
}

void RunPane::watch(int fd) {
    unwatch();
    // Without a descriptor there is no notifier, and the poll timer alone carries the run forward.
    if (fd < 0)
        return;
    m_notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { poll(); });
}

// Before the descriptor is closed: a notifier must not outlive its descriptor.
void RunPane::unwatch() {
    // Deleting null does nothing, so this may be called with nothing watched. Setting the pointer
    // to null is what lets pollBatch() tell whether a notifier is left.
    delete m_notifier;
    m_notifier = nullptr;
}

void RunPane::poll() {
    if (m_process)
        pollBatch();
    else if (m_jobs)
        pollJobs();
}

// Progress is redrawn on the timer's polls and not on the notifier's, so a batch that prints
// without pause does not redraw the bar at every read. The poll may end the run, whose final
// status must then stand, hence the check.
void RunPane::tick() {
    poll();
    if (running())
        showProgress();
}

void RunPane::pollBatch() {
    zembrot::BatchActivity activity = m_process->poll();
    // Output is taken in before the end is looked at: the last poll can bring both, and
    // finishBatch() draws from m_text.
    if (!activity.output.empty()) {
        m_text.feed(activity.output);
        refreshLater();
    }
    if (activity.end) {
        // The end lives in the local activity, so it stays valid while finishBatch() destroys
        // m_process. The return matters because a slot of runEnded may have started another run by
        // then, whose notifier is not this poll's to change.
        finishBatch(*activity.end);
        return;
    }
    // A terminal no one holds stays readable; the timer still looks at it.
    if (m_notifier)
        m_notifier->setEnabled(!activity.terminalClosed);
}

void RunPane::pollJobs() {
    zembrot::JobsActivity activity = m_jobs->poll();
    // Results are handled in the order the jobs end, which need not be the order of the list;
    // result.file says which file each belongs to.
    for (const zembrot::JobResult& result : activity.ended) {
        m_ended[result.file] = true;
        addJobOutput(result);
        if (!result.status.succeeded())
            m_failed->addFailed(result.file, (*m_names)[result.file], result.status);
    }
    if (!activity.ended.empty()) {
        showCounts(activity.counts, false);
        refreshLater();
    }
    // Checked after the loop, so that the last results are marked and shown before finishJobs()
    // looks for files without one.
    if (activity.finished)
        finishJobs();
}

// A job's output comes whole once it has ended, under a line that names its
// file; a job that failed is named also when it printed nothing.
void RunPane::addJobOutput(const zembrot::JobResult& result) {
    const bool failed = !result.status.succeeded();
    // A job that succeeds without printing leaves no trace in the output; only the counts show it.
    if (result.output.empty() && !failed)
        return;
    std::string header = "\xe2\x94\x80\xe2\x94\x80 " + OneLine((*m_names)[result.file]);
    if (failed)
        header += ": " + zembrot::StatusText(result.status);
    if (result.droppedOutput > 0)
        header += " (its first " + std::to_string(result.droppedOutput) + " bytes not kept)";
    m_text.feed(header + '\n');
    m_text.feed(result.output);
    // Output that does not end its last line is ended here, so the next header starts on a line of
    // its own: after "ok" a break is added, after "ok\n" none.
    if (!m_text.currentLine().empty())
        m_text.feed("\n");
}

void RunPane::refreshLater() {
    // A timer already running is left alone. Restarting it at each output would put the refresh
    // off for as long as the batch kept printing. Output at 0, 20 and 40 ms thus gives one
    // refresh, at about 50 ms.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void RunPane::refresh() {
    // The finish methods call this directly, and a refresh still pending would then draw the same
    // text again.
    m_refreshTimer->stop();
    m_output->showText(m_text);
    // After a flood the view shows only its last lines: every kept line comes
    // with the next refresh, or at once at the end.
    if (!m_output->showsAll()) {
        // The second drawing is put off while the run goes on, but after the end no later refresh
        // would come. The finish methods must therefore clear m_process or m_jobs before they call
        // this.
        if (running())
            refreshLater();
        else
            m_output->showText(m_text);
    }
    if (const std::uint64_t dropped = m_text.droppedLines(); dropped > 0) {
        m_dropped->setText(QStringLiteral("%1 earlier lines are not kept").arg(dropped));
        m_dropped->setVisible(true);
    }
}

void RunPane::showProgress() {
    if (m_process) {
        const std::optional<std::uint64_t> position = m_process->readPosition();
        const QString elapsed = Seconds(m_process->elapsed());
        if (m_stopAsked) {
            m_status->setText(QStringLiteral("Stopping, %1").arg(elapsed));
        } else if (position && !m_blockEnds.empty()) {
            const std::size_t readUpTo = zembrot::FilesReadUpTo(m_blockEnds, *position);
            // A maximum of 0 is the busy bar left by an earlier call that had no position; the
            // real range has to return before a value can be set.
            if (m_progress->maximum() == 0)
                m_progress->setRange(0, static_cast<int>(m_files));
            // The bar never moves back: at 7, a position that gives 5 leaves it at 7. The text
            // below takes its number from the bar, so the two agree.
            m_progress->setValue(std::max(m_progress->value(), static_cast<int>(readUpTo)));
            m_status->setText(QStringLiteral("read up to file %1 of %2, %3")
                                  .arg(m_progress->value())
                                  .arg(m_files)
                                  .arg(elapsed));
        } else {
            // Where the shell's place cannot be read: a busy bar.
            m_progress->setRange(0, 0);
            m_status->setText(QStringLiteral("Running, %1").arg(elapsed));
        }
    } else if (m_jobs) {
        const zembrot::JobCounts counts = m_jobs->counts();
        // Failed files count as progress too: 5 succeeded and 2 failed of 10 gives "7 of 10
        // files".
        m_progress->setValue(static_cast<int>(counts.succeeded + counts.failed));
        const QString progress = QStringLiteral("%1 of %2 files, %3")
                                     .arg(counts.succeeded + counts.failed)
                                     .arg(counts.total)
                                     .arg(Seconds(m_jobs->elapsed()));
        m_status->setText(m_stopAsked ? QStringLiteral("Stopping, ") + progress : progress);
    }
}

void RunPane::showCounts(const zembrot::JobCounts& counts, bool atEnd) {
    QString text;
    if (atEnd) {
        text = QStringLiteral("%1 of %2 files done, %3 failed")
                   .arg(counts.succeeded)
                   .arg(counts.total)
                   .arg(counts.failed);
        // Files still waiting at the end are those a stopped run never started, as in "3 of 10
        // files done, 2 failed, 5 not run".
        if (counts.waiting > 0)
            text += QStringLiteral(", %1 not run").arg(counts.waiting);
    } else {
        text = QStringLiteral("%1 done, %2 failed, %3 running")
                   .arg(counts.succeeded)
                   .arg(counts.failed)
                   .arg(counts.running);
    }
    m_counts->setText(text);
}

void RunPane::finishBatch(const zembrot::BatchEnd& end) {
    unwatch();
    m_pollTimer->stop();
    if (!end.stopped) {
        // The shell read to the end: every file's lines ran.
        m_progress->setRange(0, std::max(1, static_cast<int>(m_files)));
        // The maximum is at least 1 even for a run of no files, so the bar ends full and not busy.
        m_progress->setValue(m_progress->maximum());
        m_status->setText(QStringLiteral("Batch finished with exit status %1 after %2")
                              .arg(end.status.shellStatus())
                              .arg(Seconds(end.elapsed)));
    } else {
        // A bar left busy would go on moving after the run is over, so it gets an ordinary range.
        if (m_progress->maximum() == 0)
            m_progress->setRange(0, 1);
        m_status->setText(QStringLiteral("Batch stopped after %1").arg(Seconds(end.elapsed)));
    }
    m_output->setTakesKeys(false);
    m_stop->setEnabled(false);
    // Cleared before refresh(), which draws every kept line only when running() is false, and
    // before runEnded, so that a slot can start a new run.
    m_process.reset();
    m_blockEnds.clear();
    refresh();
    emit runEnded();
}

void RunPane::finishJobs() {
    unwatch();
    m_pollTimer->stop();
    // These three are read now because m_jobs is gone before they are shown.
    const zembrot::JobCounts counts = m_jobs->counts();
    const std::chrono::nanoseconds elapsed = m_jobs->elapsed();
    const bool stopped = m_jobs->stopped();
    // A Stop keeps the files after the last started from running: they are
    // no more done than the failed ones.
    for (std::size_t file = 0; file < m_ended.size(); ++file) {
        // With four files and the flags true, true, false, false, files 2 and 3 are added as not
        // run.
        if (!m_ended[file])
            m_failed->addNotRun(file, (*m_names)[file]);
    }
    // As in finishBatch(), the run must be gone before refresh() is called and runEnded is
    // emitted.
    m_jobs.reset();
    // The names are let go: the list's undo step has them again for itself.
    m_names.reset();
    m_ended = {};
    refresh();
    showCounts(counts, true);
    // After a Stop the bar stays at the files that ended and is not filled up.
    m_progress->setValue(static_cast<int>(counts.succeeded + counts.failed));
    m_status->setText((stopped ? QStringLiteral("Batch stopped after %1")
                               : QStringLiteral("Batch finished after %1"))
                          .arg(Seconds(elapsed)));
    // Asked after the loop above, so files that never ran count too, even if none failed.
    m_keepFailed->setEnabled(m_failed->count() > 0);
    m_stop->setEnabled(false);
    emit runEnded();
}

void RunPane::stop() {
    if (!running() || m_stopAsked)
        return;
    // This only asks for the end. The run stays set and the timer keeps polling until a poll
    // reports the end, and the finish methods then tidy up. Only start() clears the flag.
    m_stopAsked = true;
    m_stop->setEnabled(false);
    if (m_process)
        m_process->stop();
    else
        m_jobs->stop();
    // Shows "Stopping" at once instead of at the next tick.
    showProgress();
}

void RunPane::stopAndWait() {
    if (!running())
        return;
    // Does nothing when Stop was pressed before; the wait below is then for that same stop.
    stop();
    // The loop is the receiver of both connections below, so Qt drops them when it goes out of
    // scope, and neither a later runEnded nor a late timeout can reach it.
    QEventLoop loop;
    connect(this, &RunPane::runEnded, &loop, &QEventLoop::quit);
    // SIGKILL ends the run after the grace; this is only a backstop.
    QTimer::singleShot(zembrot::kStopGrace + 2s, &loop, &QEventLoop::quit);
    // The timers and the notifier keep working inside the loop, and their polls are what ends the
    // run and emits runEnded. A quit sent before exec() would be lost, so the loop is entered only
    // while there is still an end to wait for.
    if (running())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}
