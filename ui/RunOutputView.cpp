// SPDX-License-Identifier: MIT
#include "ui/RunOutputView.h"

#include "engine/TerminalText.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <string_view>

namespace {

// Past this many new lines at once the batch prints faster than anyone reads,
// and the view shows only its last lines until it calms down: inserting a
// line costs some 6 us, so that showing every one of 300,000 lines a second
// would take the window's whole time, and the batch would wait for it.
constexpr std::uint64_t kLinesAddedInPlace = 500;
constexpr std::uint64_t kLinesShownInFlood = 500;

QString Decoded(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool IsPrintable(const QString& text) {
    return !text.isEmpty() && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

} // namespace

std::optional<QByteArray> TerminalKeys(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const int code = key.key();
    if (modifiers & Qt::ControlModifier) {
        // Ctrl+Q is the window's Exit.
        if ((modifiers & Qt::ShiftModifier) || code < Qt::Key_A || code > Qt::Key_Z ||
            code == Qt::Key_Q)
            return std::nullopt;
        return QByteArray(1, static_cast<char>(code - Qt::Key_A + 1));
    }
    switch (code) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray("\r");
    case Qt::Key_Backspace:
        return QByteArray("\x7f");
    case Qt::Key_Tab:
        return QByteArray("\t");
    default:
        break;
    }
    const QString text = key.text();
    if (!IsPrintable(text))
        return std::nullopt;
    return text.toUtf8();
}

RunOutputView::RunOutputView(QWidget* parent)
    : QPlainTextEdit(parent) {
    setReadOnly(true);
    // A read-only view still selects, by mouse and by keyboard, for copying.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setMaximumBlockCount(static_cast<int>(zembrot::TerminalText::kDefaultMaxLines) + 1);
}

bool RunOutputView::atEnd() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void RunOutputView::showText(const zembrot::TerminalText& text) {
    const bool follow = atEnd();
    const std::uint64_t ended = text.endedLines();
    const std::uint64_t kept = text.droppedLines();
    const std::string_view current = text.currentLine();
    const bool flood = ended - m_shownEnded > kLinesAddedInPlace;
    if (ended == m_shownEnded && current == m_current && !m_partial)
        return;

    if (flood || m_partial || m_shownEnded < kept) {
        // Filled anew: in a flood with its last lines, once it is over with
        // every line kept.
        const std::uint64_t first = flood ? std::max(kept, ended - kLinesShownInFlood) : kept;
        QString all;
        for (std::uint64_t line = first; line < ended; ++line) {
            all += Decoded(text.line(line));
            all += QLatin1Char('\n');
        }
        all += Decoded(current);
        setPlainText(all);
        m_partial = first > kept;
    } else {
        // The last block is the line being written: it gives way to the lines
        // that ended since, and the line now being written.
        QString added;
        for (std::uint64_t line = m_shownEnded; line < ended; ++line) {
            added += Decoded(text.line(line));
            added += QLatin1Char('\n');
        }
        added += Decoded(current);
        QTextCursor cursor(document()->lastBlock());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(added);
    }
    m_shownEnded = ended;
    m_current = current;
    if (follow)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool RunOutputView::showsAll() const {
    return !m_partial;
}

void RunOutputView::clearOutput() {
    clear();
    m_shownEnded = 0;
    m_current.clear();
    m_partial = false;
}

QSize RunOutputView::terminalSize() const {
    const QFontMetrics metrics(font());
    const int columns =
        viewport()->width() / std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    const int rows = viewport()->height() / std::max(1, metrics.lineSpacing());
    return QSize(std::max(columns, 20), std::max(rows, 5));
}

// The keys that go to the batch are taken before any shortcut of the window
// sees them; Escape and Ctrl+Q are not among them.
bool RunOutputView::event(QEvent* event) {
    if (m_takesKeys && event->type() == QEvent::ShortcutOverride &&
        TerminalKeys(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void RunOutputView::keyPressEvent(QKeyEvent* event) {
    // Ctrl+C is the batch's while it runs; Ctrl+Shift+C copies, as in terminals.
    if (event->key() == Qt::Key_C &&
        (event->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier)) {
        copy();
        event->accept();
        return;
    }
    if (m_takesKeys) {
        if (const std::optional<QByteArray> keys = TerminalKeys(*event)) {
            emit keysTyped(*keys);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RunOutputView::resizeEvent(QResizeEvent* event) {
    const QSize before = terminalSize();
    QPlainTextEdit::resizeEvent(event);
    if (terminalSize() != before)
        emit terminalSizeChanged(terminalSize());
}
