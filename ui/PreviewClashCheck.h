// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"
#include "engine/BatchPreview.h"
#include "engine/NamesInMemory.h"
#include "engine/ScriptTemplate.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zembrot {
class WorkerThread;
}

// The clash check of a preview, on a thread of its own, so that the preview's
// text shows at once. It reads the window's list where it lies: the list waits
// for it to stop (by its destruction) before it changes.
class PreviewClashCheck final {
public:
    // What the window shows of a finished check.
    struct Found {
        std::string summary;       // for the warning line
        QHash<int, QString> lines; // by the preview's line (block number), the clashes there
    };
    // Called on the check's thread once it has finished, not when stopped.
    using Done = std::function<void(std::shared_ptr<const Found>)>;

    // Over the listed names; the shown files' words give the marked lines.
    PreviewClashCheck(std::shared_ptr<const zembrot::ScriptTemplate> script,
                      const zembrot::NameList& names, std::vector<zembrot::ShownWord> shownWords,
                      std::size_t shownFiles, Done done);
    // Stops the check and waits until it has stopped.
    ~PreviewClashCheck();
    PreviewClashCheck(const PreviewClashCheck&) = delete;
    PreviewClashCheck& operator=(const PreviewClashCheck&) = delete;

private:
    void run();

    std::shared_ptr<const zembrot::ScriptTemplate> m_script;
    zembrot::NamesInMemory<zembrot::NameList> m_names;
    std::vector<zembrot::ShownWord> m_shownWords;
    std::size_t m_shownFiles;
    Done m_done;
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<zembrot::WorkerThread> m_thread; // last: it goes first
};
