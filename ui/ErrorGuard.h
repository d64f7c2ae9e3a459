// SPDX-License-Identifier: MIT
#pragma once

#include "core/Error.h"

#include <QString>

#include <exception>

class QWidget;

// The top-level error box: titled with the program's title, the critical icon,
// the text followed by ".". Modal; returns when the user has closed it.
void ShowTopLevelError(QWidget* parent, const QString& text);

// Runs one handler. An exception it raises ends the handler where it stands and
// is shown in the top-level box; nothing escapes into Qt's event loop.
template <typename Handler> void RunGuarded(QWidget* parent, Handler&& handler) noexcept {
    QString text;
    try {
        handler();
        return;
    } catch (const zembrot::Error& error) {
        text = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    // Shown outside the catch block: the box runs its own event loop, and an
    // exception object should not be held alive across it.
    try {
        ShowTopLevelError(parent, text);
    } catch (...) {
        // Nothing is left to report it with; the program goes on.
    }
}
