#include "tests/support/FakeDialogs.h"
#include "ui/Zembrot1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The resident memory of this process in kB as the kernel counts it: now
// ("VmRSS:") or at its highest so far ("VmHWM:").
long residentKilobytes(const char* field = "VmRSS:") {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    }
    return -1;
}

// Dragged data as the platform hands it over from another program: the URL
// list as bytes, read when asked for. (A QMimeData filled with setData keeps
// a URL list as URL objects instead, which would measure Qt, not the drop.)
class ForeignUriList final : public QMimeData {
public:
    explicit ForeignUriList(QByteArray bytes)
        : m_bytes(std::move(bytes)) {}
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        return mimeType == QLatin1String("text/uri-list") ? QVariant(m_bytes) : QVariant();
    }

private:
    QByteArray m_bytes;
};

} // namespace

// A drop of many names from the file manager, the way the platform delivers
// it to the shown window, until the list has laid itself out; and a run over
// as many names from the button.
class BenchDrop final : public QObject {
    Q_OBJECT
private slots:
    void drop_data();
    void drop();
    void runFromButton_data() { drop_data(); }
    void runFromButton();
};

void BenchDrop::drop_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("1,000 names") << 1000;
    QTest::newRow("100,000 names") << 100000;
}

void BenchDrop::drop() {
    QFETCH(int, count);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeDialogs dialogs;
    FakeLauncher launcher;
    TForm1 form(dialogs, launcher, QDir::toNativeSeparators(dir.path()) + QDir::separator());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const long before = residentKilobytes();
    // What a file manager hands over: a URL list of local names, freed once
    // the drop is done.
    QByteArray uriList;
    for (int i = 0; i < count; ++i) {
        uriList +=
            QUrl::fromLocalFile(QStringLiteral("/home/user/pictures/holiday 2024/IMG_%1.jpeg")
                                    .arg(i, 6, 10, QLatin1Char('0')))
                .toEncoded();
        uriList += "\r\n";
    }
    auto data = std::make_unique<ForeignUriList>(std::move(uriList));

    auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    list->clear();
    QBENCHMARK_ONCE {
        const QPoint at = form.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.windowHandle(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.windowHandle(), &dropped);
        QApplication::processEvents();
        form.repaint();
    }
    data.reset();
    QCOMPARE(list->count(), count);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("TotF"))->text(), QString::number(count));

    // The list view shown with every name in it, then the memory it holds.
    QMetaObject::invokeMethod(&form, [&form] { form.SpeedButton7Click(); });
    QApplication::processEvents();
    list->scrollToBottom();
    form.repaint();
    qInfo("resident memory: %ld kB before the drop, %ld kB with %d names listed, %ld kB at most",
          before, residentKilobytes(), count, residentKilobytes("VmHWM:"));
}

// "Run Process" over the listed names in Execute mode: the run file written,
// the list emptied and the count shown once.
void BenchDrop::runFromButton() {
    QFETCH(int, count);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeDialogs dialogs;
    FakeLauncher launcher;
    const QString programDirectory = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    TForm1 form(dialogs, launcher, programDirectory);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("/home/user/pictures/holiday 2024/IMG_%1.jpeg")
                     .arg(i, 6, 10, QLatin1Char('0'));
    form.WMDropFiles(names);
    form.SpeedButton9Click();
    form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
        ->setPlainText(
            QStringLiteral("echo \"$4\"\nmkdir -p \"$3/done\"\ncp \"$1\" \"$3/done/$4.$5\""));
    form.SpeedButton13Click();

    QBENCHMARK_ONCE {
        form.findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
        form.repaint();
    }
    QCOMPARE(launcher.launched.size(), 1);
    QCOMPARE(form.findChild<QListWidget*>(QStringLiteral("ListBox1"))->count(), 0);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("TotF"))->text(), QStringLiteral("0"));
    QVERIFY(QFileInfo(programDirectory + QStringLiteral("RUN_BAT.BAT")).size() > count * 100);
}

QTEST_MAIN(BenchDrop)
#include "tst_dropbench.moc"
