// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ClashCheck.h"
#include "engine/NameCheck.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zembrot {

// The check made by a run's own threads as they write: the totals of every
// block of names and the first look for clashes, so that a run without a
// window reads its names no second time to say what the preview would.
class RunCheck final {
public:
    // One thread's share: the blocks it expands, one after another.
    class Part final {
    public:
        explicit Part(RunCheck& check)
            : m_check(check) {}
        void startBlock(std::size_t block) { m_totals = &m_check.m_blocks[block]; }
        // Name `index`, with what the writer made for it: its fields,
        // variant, look and size.
        void add(std::size_t index, const FileFields& fields, const TemplateVariant& variant,
                 const TemplateVariant::Look& look, std::size_t size) {
            NameCounter::add(index, fields, variant, look, size, *m_totals);
            m_hashes.add(fields, variant);
        }

    private:
        friend class RunCheck;
        RunCheck& m_check;
        NameTotals* m_totals = nullptr;
        ClashHashes m_hashes;
    };

    // By the writer, before its threads start: the run has this many blocks.
    void begin(std::size_t blocks) { m_blocks.assign(blocks, NameTotals{}); }
    // A thread's own share; it lives as long as the check.
    Part& part();

    // After the run: the totals, the blocks joined in order.
    NameTotals totals() const;
    // The clashes, over the same script and names as the run's.
    std::optional<ClashReport> clashes(const ScriptTemplate& script, std::size_t count,
                                       const NameSource& names);

private:
    std::vector<NameTotals> m_blocks;
    std::mutex m_parting;
    std::vector<std::unique_ptr<Part>> m_parts;
};

} // namespace zembrot
