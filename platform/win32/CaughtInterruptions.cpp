// SPDX-License-Identifier: MIT
#include "platform/CaughtInterruptions.h"

#include <windows.h>

#include <atomic>

namespace zembrot {

namespace {

// What a console program ended by Ctrl+C exits with.
constexpr UINT kEndedByControlC = 0xC000013A;

std::atomic<bool> g_caught{false};
HANDLE g_woken = nullptr;

// Ctrl+C, Ctrl+Break and the console window's close are noted; Windows calls
// this on a thread of its own.
BOOL WINAPI Note(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    g_caught = true;
    if (g_woken)
        SetEvent(g_woken);
    return TRUE;
}

} // namespace

CaughtInterruptions::CaughtInterruptions() {
    g_caught = false;
    g_woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(Note, TRUE);
}

CaughtInterruptions::~CaughtInterruptions() {
    SetConsoleCtrlHandler(Note, FALSE);
    if (g_woken)
        CloseHandle(g_woken);
    g_woken = nullptr;
}

bool CaughtInterruptions::caught() const {
    return g_caught;
}

void CaughtInterruptions::wait(int fd, std::chrono::milliseconds timeout) const {
    if (caught())
        return;
    // The runs of this layer have no descriptor to wait on (fd is -1): the
    // timer and Ctrl+C wake the wait.
    (void)fd;
    if (g_woken)
        WaitForSingleObject(g_woken, static_cast<DWORD>(timeout.count()));
    else
        Sleep(static_cast<DWORD>(timeout.count()));
}

void CaughtInterruptions::endAsAsked() {
    if (g_caught)
        ExitProcess(kEndedByControlC);
}

} // namespace zembrot
