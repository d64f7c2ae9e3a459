// SPDX-License-Identifier: MIT
#include "platform/RemovedOnSignal.h"

#include "platform/win32/Handles.h"
#include "platform/win32/Utf16.h"

#include <windows.h>

#include <array>
#include <mutex>
#include <string>

namespace zembrot {
namespace {

// The registered names as full paths (empty: a free slot). Windows runs the
// handler on a thread of its own, so a lock keeps the slots whole.
std::array<std::wstring, 16> g_slots;
std::mutex g_lock;
std::once_flag g_installed;

// Ctrl+C, Ctrl+Break, the console's close, a log-off or a shutdown: the
// registered files go, and the program ends as it would have.
BOOL WINAPI RemoveRegistered(DWORD) {
    const std::lock_guard lock(g_lock);
    for (const std::wstring& path : g_slots) {
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
    return FALSE;
}

// The folder's full path, from its handle.
std::wstring FolderPath(int folder) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(win32::HandleOf(folder), path.data(),
                                                     static_cast<DWORD>(path.size()), 0);
        if (size == 0)
            return {};
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(size);
    }
}

} // namespace

RemovedOnSignal::RemovedOnSignal(int folder, std::string_view name) {
    set(folder, name);
}

RemovedOnSignal::~RemovedOnSignal() {
    clear();
}

void RemovedOnSignal::set(int folder, std::string_view name) {
    clear();
    std::call_once(g_installed, [] { SetConsoleCtrlHandler(RemoveRegistered, TRUE); });
    const std::wstring folderPath = FolderPath(folder);
    const std::optional<std::wstring> wideName = win32::Widen(name);
    if (folderPath.empty() || !wideName)
        return;
    const std::lock_guard lock(g_lock);
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        if (!g_slots[i].empty())
            continue;
        g_slots[i] = folderPath + L"\\" + *wideName;
        m_slot = i;
        return;
    }
}

void RemovedOnSignal::clear() {
    if (m_slot == kNone)
        return;
    const std::lock_guard lock(g_lock);
    g_slots[m_slot].clear();
    m_slot = kNone;
}

} // namespace zembrot
