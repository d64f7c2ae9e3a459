// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>

class QKeyEvent;

namespace zembrot {
class TerminalText;
}

// The bytes a terminal sends for a key typed into a batch's output: Enter
// "\r", Backspace DEL, Tab, Ctrl+letter its control byte, printable text as
// UTF-8. Nothing for a key the window keeps: Escape, Ctrl+Q, function and
// movement keys, and Ctrl+Shift or Alt combinations (Ctrl+Shift+C copies).
std::optional<QByteArray> TerminalKeys(const QKeyEvent& key);

// The output of a batch as its terminal shows it: read-only, monospaced, no
// wrap. It shows what a TerminalText holds (the ended lines it keeps and the
// line being written), and follows the end unless the user has scrolled up.
// While it takes keys, the keys a terminal would send go to keysTyped().
class RunOutputView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RunOutputView(QWidget* parent = nullptr);
    RunOutputView(const RunOutputView&) = delete;
    RunOutputView& operator=(const RunOutputView&) = delete;

    // Shows what text holds now: the ended lines not shown yet are added, and
    // the line being written is drawn again. While lines come faster than
    // anyone reads them, only the last few hundred are shown; the next call
    // after that shows every line kept. A view shows one text from its first
    // showText() on, until clearOutput().
    void showText(const zembrot::TerminalText& text);
    // Whether the view holds every line the text keeps, as of its last showText().
    bool showsAll() const;
    // Empties the view for the next run's text.
    void clearOutput();

    void setTakesKeys(bool takes) { m_takesKeys = takes; }
    // The terminal the view has room for, in characters (at least 20 x 5).
    QSize terminalSize() const;

signals:
    void keysTyped(const QByteArray& keys);
    void terminalSizeChanged(QSize size);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool atEnd() const;

    std::uint64_t m_shownEnded = 0; // ended lines of the text the view has taken
    std::string m_current;          // the line being written, as shown
    bool m_partial = false;         // only the last lines are shown, of a flood
    bool m_takesKeys = false;
};
