// SPDX-License-Identifier: MIT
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
    // Qt Test finds a test's rows by name: the slot with "_data" at its end runs first and fills
    // the table that QFETCH reads. Renaming one of the pair alone cuts the test off from its rows.
    void shownDecodedKeptAsBytes_data();
    void shownDecodedKeptAsBytes();
    void changes_data();
    void changes();
    void undoTakesBackTheLastChange_data();
    void undoTakesBackTheLastChange();
    void emptiedNamesStayWithWhoHoldsThem();
};

void TestFileListModel::shownDecodedKeptAsBytes_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII with a blank")
        << QByteArray("/data/with blank.txt") << QStringLiteral("/data/with blank.txt");
    QTest::newRow("UTF-8") << QByteArray("/data/Z\xc3\xbcrich.png")
                           << QStringLiteral("/data/Zürich.png");
    // E9 would open a three-byte UTF-8 sequence, but the blank after it cannot continue one. That
    // single byte becomes one U+FFFD, and the blank is kept.
    QTest::newRow("byte that is not UTF-8 shows as U+FFFD")
        << QByteArray("/data/caf\xe9 old.png") << QStringLiteral("/data/caf\uFFFD old.png");
    // A newline is valid UTF-8, so decoding alone would let it through; the model has to replace
    // it as a step of its own.
    QTest::newRow("newline shows as U+FFFD, on one line")
        << QByteArray("/a\nb") << QStringLiteral("/a\uFFFDb");
    QTest::newRow("tab, CR and DEL show as U+FFFD")
        << QByteArray("/a\tb\rc\x7f") << QStringLiteral("/a\uFFFDb\uFFFDc\uFFFD");
    // Each separator is three bytes but one character, hence one U+FFFD for each. The z between
    // them also ends the hex escape: a letter from a to f there would be read as part of it.
    QTest::newRow("line and paragraph separators show as U+FFFD")
        << QByteArray("/a\xe2\x80\xa8z\xe2\x80\xa9") << QStringLiteral("/a\uFFFDz\uFFFD");
    // One slash and 9,999 letters: a long name is shown whole, not shortened.
    QTest::newRow("10,000 bytes") << "/" + QByteArray(9999, 'n')
                                  << QLatin1Char('/') + QString(9999, QLatin1Char('n'));
}

void TestFileListModel::shownDecodedKeptAsBytes() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    FileListModel model;
    // The name stands between two others, so that a mix-up of neighbouring rows or of where a name
    // ends would show.
    model.append(NameListOf({"/before", name, "/after"}));
    QCOMPARE(model.data(model.index(1)).toString(), shown);
    QCOMPARE(NamesOf(model.names()), (QByteArrayList{"/before", name, "/after"}));
    // An invalid QVariant for the edit role: the decoded text may have lost bytes, so it must not
    // pass for the name itself.
    QCOMPARE(model.data(model.index(1), Qt::EditRole), QVariant());
}

void TestFileListModel::changes_data() {
    QTest::addColumn<QByteArrayList>("listed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArrayList>("left");
    // The signals expected, in order, as text; the row numbers count from 0 and include both ends.
    QTest::addColumn<QStringList>("told");

    const QByteArrayList abc{"/a", "/b", "/c"};
    QTest::newRow("a drop into an empty list is one insertion")
        << QByteArrayList{} << "append /a /b /c" << abc << QStringList{"insert 0-2"};
    // Three names fill rows 0 to 2, so the two new ones are rows 3 and 4. The second "/b" stays: a
    // name listed twice is not merged.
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
    // With three names the last row is 2, so 3 is the first row out of range.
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
    // The signals are connected after the first append, so that filling the list is not recorded
    // as part of the change.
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
        // removeRow must return true just when a signal is expected: "remove 1" tells of one,
        // "remove 3" of none.
        QCOMPARE(model.removeRow(words.first().toInt()), !told.isEmpty());
    } else {
        // Whatever is neither "append" nor "remove" ends up here, so a misspelt change in the
        // table would run as a clear.
        model.clear();
    }
    QCOMPARE(seen, told);
    QCOMPARE(NamesOf(model.names()), left);
    QCOMPARE(model.rowCount(), int(left.size()));
    QCOMPARE(model.rowCount(model.index(0)), 0); // a list: no row has children
}

void TestFileListModel::undoTakesBackTheLastChange_data() {
    QTest::addColumn<QByteArrayList>("listed");
    // Each change is a word for what to do, then names or row numbers, split at blanks; a name
    // with a blank cannot be written here.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QByteArrayList>("afterUndo");
    QTest::addColumn<bool>("undoable"); // before the undo

    const QByteArrayList abcd{"/a", "/b", "/c", "/d"};
    // The append that fills the list is itself a change, so with nothing after it the undo leaves
    // the list empty.
    QTest::newRow("nothing changed since the names came: they go")
        << abcd << QStringList{} << QByteArrayList{} << true;
    QTest::newRow("an append: the added names go")
        << abcd << QStringList{"append /e /f"} << abcd << true;
    QTest::newRow("a removal: the name comes back where it stood")
        << abcd << QStringList{"remove 1"} << abcd << true;
    QTest::newRow("a run of removed rows") << abcd << QStringList{"remove 1 2"} << abcd << true;
    // Removing rows 0, 2 and 3 leaves "/b" alone; the undo has to put names back on both sides of
    // it, each at its old row.
    QTest::newRow("scattered rows, the first and the last")
        << abcd << QStringList{"remove 0 2 3"} << abcd << true;
    QTest::newRow("every row") << abcd << QStringList{"remove 0 1 2 3"} << abcd << true;
    // The replacement holds two of the four names, so the undo must restore the two that were
    // dropped as well as the order.
    QTest::newRow("a new order") << abcd << QStringList{"replace /d /c"} << abcd << true;
    // A byte that is not UTF-8, a newline and an empty name: a list restored from the text shown
    // would not match these.
    const QByteArrayList odd{"/caf\xe9 old.png", "/x\ny", "", "/a"};
    QTest::newRow("the emptying, names byte for byte")
        << odd << QStringList{"clear"} << odd << true;
    // The append makes five names and the removal takes "/a"; one undo brings "/a" back and leaves
    // "/e" listed.
    QTest::newRow("only the last change") << abcd << QStringList{"append /e", "remove 0"}
                                          << QByteArrayList{"/a", "/b", "/c", "/d", "/e"} << true;
    // The "undo" among the changes uses up the one step, so the undo at the end of the test is the
    // second and must leave the list as it is.
    QTest::newRow("one step: a second undo changes nothing")
        << abcd << QStringList{"append /e", "remove 0", "undo"}
        << QByteArrayList{"/a", "/b", "/c", "/d", "/e"} << false;
    QTest::newRow("emptying an empty list is no change")
        << QByteArrayList{} << QStringList{"clear"} << QByteArrayList{} << false;
}

// The names listed, each change in turn, then one undo.
void TestFileListModel::undoTakesBackTheLastChange() {
    QFETCH(QByteArrayList, listed);
    QFETCH(QStringList, changes);
    QFETCH(QByteArrayList, afterUndo);
    QFETCH(bool, undoable);

    FileListModel model;
    // Made before the first append, so that the signal for that change is caught too.
    QSignalSpy available(&model, &FileListModel::undoAvailable);
    model.append(NameListOf(listed));
    for (const QString& change : changes) {
        QStringList words = change.split(QLatin1Char(' '));
        const QString what = words.takeFirst();
        QByteArrayList names;
        std::vector<std::size_t> rows;
        for (const QString& word : words) {
            names << word.toUtf8();
            // Every word is read both as a name and as a row. A name such as "/e" gives row 0,
            // which does no harm, as rows are used for "remove" alone.
            rows.push_back(word.toULongLong());
        }
        if (what == QLatin1String("append"))
            model.append(NameListOf(names));
        else if (what == QLatin1String("replace"))
            model.replace(NameListOf(names));
        else if (what == QLatin1String("remove"))
            model.removeEntries(rows);
        else if (what == QLatin1String("clear"))
            model.clear();
        else
            model.undo();
    }
    QCOMPARE(model.canUndo(), undoable);
    // The last signal must agree with canUndo(), or whatever follows the signal would show the
    // wrong state. No signal so far counts as false, as when an empty list is cleared.
    QCOMPARE(available.isEmpty() ? false : available.last().first().toBool(), undoable);
    model.undo();
    QCOMPARE(NamesOf(model.names()), afterUndo);
    QCOMPARE(model.rowCount(), int(afterUndo.size()));
    QVERIFY(!model.canUndo());
    QCOMPARE(available.isEmpty() ? false : available.last().first().toBool(), false);
}

// A run reads the names it emptied from the list after the list has moved on;
// an undo then gives the list its own copy.
void TestFileListModel::emptiedNamesStayWithWhoHoldsThem() {
    FileListModel model;
    model.append(NameListOf({"/a", "/b"}));
    // clear() hands back the names it took out, under shared ownership, so they outlive their
    // place in the model.
    const std::shared_ptr<const zembrot::NameList> ran = model.clear();
    QCOMPARE(NamesOf(*ran), (QByteArrayList{"/a", "/b"}));
    QCOMPARE(model.count(), std::size_t(0));
    model.undo();
    QCOMPARE(NamesOf(model.names()), (QByteArrayList{"/a", "/b"}));
    QCOMPARE(NamesOf(*ran), (QByteArrayList{"/a", "/b"}));
    // Equal contents are not enough: with one object for both, a later change to the list could
    // alter the names the holder is still reading.
    QVERIFY(&model.names() != ran.get());
}

// No application object is made: the model is used without a view, and its signals reach the test
// directly, without an event loop.
QTEST_APPLESS_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
