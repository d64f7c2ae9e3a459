// SPDX-License-Identifier: MIT
#include "ui/About.h"

#include "ui/Glyphs.h"
#include "ui_About.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <initializer_list>

namespace {

// The form file can only hold point sizes; the box is laid out in pixels.
void setPixelSize(QWidget* widget, int pixels) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// The About picture at the label's screen scale, so the label's stretch to
// 64 x 64 leaves it as drawn rather than resampled.
void showPicture(QLabel* label) {
    QIcon picture;
    picture.addPixmap(QPixmap(QStringLiteral(":/about/picture.png")));
    picture.addPixmap(QPixmap(QStringLiteral(":/about/picture@2x.png")));
    label->setPixmap(picture.pixmap(label->size(), label->devicePixelRatioF()));
}

} // namespace

// A fixed dialog border: a title and a close box, no minimize, maximize or help button.
TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::TAboutBox>()) {
    m_ui->setupUi(this);

    // The box's font first; the labels and the button then set their own size.
    // Their colours are the palette's, so the box reads in a dark theme too.
    setPixelSize(this, 13);
    const std::initializer_list<QWidget*> boldControls{m_ui->ProductName, m_ui->Version,
                                                       m_ui->Label1, m_ui->OKButton};
    for (QWidget* widget : boldControls)
        setPixelSize(widget, 11);
    // The labels size themselves to their text, from their designed top left.
    for (QLabel* label : {m_ui->ProductName, m_ui->Version, m_ui->Label1})
        label->adjustSize();

    showPicture(m_ui->ProgramIcon);
    m_ui->OKButton->setIcon(Glyph(u"ok"));
    m_ui->OKButton->setIconSize(QSize(16, 16));
    m_ui->OKButton->setDefault(true);
    m_ui->OKButton->setFocus();
    connect(m_ui->OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent* event) {
    // The box may open on another screen than the one it was made for.
    showPicture(m_ui->ProgramIcon);

    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TAboutBox::OKButtonClick() {
    accept();
}
