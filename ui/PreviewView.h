// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QList>
#include <QPlainTextEdit>
#include <QString>

// What the preview shows, in the editor's characters: the text, where the
// inserted values are, the reasons of the lines that hold a problem, and the
// clashes of the lines where two files would give the same name.
struct PreviewContent {
    struct Span {
        int position;
        int length;
    };
    QString text;
    QList<Span> values;           // in order, as positions in text
    QHash<int, QString> problems; // by line (block number), the reasons
    QHash<int, QString> clashes;  // by line, the clashes
};

// The batch preview: read-only, no wrap, each inserted value lightly tinted,
// a round mark in the margin of every line that holds a problem and a square
// one where two files would give the same name; the line's tooltip says why.
class PreviewView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;
    PreviewView(const PreviewView&) = delete;
    PreviewView& operator=(const PreviewView&) = delete;

    void showContent(PreviewContent content);
    // The clashes, once their check has found them, with the text as it is.
    void showClashes(QHash<int, QString> clashes);
    // A message in place of a batch, with no marks.
    void showMessage(const QString& message);

    const PreviewContent& content() const { return m_content; }
    // The lines the view has room for.
    int visibleLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    class Margin;
    class ValueTint;

    int marginWidth() const;
    void paintMargin(QPaintEvent* event);
    void updateMargin(const QRect& rect, int dy);

    PreviewContent m_content;
    Margin* m_margin;
};
