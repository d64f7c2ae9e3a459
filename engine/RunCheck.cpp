// SPDX-License-Identifier: MIT
#include "engine/RunCheck.h"

namespace zembrot {

// Threads may call this at once, so the list is locked while it grows. Parts are held by pointer,
// which keeps a returned reference good when the vector moves.
RunCheck::Part& RunCheck::part() {
    const std::lock_guard lock(m_parting);
    m_parts.push_back(std::make_unique<Part>(*this));
    return *m_parts.back();
}

NameTotals RunCheck::totals() const {
    NameTotals all;
    // Each block is copied before joining, so m_blocks stays whole.
    for (NameTotals block : m_blocks)
        JoinTotals(all, std::move(block));
    return all;
}

std::optional<ClashReport> RunCheck::clashes(const ScriptTemplate& script, std::size_t count,
                                             const NameSource& names) {
    std::vector<ClashHashes*> hashes;
    for (const std::unique_ptr<Part>& part : m_parts)
        hashes.push_back(&part->m_hashes);
    const std::atomic<bool> goOn{false};
    return FindClashes(hashes, script, count, names, 0, goOn);
}

} // namespace zembrot
