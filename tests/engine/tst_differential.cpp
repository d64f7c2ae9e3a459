// SPDX-License-Identifier: MIT
// The template (a script's passes done once, symbolically, per set of empty
// values) against the designed passes done literally, name by name, with every
// inserted value opaque; over random scripts and names rich in "$", digits,
// separators and line ends, in both path styles, with the design's tokens and
// with "$6" ... "$8" too. Then the run itself, with names as they are,
// against the same passes: the design's batch byte for byte.
#include "engine/BatchWriter.h"
#include "engine/NamesInMemory.h"
#include "engine/ScriptTemplate.h"

#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using zembrot::PathStyle;

// A text of the script's own pieces and inserted values.
struct Piece {
    bool value;
    std::string text;
};

// Every CR LF of text replaced by lineEnd.
std::string WithLineEnds(const std::string& text, std::string_view lineEnd) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        out.append(text, from, at - from).append(lineEnd);
    return out.append(text, from);
}

// The designed passes: each searches from the start of the text for its token,
// selects it, replaces it by the value and goes on behind the value; only the
// script's own pieces are searched. Once a pass is over, an empty value is
// dropped and the script's pieces on both sides of it become one, as they
// would in a text without pieces. `joins` counts those.
// With more tokens, "$6", "$7" and "$8" have passes of their own after "$5".
std::vector<Piece> ExpandByDesign(const std::string& script, const zembrot::FileFields& fields,
                                  int& joins, bool moreTokens = false) {
    std::vector<std::string_view> tokens = {"$1", "$2", "$3", "$4", "$5"};
    std::vector<std::string_view> values = {fields.value(1), fields.value(2), fields.value(3),
                                            fields.value(4), fields.value(5)};
    if (moreTokens) {
        tokens.insert(tokens.end(), {"$6", "$7", "$8"});
        values.insert(values.end(), {fields.value(6), fields.value(7), fields.value(8)});
    }
    tokens.push_back("$0");
    values.push_back("Zembrot Version 1.00 BETA");
    std::vector<Piece> text{{false, script}};
    for (std::size_t pass = 0; pass < tokens.size(); ++pass) {
        std::size_t piece = 0;
        std::size_t caret = 0;
        while (piece < text.size()) {
            const std::size_t at =
                text[piece].value ? std::string::npos : text[piece].text.find(tokens[pass], caret);
            if (at == std::string::npos) {
                ++piece;
                caret = 0;
                continue;
            }
            const std::string& found = text[piece].text;
            Piece before{false, found.substr(0, at)};
            Piece after{false, found.substr(at + 2)};
            text[piece] = std::move(before);
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(piece) + 1,
                        {Piece{true, std::string(values[pass])}, std::move(after)});
            piece += 2; // behind the inserted value
            caret = 0;
        }
        std::vector<Piece> joined;
        for (Piece& p : text) {
            if (p.text.empty())
                continue;
            if (!p.value && !joined.empty() && !joined.back().value) {
                joined.back().text += p.text;
                ++joins;
            } else {
                joined.push_back(std::move(p));
            }
        }
        text = std::move(joined);
    }
    return text;
}

// The batch lines as bytes and, byte for byte, whether each came from the
// script ('s') or from a value ('v'): the script's line breaks in the style's
// line end, and a line end after a last line that has none of the script's.
struct Written {
    std::string bytes;
    std::string origin;
    void add(std::string_view text, bool value) {
        bytes.append(text);
        origin.append(text.size(), value ? 'v' : 's');
    }
};

Written BatchLines(const std::vector<Piece>& text, PathStyle style) {
    const std::string_view lineEnd = style == PathStyle::Dos ? "\r\n" : "\n";
    Written out;
    for (const Piece& piece : text)
        out.add(piece.value ? piece.text : WithLineEnds(piece.text, lineEnd), piece.value);
    if (!text.empty() && (text.back().value || !text.back().text.ends_with("\r\n")))
        out.add(lineEnd, false);
    return out;
}

constexpr std::string_view kDesignedAlphabet = "$$$$$0123450\r\n\r\n../\\:ab ";
constexpr std::string_view kMoreAlphabet = "$$$$$012345678\r\n\r\n../\\:ab ";

std::string RandomText(std::mt19937& random, std::size_t maxLength,
                       std::string_view alphabet = kDesignedAlphabet) {
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text)
        c = alphabet[pick(random)];
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class TestDifferential final : public QObject {
    Q_OBJECT

private slots:
    void randomScriptsAndNames();
    void moreTokens();
    void rawRunIsTheDesignsBatch();
};

void TestDifferential::randomScriptsAndNames() {
    std::mt19937 random(20240611);
    int joins = 0;
    int casesWithJoins = 0;
    unsigned variantsSeen = 0; // bit k: a name with the empty values k
    for (int i = 0; i < 40000; ++i) {
        const PathStyle style = i % 2 ? PathStyle::Posix : PathStyle::Dos;
        const std::string script = RandomText(random, 16);
        const std::string name = RandomText(random, 12);
        // Names as they are: the design's expansion, which the oracle does.
        const zembrot::ScriptTemplate compiled(script, style, {false, false});
        const zembrot::FileFields fields = compiled.fieldsOf(name);

        const int joinsBefore = joins;
        const Written expected = BatchLines(ExpandByDesign(script, fields, joins), style);
        casesWithJoins += joins > joinsBefore;
        unsigned empty = 0;
        for (std::size_t k = 1; k <= 5; ++k)
            empty |= static_cast<unsigned>(fields.value(k).empty()) << (k - 1);
        variantsSeen |= 1u << empty;

        const zembrot::TemplateVariant& variant = compiled.variantFor(fields);
        std::string filled(variant.size(fields), '\0');
        filled.resize(
            static_cast<std::size_t>(variant.write(fields, filled.data()) - filled.data()));
        Written walked;
        compiled.forEachPiece(fields, [&walked](const zembrot::ExpansionPiece& piece) {
            walked.add(piece.bytes, piece.source != zembrot::PieceSource::Script);
        });

        const QByteArray what =
            QByteArray::fromStdString("script " + script + " name " + name).toPercentEncoding();
        QVERIFY2(filled == expected.bytes, what.constData());
        QVERIFY2(walked.bytes == expected.bytes, what.constData());
        QVERIFY2(walked.origin == expected.origin, what.constData());
        QVERIFY2(variant.size(fields) == expected.bytes.size(), what.constData());
    }
    // Values left empty must often have joined the script's text, and names
    // must have come with many different sets of empty values.
    QVERIFY(casesWithJoins > 40000 / 20);
    QVERIFY(std::popcount(variantsSeen) >= 12);
}

// The passes of "$6", "$7" and "$8", the number being the first file's.
void TestDifferential::moreTokens() {
    std::mt19937 random(20261224);
    int joins = 0;
    for (int i = 0; i < 20000; ++i) {
        const PathStyle style = i % 2 ? PathStyle::Posix : PathStyle::Dos;
        const std::string script = RandomText(random, 16, kMoreAlphabet);
        const std::string name = RandomText(random, 12, kMoreAlphabet);
        const zembrot::ScriptTemplate compiled(script, style, {false, true});
        zembrot::FileNumbering numbering(1);
        const zembrot::FileFields fields = compiled.fieldsOf(name, 0, numbering);
        const Written expected = BatchLines(ExpandByDesign(script, fields, joins, true), style);
        const zembrot::TemplateVariant& variant = compiled.variantFor(fields);
        std::string filled(variant.size(fields), '\0');
        filled.resize(
            static_cast<std::size_t>(variant.write(fields, filled.data()) - filled.data()));
        const QByteArray what =
            QByteArray::fromStdString("script " + script + " name " + name).toPercentEncoding();
        QVERIFY2(filled == expected.bytes, what.constData());
    }
    QVERIFY(joins > 1000);
}

// The batch the run writes with names as they are, each name's lines after
// the other's, is the designed passes' output.
void TestDifferential::rawRunIsTheDesignsBatch() {
    std::mt19937 random(20261225);
    QTemporaryDir folder;
    const std::string path = folder.filePath("batch.bat").toStdString();
    int joins = 0;
    for (int i = 0; i < 400; ++i) {
        const PathStyle style = i % 2 ? PathStyle::Posix : PathStyle::Dos;
        const std::string script = RandomText(random, 24);
        std::vector<std::string> names;
        std::string expected;
        for (int n = 0; n < 50; ++n) {
            names.push_back(RandomText(random, 12));
            const zembrot::FileFields fields = zembrot::DeriveFileFields(names.back(), style);
            expected += BatchLines(ExpandByDesign(script, fields, joins), style).bytes;
        }
        zembrot::WriteBatchFile(path, script, names.size(), zembrot::NamesInMemory(names), style,
                                {false, false}, {2, 64});
        const QByteArray what = QByteArray::fromStdString("script " + script).toPercentEncoding();
        QVERIFY2(ReadFile(path) == expected, what.constData());
    }
}

QTEST_GUILESS_MAIN(TestDifferential)
#include "tst_differential.moc"
