// The fast expansion (a script compiled once, filled per file) and the
// one-sweep passes against the expansion done literally with the edit
// operations, over random scripts and names rich in "$", digits and line ends.
#include "engine/BatchWriter.h"
#include "engine/FieldViews.h"
#include "engine/ScriptExpansion.h"
#include "engine/ScriptTemplate.h"
#include "engine/WorkBuffer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The passes done literally with the edit operations: search from the start,
// select, replace.
void ExpandLiterally(zembrot::WorkBuffer& buffer, std::string_view script,
                     const zembrot::FileFields& fields) {
    const std::string_view tokens[] = {"$1", "$2", "$3", "$4", "$5", "$0"};
    const std::string_view values[] = {fields.fullName, fields.drive,     fields.path,
                                       fields.fileName, fields.extension, zembrot::kVersionText};
    buffer.setText(script);
    for (int pass = 0; pass < 6; ++pass) {
        buffer.setSelectionStart(0);
        buffer.setSelectionLength(0);
        while (zembrot::SearchEditText(buffer, tokens[pass]))
            buffer.replaceSelection(values[pass]);
    }
}

// What one file adds to the batch: lines 0 .. line count - 1, each with CR LF.
std::string BatchLines(const zembrot::WorkBuffer& buffer) {
    std::string lines;
    for (std::size_t j = 0; j < buffer.lineCount(); ++j) {
        lines.append(buffer.line(j));
        lines.append("\r\n");
    }
    return lines;
}

std::string RandomText(std::mt19937& random, std::size_t maxLength) {
    static constexpr std::string_view kAlphabet = "$$$$$0123450\r\n\r\n../\\:ab ";
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text)
        c = kAlphabet[pick(random)];
    return text;
}

struct Case {
    std::string script;
    std::string name;
    zembrot::PathStyle style;
    std::size_t direct[2]; // offset and size in the output
    std::size_t bySweep[2];
};

} // namespace

class TestDifferential final : public QObject {
    Q_OBJECT

private slots:
    void randomScriptsAndNames();
};

void TestDifferential::randomScriptsAndNames() {
    std::mt19937 random(20240611);
    std::vector<Case> cases;
    for (int i = 0; i < 40000; ++i) {
        const auto style = i % 2 ? zembrot::PathStyle::Posix : zembrot::PathStyle::Dos;
        cases.push_back({RandomText(random, 16), RandomText(random, 12), style, {}, {}});
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("out.bat").toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    std::size_t directCount = 0;
    {
        zembrot::BatchOutput out(fd, path);
        for (Case& c : cases) {
            zembrot::BatchExpander expander(c.script, c.style);
            const zembrot::ScriptTemplate compiled(c.script);
            if (compiled.expandsDirectly(zembrot::DeriveFieldViews(c.name, c.style)))
                ++directCount;
            c.direct[0] = out.written();
            expander.expand(c.name, out);
            c.direct[1] = out.written() - c.direct[0];
            c.bySweep[0] = out.written();
            expander.expand(c.name, out, false);
            c.bySweep[1] = out.written() - c.bySweep[0];
        }
        out.flush();
    }
    QCOMPARE(::close(fd), 0);

    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();

    zembrot::WorkBuffer literal;
    zembrot::WorkBuffer swept;
    for (const Case& c : cases) {
        const zembrot::FileFields fields = zembrot::DeriveFileFields(c.name, c.style);
        ExpandLiterally(literal, c.script, fields);
        zembrot::ExpandScriptForFile(swept, c.script, fields);
        const std::string expected = BatchLines(literal);
        const auto slice = [&written](const std::size_t(&at)[2]) {
            return std::string(written.constData() + at[0], at[1]);
        };
        const QByteArray what =
            QByteArray::fromStdString("script " + c.script + " name " + c.name).toPercentEncoding();
        QVERIFY2(swept.text() == literal.text(), what.constData());
        QVERIFY2(swept.selectionStart() == literal.selectionStart(), what.constData());
        QVERIFY2(swept.selectionLength() == literal.selectionLength(), what.constData());
        QVERIFY2(slice(c.direct) == expected, what.constData());
        QVERIFY2(slice(c.bySweep) == expected, what.constData());
    }
    // Both ways must have been taken often.
    QVERIFY(directCount > cases.size() / 10);
    QVERIFY(directCount < cases.size() - cases.size() / 10);
}

QTEST_GUILESS_MAIN(TestDifferential)
#include "tst_differential.moc"
