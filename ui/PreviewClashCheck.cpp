// SPDX-License-Identifier: MIT
#include "ui/PreviewClashCheck.h"

#include "engine/ClashCheck.h"
#include "platform/Parallel.h"

#include <exception>
#include <utility>

// Members are initialised in the order of their declaration, so m_thread has to be declared behind
// all that run() reads, as run() may start while the constructor is still at work.
PreviewClashCheck::PreviewClashCheck(std::shared_ptr<const zembrot::ScriptTemplate> script,
                                     const zembrot::NameList& names,
                                     std::vector<zembrot::ShownWord> shownWords,
                                     std::size_t shownFiles, Done done)
    : m_script(std::move(script))
    , m_names(names)
    , m_shownWords(std::move(shownWords))
    , m_shownFiles(shownFiles)
    , m_done(std::move(done))
    , m_thread(std::make_unique<zembrot::WorkerThread>([this] { run(); })) {}

PreviewClashCheck::~PreviewClashCheck() {
    // Set before the thread is let go, so that the check can end early.
    m_cancelled = true;
    m_thread.reset();
}

void PreviewClashCheck::run() {
    try {
        const std::optional<zembrot::ClashReport> report =
            zembrot::FindClashes(*m_script, m_names.count(1), m_names, m_shownFiles, m_cancelled);
        // Without a report m_done is not called, so the caller hears nothing of this check.
        if (!report)
            return;
        auto found = std::make_shared<Found>();
        found->summary = zembrot::ClashSummary(*report);
        for (const zembrot::ClashLine& line : zembrot::ClashLines(m_shownWords, *report)) {
            QString& texts = found->lines[static_cast<int>(line.line - 1)];
            if (!texts.isEmpty())
                texts += QLatin1Char('\n');
            texts += QString::fromUtf8(line.text);
        }
        // Called on the worker thread, not on the one that made the check.
        m_done(std::move(found));
    } catch (const std::exception& failure) {
        // A check that cannot finish (no memory for a million words) says so
        // on the warning line; the preview and the batch are not its to stop.
        auto found = std::make_shared<Found>();
        found->summary = std::string("The check for names given twice stopped: ") + failure.what();
        m_done(std::move(found));
    }
}
