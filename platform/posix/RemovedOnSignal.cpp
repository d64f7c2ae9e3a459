// SPDX-License-Identifier: MIT
#include "platform/RemovedOnSignal.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace zembrot {
namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// A registered name. The handler reads a slot only while it is Ready, and
// the owner writes it only while it is Taken; the folder and the process id
// are kept so that a forked child's handler removes nothing of its parent's.
struct Slot {
    enum State : int { Free, Taken, Ready };
    std::atomic<int> state{Free};
    int folder = -1;
    pid_t owner = 0;
    char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

// A run has one new batch at a time, the settings one more: a few suffice.
std::array<Slot, 16> g_slots;
std::array<struct sigaction, kSignals.size()> g_previous{};
std::once_flag g_installed;

void RemoveRegistered(int signal) {
    const int savedErrno = errno;
    const pid_t self = ::getpid();
    for (Slot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == Slot::Ready && slot.owner == self)
            ::unlinkat(slot.folder, slot.name, 0);
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] != signal)
            continue;
        const struct sigaction& previous = g_previous[i];
        if (previous.sa_handler == SIG_DFL) {
            // The signal is blocked while this runs: it ends the program as it
            // would have once this returns.
            ::signal(signal, SIG_DFL);
            ::raise(signal);
        } else if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        }
        // A handler of another part of the program that takes siginfo is
        // called without it; none is installed.
    }
    errno = savedErrno;
}

void InstallHandlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction previous {};
        if (::sigaction(kSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        g_previous[i] = previous;
        struct sigaction action {};
        action.sa_handler = RemoveRegistered;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other); // one removal at a time
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

} // namespace

RemovedOnSignal::RemovedOnSignal(int folder, std::string_view name) {
    set(folder, name);
}

void RemovedOnSignal::set(int folder, std::string_view name) {
    clear();
    if (name.size() > NAME_MAX)
        return;
    std::call_once(g_installed, InstallHandlers);
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        Slot& slot = g_slots[i];
        int expected = Slot::Free;
        if (!slot.state.compare_exchange_strong(expected, Slot::Taken, std::memory_order_acquire))
            continue;
        slot.folder = folder;
        slot.owner = ::getpid();
        std::memcpy(slot.name, name.data(), name.size());
        slot.name[name.size()] = '\0';
        slot.state.store(Slot::Ready, std::memory_order_release);
        m_slot = i;
        return;
    }
}

RemovedOnSignal::~RemovedOnSignal() {
    clear();
}

void RemovedOnSignal::clear() {
    if (m_slot != kNone)
        g_slots[m_slot].state.store(Slot::Free, std::memory_order_release);
    m_slot = kNone;
}

} // namespace zembrot
