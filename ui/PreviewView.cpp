// SPDX-License-Identifier: MIT
#include "ui/PreviewView.h"

#include <QHelpEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

// The strip left of the text where problem lines are marked.
class PreviewView::Margin final : public QWidget {
public:
    // As a child widget the strip is deleted by the view's base class, so m_margin needs no
    // delete.
    explicit Margin(PreviewView& view)
        : QWidget(&view)
        , m_view(view) {}
    // The height is left at 0 because resizeEvent sets the strip's geometry itself.
    QSize sizeHint() const override { return QSize(m_view.marginWidth(), 0); }

protected:
    // The view does the painting, since the block geometry calls it needs are protected members of
    // QPlainTextEdit.
    void paintEvent(QPaintEvent* event) override { m_view.paintMargin(event); }

private:
    PreviewView& m_view;
};

// Tints the inserted values, block by block as the document lays them out.
class PreviewView::ValueTint final : public QSyntaxHighlighter {
public:
    ValueTint(PreviewView& view)
        : QSyntaxHighlighter(view.document())
        , m_view(view) {}

protected:
    void highlightBlock(const QString& text) override {
        const QList<PreviewContent::Span>& values = m_view.m_content.values;
        // Spans count from the start of the document but setFormat from the start of the block, so
        // begin is subtracted again below.
        const int begin = currentBlock().position();
        const int end = begin + static_cast<int>(text.size());
        // The first value that ends inside or after this block.
        auto value = std::lower_bound(values.begin(), values.end(), begin,
                                      [](const PreviewContent::Span& span, int position) {
                                          // The search relies on spans that are in order and do
                                          // not overlap, so their ends ascend too. A span at 10 of
                                          // length 5 ends at 15: a block starting at 15 skips it,
                                          // one starting at 12 keeps it.
                                          return span.position + span.length <= position;
                                      });
        QTextCharFormat tinted;
        // A light wash of the selection colour reads on light and dark themes.
        QColor wash = m_view.palette().color(QPalette::Highlight);
        wash.setAlpha(56);
        tinted.setBackground(wash);
        // Each span is clipped to the block. In a block from 100 to 120, a span at 115 of length
        // 10 becomes setFormat(15, 5). An empty value gives to == from and gets no tint.
        for (; value != values.end() && value->position < end; ++value) {
            const int from = std::max(value->position, begin);
            const int to = std::min(value->position + value->length, end);
            if (to > from)
                setFormat(from - begin, to - from, tinted);
        }
    }

private:
    PreviewView& m_view;
};

PreviewView::PreviewView(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_margin(new Margin(*this)) {
    // The tint is the document's: it lives as long as the document does.
    new ValueTint(*this);
    setReadOnly(true);
    // Dropped files go to the window's list, not into the text.
    setAcceptDrops(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    // This comes after setReadOnly, which picks interaction flags of its own and would replace
    // these.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Keeps the text clear of the strip that resizeEvent lays over this space; both take their
    // width from marginWidth().
    setViewportMargins(marginWidth(), 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, this, &PreviewView::updateMargin);
}

PreviewView::~PreviewView() = default;

// Replaces the text and all marks together, so clashes shown earlier are gone unless content
// brings them. Clashes found later come in through showClashes.
void PreviewView::showContent(PreviewContent content) {
    m_content = std::move(content);
    // The tint reads the new spans when the text is laid out again.
    setPlainText(m_content.text);
    m_margin->update();
}

// Touches neither text nor tint, so the scroll position and selection stay; tooltips read the new
// clashes at the next hover.
void PreviewView::showClashes(QHash<int, QString> clashes) {
    m_content.clashes = std::move(clashes);
    m_margin->update();
}

void PreviewView::showMessage(const QString& message) {
    PreviewContent content;
    content.text = message;
    showContent(std::move(content));
}

int PreviewView::visibleLines() const {
    // The inner max keeps the division from meeting zero. A viewport 410 high with a spacing of 17
    // gives 24: a line only partly in view is not counted.
    const int line = std::max(1, fontMetrics().lineSpacing());
    return std::max(1, viewport()->height() / line);
}

int PreviewView::marginWidth() const {
    return fontMetrics().height() / 2 + 6;
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // contentsRect() leaves out the frame, so the strip starts level with the viewport and block
    // positions fit both without a shift.
    const QRect contents = contentsRect();
    m_margin->setGeometry(QRect(contents.left(), contents.top(), marginWidth(), contents.height()));
}

void PreviewView::updateMargin(const QRect& rect, int dy) {
    // On a scroll the strip's pixels move along and Qt repaints only what is uncovered; otherwise
    // the band that changed in the text is repainted.
    if (dy != 0)
        m_margin->scroll(0, dy);
    else
        m_margin->update(0, rect.y(), m_margin->width(), rect.height());
}

void PreviewView::paintMargin(QPaintEvent* event) {
    QPainter painter(m_margin);
    // The background is filled before the early return, so that marks of earlier content are wiped
    // when there are none now.
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    if (m_content.problems.isEmpty() && m_content.clashes.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor problem(0xd9, 0x6c, 0x00); // an amber dot: look here
    const QColor clash(0x8e, 0x44, 0xad);   // a violet square: a name given twice
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
        if (box.top() > event->rect().bottom())
            break;
        const int line = block.blockNumber();
        const qreal size = std::min<qreal>(box.height() - 4, m_margin->width() - 4);
        const QRectF mark((m_margin->width() - size) / 2, box.top() + (box.height() - size) / 2,
                          size, size);
        // The square goes first and the dot over it, so on a line with both the square's corners
        // still show around the dot.
        if (m_content.clashes.contains(line)) {
            painter.setBrush(clash);
            painter.drawRect(mark.adjusted(1, 1, -1, -1));
        }
        if (m_content.problems.contains(line)) {
            painter.setBrush(problem);
            painter.drawEllipse(mark);
        }
    }
}

bool PreviewView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is in the viewport's coordinates, which cursorForPosition expects.
        // A line without an entry yields an empty string from value().
        const int line = cursorForPosition(help->pos()).blockNumber();
        QString reasons = m_content.problems.value(line);
        if (const QString clashes = m_content.clashes.value(line); !clashes.isEmpty())
            reasons += (reasons.isEmpty() ? QString() : QStringLiteral("\n")) + clashes;
        if (!reasons.isEmpty())
            QToolTip::showText(help->globalPos(), reasons, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}
