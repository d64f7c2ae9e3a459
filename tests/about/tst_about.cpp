// SPDX-License-Identifier: MIT
#include "ui/About.h"
#include "ui/Glyphs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// How a test row closes the modal box.
using CloseAction = std::function<void(QDialog*)>;

namespace {

// What the About box looked like while its modal loop ran.
struct Seen {
    bool found = false;
    QString caption;
    QString productName;
    QString version;
    QString credit;
    QString buttonText;
    QSize clientSize;
    bool fixedSize = false;
    bool okHasFocus = false;
    bool okIsDefault = false;
    QSize pictureSize;
    qreal pictureRatio = 0;
    qreal screenRatio = 0;
};

QString textOf(const QWidget* box, const char* name) {
    const auto* label = box->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Waits for the modal box to come up, records it, then lets `close` act on it.
// A last timer rejects the box, so a close that does nothing fails the test
// instead of hanging it.
void whenModalShown(Seen& seen, CloseAction close) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, close, started] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Give the window manager a moment to activate it, as focus depends on that.
        if (!box->isActiveWindow() && started->elapsed() < 2000)
            return;
        poll->stop();
        poll->deleteLater();

        seen.found = true;
        seen.caption = box->windowTitle();
        seen.productName = textOf(box, "ProductName");
        seen.version = textOf(box, "Version");
        seen.credit = textOf(box, "Label1");
        seen.clientSize = box->size();
        seen.fixedSize = box->minimumSize() == box->maximumSize();
        auto* ok = box->findChild<QPushButton*>(QStringLiteral("OKButton"));
        if (ok) {
            seen.buttonText = ok->text();
            seen.okHasFocus = QApplication::focusWidget() == ok;
            seen.okIsDefault = ok->isDefault();
        }
        if (auto* picture = box->findChild<QLabel*>(QStringLiteral("ProgramIcon"))) {
            const QPixmap pixmap = picture->pixmap();
            seen.pictureSize = pixmap.size();
            seen.pictureRatio = pixmap.devicePixelRatio();
            seen.screenRatio = picture->devicePixelRatioF();
        }

        QPointer<QDialog> guard(box);
        QTimer::singleShot(3000, [guard] {
            if (guard && guard->isVisible())
                guard->reject();
        });
        close(box);
    });
    poll->start();
}

// Pixmaps hold premultiplied pixels, so images are compared in that form.
QImage premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QWidget* okButtonOf(QDialog* box) {
    return box->findChild<QPushButton*>(QStringLiteral("OKButton"));
}

} // namespace

class TestAbout final : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void modalBox_data();
    void modalBox();
    void centredOnTheScreenNotOnItsOwner();
    void controlsFitTheirPanel();
    void designedFonts_data();
    void designedFonts();
    void coloursFromThePalette_data();
    void coloursFromThePalette();

    void glyphs_data();
    void glyphs();
    void programIconSizes();
};

void TestAbout::cleanup() {
    for (const QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName() + " left open"));
}

void TestAbout::modalBox_data() {
    QTest::addColumn<CloseAction>("close");
    QTest::addColumn<int>("result");

    QTest::newRow("OK button clicked")
        << CloseAction([](QDialog* box) { QTest::mouseClick(okButtonOf(box), Qt::LeftButton); })
        << int(QDialog::Accepted);
    QTest::newRow("Enter pressed")
        << CloseAction([](QDialog* box) { QTest::keyClick(box->focusWidget(), Qt::Key_Return); })
        << int(QDialog::Accepted);
    QTest::newRow("keypad Enter pressed") << CloseAction([](QDialog* box) {
        QTest::keyClick(box->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    }) << int(QDialog::Accepted);
    QTest::newRow("Space on the OK button")
        << CloseAction([](QDialog* box) { QTest::keyClick(box->focusWidget(), Qt::Key_Space); })
        << int(QDialog::Accepted);
    // Esc closes the box as a cancel; the caller does not use the result.
    QTest::newRow("Esc pressed") << CloseAction([](QDialog* box) {
        QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    }) << int(QDialog::Rejected);
}

void TestAbout::modalBox() {
    QFETCH(CloseAction, close);
    QFETCH(int, result);

    TAboutBox box;
    Seen seen;
    whenModalShown(seen, close);
    const int returned = box.exec();

    QVERIFY(seen.found);
    QCOMPARE(seen.caption, QStringLiteral("About"));
    QCOMPARE(seen.productName, QStringLiteral("ZEMBROT 'The Batch maker'"));
    QCOMPARE(seen.version, QStringLiteral("Version 1.00 BETA"));
    QVERIFY(!seen.credit.isEmpty());
    QCOMPARE(seen.buttonText, QStringLiteral("OK"));
    QCOMPARE(seen.clientSize, QSize(298, 141));
    QVERIFY(seen.fixedSize);
    QVERIFY(seen.okHasFocus);
    QVERIFY(seen.okIsDefault);
    // The picture is drawn at the screen's scale, not stretched up from 64 pixels.
    QCOMPARE(seen.pictureRatio, seen.screenRatio);
    QCOMPARE(seen.pictureSize, QSize(64, 64) * seen.screenRatio);
    QCOMPARE(returned, result);
}

// Shown over a main window off to one side, and again after the user moved it.
void TestAbout::centredOnTheScreenNotOnItsOwner() {
    QWidget owner;
    owner.setGeometry(20, 20, 222, 129);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    TAboutBox box(&owner);
    const QPoint centre = box.screen()->availableGeometry().center();

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY((box.frameGeometry().center() - centre).manhattanLength() <= 2);

    box.hide();
    box.move(0, 0);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY((box.frameGeometry().center() - centre).manhattanLength() <= 2);
    box.hide();
    owner.hide();
}

// The labels size themselves to their text in whatever font stands in for the
// designed one; none may run past the edge of the panel and be cut off.
void TestAbout::controlsFitTheirPanel() {
    TAboutBox box;
    const auto* panel = box.findChild<QFrame*>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    for (const char* name : {"ProductName", "Version", "Label1"}) {
        const auto* label = panel->findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        QVERIFY2(label->geometry().width() >= label->sizeHint().width(), name);
        QVERIFY2(panel->contentsRect().contains(label->geometry()), name);
    }
}

void TestAbout::designedFonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const QString sansSerif = QStringLiteral("MS Sans Serif");
    QTest::newRow("the box") << "AboutBox" << QStringLiteral("System") << 13 << false;
    QTest::newRow("product name") << "ProductName" << sansSerif << 11 << true;
    QTest::newRow("version") << "Version" << sansSerif << 11 << true;
    QTest::newRow("credit line") << "Label1" << sansSerif << 11 << true;
    QTest::newRow("OK button") << "OKButton" << sansSerif << 11 << true;
}

// The form file holds families and weights, the code the pixel sizes; both
// must reach each control, whatever order the fonts propagate in.
void TestAbout::designedFonts() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    TAboutBox box;
    const QWidget* widget = box.objectName() == name ? &box : box.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->font().families().value(0), family);
    QCOMPARE(widget->font().pixelSize(), pixelSize);
    QCOMPARE(widget->font().bold(), bold);
}

void TestAbout::coloursFromThePalette_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role"); // the colour role its text is drawn in
    QTest::newRow("product name") << "ProductName" << int(QPalette::WindowText);
    QTest::newRow("version") << "Version" << int(QPalette::WindowText);
    QTest::newRow("credit line") << "Label1" << int(QPalette::WindowText);
    QTest::newRow("OK button") << "OKButton" << int(QPalette::ButtonText);
}

// In a dark theme the texts are drawn in the theme's light text colour, not
// a forced black on the dark background.
void TestAbout::coloursFromThePalette() {
    QFETCH(QString, name);
    QFETCH(int, role);
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    QPalette dark = before;
    for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Button})
        dark.setColor(background, QColor(0x2d, 0x2d, 0x2d));
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText})
        dark.setColor(text, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);

    TAboutBox box;
    const auto* widget = box.findChild<QWidget*>(name);
    QVERIFY(widget);
    const auto colourRole = static_cast<QPalette::ColorRole>(role);
    QCOMPARE(widget->palette().color(colourRole), dark.color(colourRole));
}

void TestAbout::glyphs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");

    for (const char* name : {"run", "filelist", "script", "mode", "about", "back", "add", "remove",
                             "open", "save", "ok", "preview", "quote"})
        QTest::newRow(name) << QString::fromLatin1(name) << 16;
    QTest::newRow("exit, the one larger glyph") << QStringLiteral("exit") << 18;
}

// Each glyph gives its own drawn images at 1x and 2x, a greyed disabled image
// of the same shape, and never an image Qt generated or resampled itself.
void TestAbout::glyphs() {
    QFETCH(QString, name);
    QFETCH(int, size);

    const QIcon icon = Glyph(name);
    QVERIFY(!icon.isNull());
    const QString base = QStringLiteral(":/glyphs/") + name;

    for (const qreal ratio : {1.0, 2.0}) {
        const QString suffix = ratio == 1.0 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        const QImage drawn(base + suffix);
        const QImage drawnDisabled(base + QStringLiteral("-disabled") + suffix);
        QCOMPARE(drawn.size(), QSize(size, size) * ratio);
        QCOMPARE(drawnDisabled.size(), drawn.size());

        const QPixmap normal = icon.pixmap(QSize(size, size), ratio, QIcon::Normal);
        const QPixmap disabled = icon.pixmap(QSize(size, size), ratio, QIcon::Disabled);
        QCOMPARE(normal.devicePixelRatio(), ratio);
        QCOMPARE(normal.size(), drawn.size());
        QCOMPARE(disabled.size(), drawn.size());
        QCOMPARE(premultiplied(normal.toImage()), premultiplied(drawn));
        QCOMPARE(premultiplied(disabled.toImage()), premultiplied(drawnDisabled));

        // Same shape, grey, and lighter than the normal image.
        const QImage n = drawn.convertToFormat(QImage::Format_ARGB32);
        const QImage d = drawnDisabled.convertToFormat(QImage::Format_ARGB32);
        qint64 normalLight = 0;
        qint64 disabledLight = 0;
        for (int y = 0; y < n.height(); ++y) {
            for (int x = 0; x < n.width(); ++x) {
                const QRgb np = n.pixel(x, y);
                const QRgb dp = d.pixel(x, y);
                QCOMPARE(qAlpha(dp), qAlpha(np));
                QVERIFY(qAbs(qRed(dp) - qGreen(dp)) <= 2 && qAbs(qGreen(dp) - qBlue(dp)) <= 2);
                normalLight += qGray(np) * qAlpha(np);
                disabledLight += qGray(dp) * qAlpha(dp);
            }
        }
        QVERIFY(disabledLight > normalLight);
    }
}

void TestAbout::programIconSizes() {
    const QIcon icon = ProgramIcon();
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        QCOMPARE(pixmap.size(), QSize(size, size));
        QCOMPARE(premultiplied(pixmap.toImage()),
                 premultiplied(QImage(QStringLiteral(":/icons/zembrot-%1.png").arg(size))));
    }
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
