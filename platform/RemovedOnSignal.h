// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace zembrot {

// A temporary file that SIGINT, SIGTERM or SIGHUP must not leave behind: while
// this lives, a handler of those signals removes it, then lets the signal do
// what it did before (end the program, as a rule). A signal the program was
// started with ignored (nohup) stays ignored. The name is one entry of the
// open folder, which must stay open as long as this lives.
class RemovedOnSignal final {
public:
    RemovedOnSignal() = default;
    RemovedOnSignal(int folder, std::string_view name);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

    // Registers the name, giving up the one registered before.
    void set(int folder, std::string_view name);
    // Gives up the name: it is no longer removed.
    void clear();

    // Whether the name is registered (every slot may be taken, or the name
    // too long for one).
    bool active() const { return m_slot != kNone; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t m_slot = kNone;
};

} // namespace zembrot
