// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

// Answers the modal dialogs a call under test opens, in order: each expected
// class name with the handler that reads and closes it. A dialog that is not
// expected is rejected and noted in problems(), so a test never hangs on a box
// it did not foresee; a handler must close the dialog it is given.
class ModalAnswerer final : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;

    ModalAnswerer() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    void expect(const char* className, Handler handler) {
        m_queue.emplace_back(className, std::move(handler));
    }

    // A message box: its text goes into *text, and it is accepted.
    void expectMessageBox(QString* text) {
        expect("QMessageBox", [text](QWidget* widget) {
            auto* box = static_cast<QMessageBox*>(widget);
            *text = box->text();
            box->accept();
        });
    }

    bool allAnswered() const { return m_queue.empty(); }
    const QStringList& problems() const { return m_problems; }

private:
    void poll() {
        QWidget* widget = QApplication::activeModalWidget();
        if (!widget || !widget->isVisible() || widget->property("answered").toBool()) {
            return;
        }
        widget->setProperty("answered", true);
        if (m_queue.empty() || !widget->inherits(m_queue.front().first)) {
            m_problems << QStringLiteral("unexpected %1 \"%2\"")
                              .arg(QString::fromLatin1(widget->metaObject()->className()),
                                   widget->windowTitle());
            rejectLater(widget);
            return;
        }
        Handler handler = std::move(m_queue.front().second);
        m_queue.pop_front();
        // The answer may open the next modal box; it runs outside this timer's
        // slot so the timer keeps polling meanwhile.
        QTimer::singleShot(0, widget, [handler = std::move(handler), widget] { handler(widget); });
    }

    static void rejectLater(QWidget* widget) {
        QTimer::singleShot(0, widget, [widget] {
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
            else
                widget->close();
        });
    }

    QTimer m_timer;
    std::deque<std::pair<const char*, Handler>> m_queue;
    QStringList m_problems;
};
