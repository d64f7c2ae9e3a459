// SPDX-License-Identifier: MIT
#include "core/BatchMode.h"
#include "tests/support/TestBytes.h"

#include <QtTest>

// What each batch mode does, the named ones and those only a hand-edited
// settings file can give.
class TestBatchMode final : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    // Qt Test runs rules() once for each row that rules_data() adds and pairs the two by the _data
    // suffix, so renaming one means renaming the other.
    void rules();
};

void TestBatchMode::rules_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("writesRunFile");
    QTest::addColumn<bool>("launches");
    QTest::addColumn<int>("next");

    // The named modes form a ring: 0 leads to 1, 1 to 2, and 2 back to 0. Mode 2 launches without
    // writing the run file; mode 0 does both.
    QTest::newRow("0 execute") << 0 << QByteArray("<Execute>") << true << true << 1;
    QTest::newRow("1 save") << 1 << QByteArray("<Save>") << false << false << 2;
    QTest::newRow("2 save and execute")
        << 2 << QByteArray("<Save and Execute>") << false << true << 0;
    QTest::newRow("5 asks, does not launch, and goes to execute")
        << 5 << QByteArray("<Execute>") << false << false << 0;
    QTest::newRow("-1 writes the run file and does not launch")
        << -1 << QByteArray("<Execute>") << true << false << 0;
    // Below zero the step is plus one, so -5 gives -4 and -1 gives 0, where the ring starts.
    QTest::newRow("a negative mode climbs by one")
        << -5 << QByteArray("<Execute>") << true << false << -4;
    // 32767 + 1 does not fit in 16 signed bits, so the expected 0 rules out a wrap to -32768.
    QTest::newRow("the largest mode goes to execute without overflow")
        << 32767 << QByteArray("<Execute>") << false << false << 0;
    QTest::newRow("the smallest mode climbs")
        << -32768 << QByteArray("<Execute>") << true << false << -32767;
}

void TestBatchMode::rules() {
    QFETCH(int, mode);
    QFETCH(QByteArray, text);
    QFETCH(bool, writesRunFile);
    QFETCH(bool, launches);
    QFETCH(int, next);

    const auto batchMode = static_cast<zembrot::BatchMode>(mode);
    QCOMPARE(Bytes(zembrot::BatchModeText(batchMode)), text);
    QCOMPARE(zembrot::WritesRunFile(batchMode), writesRunFile);
    QCOMPARE(zembrot::Launches(batchMode), launches);
    QCOMPARE(int(zembrot::NextMode(batchMode)), next);
}

QTEST_GUILESS_MAIN(TestBatchMode)
#include "tst_batchmode.moc"
