#include "tests/support/ListedNames.h"
#include "ui/FileListModel.h"

#include <QByteArrayList>
#include <QSignalSpy>
#include <QtTest>

// The file list's model: the names' bytes as they came, shown decoded, and
// the changes a view is told of.
class TestFileListModel final : public QObject {
    Q_OBJECT
private slots:
    void shownDecodedKeptAsBytes_data();
    void shownDecodedKeptAsBytes();
    void changes_data();
    void changes();
};

void TestFileListModel::shownDecodedKeptAsBytes_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII with a blank")
        << QByteArray("/data/with blank.txt") << QStringLiteral("/data/with blank.txt");
    QTest::newRow("UTF-8") << QByteArray("/data/Z\xc3\xbcrich.png")
                           << QStringLiteral("/data/Zürich.png");
    QTest::newRow("byte that is not UTF-8 shows as U+FFFD")
        << QByteArray("/data/caf\xe9 old.png") << QStringLiteral("/data/caf\uFFFD old.png");
    QTest::newRow("newline shows as U+FFFD, on one line")
        << QByteArray("/a\nb") << QStringLiteral("/a\uFFFDb");
    QTest::newRow("tab, CR and DEL show as U+FFFD")
        << QByteArray("/a\tb\rc\x7f") << QStringLiteral("/a\uFFFDb\uFFFDc\uFFFD");
    QTest::newRow("line and paragraph separators show as U+FFFD")
        << QByteArray("/a\xe2\x80\xa8z\xe2\x80\xa9") << QStringLiteral("/a\uFFFDz\uFFFD");
    QTest::newRow("10,000 bytes") << "/" + QByteArray(9999, 'n')
                                  << QLatin1Char('/') + QString(9999, QLatin1Char('n'));
}

void TestFileListModel::shownDecodedKeptAsBytes() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    FileListModel model;
    model.append(NameListOf({"/before", name, "/after"}));
    QCOMPARE(model.data(model.index(1)).toString(), shown);
    QCOMPARE(NamesOf(model.names()), (QByteArrayList{"/before", name, "/after"}));
    QCOMPARE(model.data(model.index(1), Qt::EditRole), QVariant());
}

void TestFileListModel::changes_data() {
    QTest::addColumn<QByteArrayList>("listed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArrayList>("left");
    QTest::addColumn<QStringList>("told");

    const QByteArrayList abc{"/a", "/b", "/c"};
    QTest::newRow("a drop into an empty list is one insertion")
        << QByteArrayList{} << "append /a /b /c" << abc << QStringList{"insert 0-2"};
    QTest::newRow("a drop goes behind the names listed")
        << abc << "append /b /d" << QByteArrayList{"/a", "/b", "/c", "/b", "/d"}
        << QStringList{"insert 3-4"};
    QTest::newRow("no names, no change") << abc << "append" << abc << QStringList{};
    QTest::newRow("remove the first")
        << abc << "remove 0" << QByteArrayList{"/b", "/c"} << QStringList{"remove 0-0"};
    QTest::newRow("remove one in the middle")
        << abc << "remove 1" << QByteArrayList{"/a", "/c"} << QStringList{"remove 1-1"};
    QTest::newRow("remove the last")
        << abc << "remove 2" << QByteArrayList{"/a", "/b"} << QStringList{"remove 2-2"};
    QTest::newRow("remove beyond the end changes nothing")
        << abc << "remove 3" << abc << QStringList{};
    QTest::newRow("remove before the start changes nothing")
        << abc << "remove -1" << abc << QStringList{};
    QTest::newRow("clear is one reset")
        << abc << "clear" << QByteArrayList{} << QStringList{"reset"};
}

void TestFileListModel::changes() {
    QFETCH(QByteArrayList, listed);
    QFETCH(QString, change);
    QFETCH(QByteArrayList, left);
    QFETCH(QStringList, told);

    FileListModel model;
    model.append(NameListOf(listed));
    QStringList seen;
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) {
                seen << QStringLiteral("insert %1-%2").arg(first).arg(last);
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int last) {
                seen << QStringLiteral("remove %1-%2").arg(first).arg(last);
            });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen << "reset"; });

    QStringList words = change.split(QLatin1Char(' '));
    const QString what = words.takeFirst();
    if (what == QLatin1String("append")) {
        QByteArrayList names;
        for (const QString& word : words)
            names << word.toUtf8();
        model.append(NameListOf(names));
    } else if (what == QLatin1String("remove")) {
        QCOMPARE(model.removeRow(words.first().toInt()), !told.isEmpty());
    } else {
        model.clear();
    }
    QCOMPARE(seen, told);
    QCOMPARE(NamesOf(model.names()), left);
    QCOMPARE(model.rowCount(), int(left.size()));
    QCOMPARE(model.rowCount(model.index(0)), 0); // a list: no row has children
}

QTEST_APPLESS_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
