// SPDX-License-Identifier: MIT
#include "platform/Memory.h"
#include "tests/support/ResidentMemory.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

class TestMemory final : public QObject {
    Q_OBJECT
private slots:
    void freeHeapMemoryIsGivenBack();
};

// A passing buffer made of many pieces, each small enough for the heap, freed
// while a later piece stays: the C library cannot shrink its heap by itself,
// and would keep the pages for the rest of the program's life.
void TestMemory::freeHeapMemoryIsGivenBack() {
    if (!kMemoryMeasured)
        QSKIP("the sanitizer's allocator is not the C library's");
    constexpr std::size_t kPiece = 64 * 1024;
    constexpr std::size_t kPieces = 640; // 40 MiB
    std::vector<std::unique_ptr<char[]>> pieces;
    pieces.reserve(kPieces);
    for (std::size_t i = 0; i < kPieces; ++i) {
        pieces.push_back(std::make_unique_for_overwrite<char[]>(kPiece));
        std::memset(pieces.back().get(), 1, kPiece);
    }
    const auto kept = std::make_unique_for_overwrite<char[]>(kPiece); // above them all
    std::memset(kept.get(), 1, kPiece);
    const long held = ResidentKilobytes();
    pieces.clear();
    const long afterFree = ResidentKilobytes();

    zembrot::ReturnFreeMemory();
    const long afterReturn = ResidentKilobytes();
    qInfo("resident: %ld kB with the pieces, %ld kB once freed, %ld kB once given back", held,
          afterFree, afterReturn);
    // Most of the 40 MiB leaves, whatever the heap kept by itself.
    QVERIFY2(held - afterReturn > 30 * 1024, qPrintable(QString::number(held - afterReturn)));
}

QTEST_GUILESS_MAIN(TestMemory)
#include "tst_memory.moc"
