// SPDX-License-Identifier: MIT
// The quoting of /bin/sh as dash reads a script: words and operators, quotes,
// backslashes, "$(...)", backquotes, "${...}", "$((...))", here-documents and
// comments, with enough of the grammar (reserved words, case patterns,
// subshells) to know where each of them starts and ends.
#include "engine/DialectLexer.h"
#include "engine/ShellWords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zembrot::detail {
namespace {

constexpr std::size_t kNoMatch = SlotContext::kNoMatch;
// More backquote levels than this cannot be escaped: the backslashes a byte
// needs double with each level and would not fit a 64-bit count.
constexpr std::size_t kMaxBackquotes = 60;
// The frames a context's stack holds at most, the innermost.
constexpr std::size_t kShownFrames = 32;

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsSpecialParameter(char c) {
    return c == '@' || c == '*' || c == '#' || c == '?' || c == '-' || c == '$' || c == '!';
}

// What a reserved word does to the word after it; None for any other word.
enum class Reserved : std::uint8_t { None, Opens, Closes, Case, For, Esac, Do };

Reserved ReservedWordOf(std::string_view word) {
    for (const ReservedWord& reserved : kShReservedWords) {
        if (reserved.word != word)
            continue;
        switch (reserved.kind) {
        case ReservedWordKind::Opens:
            return Reserved::Opens;
        case ReservedWordKind::Closes:
            return Reserved::Closes;
        case ReservedWordKind::Case:
            return Reserved::Case;
        case ReservedWordKind::For:
            return Reserved::For;
        case ReservedWordKind::Esac:
            return Reserved::Esac;
        case ReservedWordKind::Do:
            return Reserved::Do;
        }
    }
    return Reserved::None;
}

class ShLexer final : public DialectLexer {
public:
    ShLexer() {
        m_frames.push_back(ListFrame(List::Top));
        m_waiting.emplace_back();
    }

    void feedScript(std::string_view bytes) override {
        for (const char c : bytes) {
            if (m_readers.empty())
                parse(c);
            else
                route(c);
            if (c == '\n')
                ++m_line;
            closeEndedWord();
            moveOn();
        }
    }
    void feedValue() override {
        takeValue();
        closeEndedWord();
        moveOn();
    }
    SlotContext slot() const override;
    std::optional<OpenConstruct> openAtEnd() const override;

private:
    enum class Kind : std::uint8_t {
        List,        // a command list: words, operators, reserved words
        Case,        // case ... esac, outside the command lists of its items
        DoubleQuote, // "..."
        SingleQuote, // '...'
        Parameter,   // ${...}
        Arithmetic,  // $((...))
        Backquote,   // `...`: reads the text that the list above it parses
        HereDoc,     // the body of a here-document
        Comment,
    };
    // What a command list is part of, which says what ends it.
    enum class List : std::uint8_t { Top, CommandSubst, Subshell, BackquoteBody, CaseBody };
    enum class CaseState : std::uint8_t { Subject, In, PatternStart, Pattern, PatternNext };
    enum class ParamState : std::uint8_t { Start, Length, Name, Special, Colon, Operator, Word };
    enum class Redirect : std::uint8_t { None, File, HereDoc, HereDocStrip };
    enum class ForState : std::uint8_t { None, Name, InOrDo, Words };

    struct Frame {
        Kind kind;
        List list = List::Top;
        CaseState caseState = CaseState::Subject;
        ParamState paramState = ParamState::Start;
        bool doubleQuoted = false;  // Backquote, Parameter: read as double-quoted text is
        bool pattern = false;       // Parameter: its word is a pattern
        bool pendingEscape = false; // Backquote: its text so far ends in an unpaired "\"
        bool closing = false;       // Arithmetic: the first ")" of "))" seen
        char operatorChar = 0;      // Parameter: "#" or "%", which may come twice
        std::size_t line = 1;       // where it was opened
        std::size_t number = 0;     // Arithmetic: open parentheses; HereDoc: its document
        std::size_t unit = 0;       // the command list whose line breaks start its here-documents
        // The words of a List or a Case.
        char pendingOperator = 0; // an operator byte that a second one may extend
        bool inWord = false;
        bool plain = false;       // the word so far is the script's own unquoted bytes
        bool commandStart = true; // the word that starts here is a command's first
        bool sawWord = false;     // Subshell: a word inside
        Redirect redirect = Redirect::None;
        ForState forState = ForState::None;
        std::uint8_t wordLength = 0;
        std::array<char, 6> word{}; // enough for any reserved word
        // HereDoc: the line so far.
        bool lineStart = true;
        std::size_t matched = 0;
    };
    struct Document {
        std::string delimiter;
        bool quoted = false;
        bool stripsTabs = false;
        bool known = true; // no value in the delimiter
        std::size_t line = 1;
    };
    // The word after "<<", read apart: its quotes make the body quoted and
    // are not part of the delimiter.
    struct DelimiterWord {
        bool active = false;
        bool inSingle = false;
        bool inDouble = false;
        bool escape = false;
        bool quoted = false;
        bool known = true;
        std::string text;
    };
    // A byte on its way through the readings of backquotes.
    struct Routed {
        std::size_t level;
        char c;
    };

    static Frame ListFrame(List list) {
        Frame frame{Kind::List};
        frame.list = list;
        return frame;
    }
    static bool IsWords(const Frame& frame) {
        return frame.kind == Kind::List || frame.kind == Kind::Case;
    }
    static bool ReadsDelimiter(const Frame& frame) {
        return frame.redirect == Redirect::HereDoc || frame.redirect == Redirect::HereDocStrip;
    }
    // Where "$", "`" and "\" work as inside double quotes.
    static bool IsDoubleQuotedText(const Frame& frame) {
        return frame.kind == Kind::DoubleQuote || frame.kind == Kind::HereDoc ||
               (frame.kind == Kind::Parameter && frame.doubleQuoted);
    }
    static void ApplyOperator(Frame& frame);

    Frame& top() { return m_frames.back(); }
    const Frame& top() const { return m_frames.back(); }

    void route(char c);
    void parse(char c);
    void parseEscaped(char c);
    void parseList(char c);
    void wordByte(char c);
    void parseCase(char c);
    void parseParameter(char c);
    void parseArithmetic(char c);
    void parseHereDoc(char c);
    bool expansionChar(char c);
    void openQuote(Kind kind);
    bool delimiterChar(char c);
    void finishDelimiter();
    bool combineOperator(char c);

    void push(Frame frame);
    void popTo(std::size_t size);
    void pop() { popTo(m_frames.size() - 1); }
    void pushBackquote();
    void closeBackquote(std::size_t level);
    void closeParen();
    void startWord();
    void wordChar(char c);
    void endWord();
    void endCaseWord();
    void endCaseItem();
    void endCase();
    void newline();
    void startDocument();
    void match(char c);
    bool isFirstWord(const Frame& frame) const;
    void takeValue();
    void closeEndedWord();

    std::vector<Frame> m_frames;
    std::vector<std::size_t> m_readers; // the Backquote frames, outermost first
    std::vector<Document> m_documents;
    // For each frame, the documents whose bodies start after one of its line
    // breaks (only command lists have any), and how many have started.
    struct Waiting {
        std::vector<std::size_t> documents;
        std::size_t started = 0;
    };
    std::vector<Waiting> m_waiting;
    // The frames that show in a context's stack, outermost first.
    std::vector<std::size_t> m_shown;
    DelimiterWord m_delimiter;
    std::vector<Routed> m_work;
    std::size_t m_line = 1;
    // The innermost parser's last byte was an unpaired "\" or "$", or the "("
    // of "$(" (one more "(" makes it "$((").
    bool m_escape = false;
    bool m_dollar = false;
    bool m_substitutionOpened = false;
    // The frames that hold no words (quotes, expansions, comments,
    // here-documents ...), and the command list whose word the point stands
    // in when that word is one of the script's words (none of those frames
    // below it).
    std::size_t m_nonWordFrames = 0;
    static constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);
    std::size_t m_outerFrame = kNoFrame;
};

// A byte of the script passes through the reading of every backquote around
// the point, outermost first: "\" pairs with the next byte and is dropped
// before "\", "`", "$" (and '"' inside double quotes), a "\" and a line break
// are both dropped, and an unpaired "`" ends that backquote. What is left
// reaches the innermost parser. Depth-first, so the bytes stay in order.
void ShLexer::route(char c) {
    m_work.clear();
    m_work.push_back({0, c});
    while (!m_work.empty()) {
        const Routed routed = m_work.back();
        m_work.pop_back();
        if (routed.level >= m_readers.size()) {
            parse(routed.c);
            continue;
        }
        Frame& reader = m_frames[m_readers[routed.level]];
        const std::size_t next = routed.level + 1;
        if (reader.pendingEscape) {
            reader.pendingEscape = false;
            if (routed.c == '\n')
                continue;
            const bool dropsEscape = routed.c == '\\' || routed.c == '`' || routed.c == '$' ||
                                     (reader.doubleQuoted && routed.c == '"');
            m_work.push_back({next, routed.c});
            if (!dropsEscape)
                m_work.push_back({next, '\\'});
        } else if (routed.c == '\\') {
            reader.pendingEscape = true;
        } else if (routed.c == '`') {
            closeBackquote(routed.level);
        } else {
            m_work.push_back({next, routed.c});
        }
    }
}

void ShLexer::parse(char c) {
    if (m_escape) {
        m_escape = false;
        parseEscaped(c);
        return;
    }
    if (m_dollar) {
        m_dollar = false;
        if (c == '{') {
            Frame frame{Kind::Parameter};
            // In double quotes and here-documents the word is read like
            // double-quoted text.
            frame.doubleQuoted = IsDoubleQuotedText(top());
            push(frame);
            return;
        }
        if (c == '(') {
            push(ListFrame(List::CommandSubst));
            m_substitutionOpened = true;
            return;
        }
    } else if (m_substitutionOpened) {
        m_substitutionOpened = false;
        if (c == '(') {
            const std::size_t line = top().line;
            pop();
            push(Frame{Kind::Arithmetic});
            top().line = line;
            return;
        }
    }
    switch (top().kind) {
    case Kind::List:
        parseList(c);
        return;
    case Kind::Case:
        parseCase(c);
        return;
    case Kind::DoubleQuote:
        if (c == '"')
            pop();
        else
            expansionChar(c);
        return;
    case Kind::SingleQuote:
        if (c == '\'')
            pop();
        return;
    case Kind::Parameter:
        parseParameter(c);
        return;
    case Kind::Arithmetic:
        parseArithmetic(c);
        return;
    case Kind::HereDoc:
        parseHereDoc(c);
        return;
    case Kind::Comment:
        if (c == '\n') {
            pop();
            parse(c); // the comment's owner is a list, which takes the line break
        }
        return;
    case Kind::Backquote:
        return; // always under its command list
    }
}

// The byte after an unpaired "\": taken as it is; a line break continues the line.
void ShLexer::parseEscaped(char c) {
    if (c == '\n')
        return;
    if (IsWords(top())) {
        startWord();
        top().plain = false;
    } else if (top().kind == Kind::HereDoc) {
        match(c);
    }
}

// "\", "$" and "`", which work wherever the shell expands.
bool ShLexer::expansionChar(char c) {
    switch (c) {
    case '\\':
        m_escape = true;
        return true;
    case '$':
        if (IsWords(top())) {
            startWord();
            top().plain = false;
        }
        m_dollar = true;
        return true;
    case '`':
        pushBackquote();
        return true;
    default:
        return false;
    }
}

void ShLexer::openQuote(Kind kind) {
    if (IsWords(top())) {
        startWord();
        top().plain = false;
    }
    push(Frame{kind});
}

void ShLexer::parseList(char c) {
    if (top().pendingOperator != 0 && combineOperator(c))
        return;
    if (ReadsDelimiter(top()) && delimiterChar(c))
        return;
    switch (c) {
    case ' ':
    case '\t':
        endWord();
        return;
    case '\n':
        endWord();
        newline();
        return;
    case ';':
    case '&':
    case '|':
    case '<':
    case '>':
        endWord();
        top().pendingOperator = c;
        return;
    case '(':
        endWord();
        push(ListFrame(List::Subshell));
        return;
    case ')':
        endWord();
        closeParen();
        return;
    default:
        wordByte(c);
        return;
    }
}

// A byte of a word of a list or a case: only a "#" that starts a word starts
// a comment ("a#b" is one word), quotes and expansions open their frames, and
// any other byte is part of the word.
void ShLexer::wordByte(char c) {
    switch (c) {
    case '#':
        if (!top().inWord) {
            push(Frame{Kind::Comment});
            return;
        }
        break;
    case '\'':
        openQuote(Kind::SingleQuote);
        return;
    case '"':
        openQuote(Kind::DoubleQuote);
        return;
    default:
        if (expansionChar(c))
            return;
        break;
    }
    wordChar(c);
}

void ShLexer::ApplyOperator(Frame& frame) {
    const char op = frame.pendingOperator;
    frame.pendingOperator = 0;
    switch (op) {
    case ';':
    case '&':
    case '|':
        frame.commandStart = true;
        frame.forState = ForState::None;
        break;
    case '<':
    case '>':
        frame.redirect = Redirect::File;
        break;
    case 'H':
        frame.redirect = Redirect::HereDoc;
        break;
    default:
        break;
    }
}

// A second byte that makes one operator of two ("&&", ";;", "<<", ">>" ...);
// true when c was taken. The first byte's effect applies either way.
bool ShLexer::combineOperator(char c) {
    Frame& frame = top();
    const char op = frame.pendingOperator;
    if (op == ';' && c == ';' && frame.kind == Kind::List && frame.list == List::CaseBody) {
        frame.pendingOperator = 0;
        endCaseItem();
        return true;
    }
    if (op == '<' && c == '<') {
        frame.pendingOperator = 'H';
        return true;
    }
    if (op == 'H' && c == '-') {
        frame.pendingOperator = 0;
        frame.redirect = Redirect::HereDocStrip;
        return true;
    }
    ApplyOperator(frame);
    switch (op) {
    case ';':
        return c == ';';
    case '&':
    case '|':
        return c == op;
    case '<':
        return c == '&' || c == '>';
    case '>':
        return c == '>' || c == '&' || c == '|';
    default:
        return false;
    }
}

// A byte of the word after "<<"; false when it ends the word and is left for
// the list.
bool ShLexer::delimiterChar(char c) {
    DelimiterWord& word = m_delimiter;
    const bool endsWord = c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' ||
                          c == '<' || c == '>' || c == '(' || c == ')';
    if (!word.active) {
        if (c == ' ' || c == '\t')
            return true;
        if (endsWord) {
            // "<<" with no word: no here-document.
            top().redirect = Redirect::None;
            return false;
        }
        word.active = true;
    }
    if (word.escape) {
        word.escape = false;
        if (c == '\n')
            return true;
        // Inside double quotes a backslash stays before a byte it does not escape.
        if (word.inDouble && c != '\\' && c != '"' && c != '$' && c != '`')
            word.text += '\\';
        word.text += c;
        return true;
    }
    if (word.inSingle) {
        if (c == '\'')
            word.inSingle = false;
        else
            word.text += c;
        return true;
    }
    if (word.inDouble) {
        if (c == '"')
            word.inDouble = false;
        else if (c == '\\')
            word.escape = true;
        else
            word.text += c;
        return true;
    }
    switch (c) {
    case '\'':
        word.inSingle = word.quoted = true;
        return true;
    case '"':
        word.inDouble = word.quoted = true;
        return true;
    case '\\':
        word.escape = word.quoted = true;
        return true;
    default:
        break;
    }
    if (endsWord) {
        finishDelimiter();
        return false;
    }
    word.text += c;
    return true;
}

void ShLexer::finishDelimiter() {
    Document document;
    document.delimiter = std::move(m_delimiter.text);
    document.quoted = m_delimiter.quoted;
    document.stripsTabs = top().redirect == Redirect::HereDocStrip;
    document.known = m_delimiter.known;
    document.line = m_line;
    m_waiting[top().unit].documents.push_back(m_documents.size());
    m_documents.push_back(std::move(document));
    m_delimiter = DelimiterWord{};
    top().redirect = Redirect::None;
    top().commandStart = false;
}

void ShLexer::parseCase(char c) {
    const bool inPatterns = top().caseState >= CaseState::PatternStart;
    switch (c) {
    case ' ':
    case '\t':
    case ';':
        endWord();
        return;
    case '\n':
        endWord();
        startDocument();
        return;
    case '(':
        if (!top().inWord && top().caseState == CaseState::PatternStart) {
            // "(esac)" is a pattern, not the end of the case.
            top().caseState = CaseState::PatternNext;
            return;
        }
        break;
    case ')':
        if (inPatterns) {
            endWord();
            Frame body = ListFrame(List::CaseBody);
            push(body);
            return;
        }
        break;
    case '|':
        if (inPatterns) {
            endWord();
            top().caseState = CaseState::PatternNext;
            return;
        }
        break;
    default:
        break;
    }
    wordByte(c);
}

void ShLexer::parseParameter(char c) {
    Frame& frame = top();
    switch (frame.paramState) {
    case ParamState::Start:
        if (c == '#') {
            frame.paramState = ParamState::Length;
            return;
        }
        [[fallthrough]];
    case ParamState::Length:
        if (c == '}') {
            pop();
            return;
        }
        if (IsNameChar(c)) {
            frame.paramState = ParamState::Name;
            return;
        }
        if (IsSpecialParameter(c)) {
            frame.paramState = ParamState::Special;
            return;
        }
        frame.paramState = ParamState::Word;
        break;
    case ParamState::Name:
    case ParamState::Special:
        if (frame.paramState == ParamState::Name && IsNameChar(c))
            return;
        switch (c) {
        case '}':
            pop();
            return;
        case ':':
            frame.paramState = ParamState::Colon;
            return;
        case '-':
        case '=':
        case '?':
        case '+':
            frame.paramState = ParamState::Word;
            return;
        case '#':
        case '%':
            frame.paramState = ParamState::Operator;
            frame.pattern = true;
            frame.operatorChar = c;
            return;
        default:
            frame.paramState = ParamState::Word; // a bad substitution: read on as its word
            break;
        }
        break;
    case ParamState::Colon:
        frame.paramState = ParamState::Word;
        if (c == '-' || c == '=' || c == '?' || c == '+')
            return;
        break;
    case ParamState::Operator:
        frame.paramState = ParamState::Word;
        if (c == frame.operatorChar)
            return;
        break;
    case ParamState::Word:
        break;
    }
    // The word: like double-quoted text inside double quotes, where a single
    // quote still quotes in a pattern but is an ordinary byte elsewhere.
    switch (c) {
    case '}':
        pop();
        return;
    case '"':
        push(Frame{Kind::DoubleQuote});
        return;
    case '\'':
        if (!frame.doubleQuoted || frame.pattern)
            push(Frame{Kind::SingleQuote});
        return;
    default:
        expansionChar(c);
        return;
    }
}

void ShLexer::parseArithmetic(char c) {
    Frame& frame = top();
    if (frame.closing) {
        frame.closing = false;
        if (c == ')') {
            pop();
            return;
        }
    }
    switch (c) {
    case '(':
        ++frame.number;
        return;
    case ')':
        if (frame.number > 0)
            --frame.number;
        else
            frame.closing = true;
        return;
    default:
        expansionChar(c);
        return;
    }
}

void ShLexer::parseHereDoc(char c) {
    Frame& frame = top();
    const Document& document = m_documents[frame.number];
    if (c == '\n') {
        if (document.known && frame.matched == document.delimiter.size()) {
            pop();
            startDocument(); // the next one of the same line, if any
            return;
        }
        frame.lineStart = true;
        frame.matched = 0;
        return;
    }
    if (frame.lineStart && document.stripsTabs && c == '\t')
        return;
    frame.lineStart = false;
    match(c);
    if (!document.quoted)
        expansionChar(c);
}

void ShLexer::match(char c) {
    Frame& frame = top();
    const Document& document = m_documents[frame.number];
    if (frame.matched == kNoMatch)
        return;
    if (document.known && frame.matched < document.delimiter.size() &&
        document.delimiter[frame.matched] == c)
        ++frame.matched;
    else
        frame.matched = kNoMatch;
}

void ShLexer::push(Frame frame) {
    if (top().kind == Kind::HereDoc) {
        top().matched = kNoMatch;
        top().lineStart = false;
    }
    frame.line = m_line;
    // The whole script, a "$(...)" and the text of a backquote start the
    // bodies of their own here-documents; a subshell or a case inside them
    // does not.
    const bool unit =
        frame.kind == Kind::List && frame.list != List::Subshell && frame.list != List::CaseBody;
    frame.unit = unit ? m_frames.size() : top().unit;
    if (frame.kind != Kind::List && frame.kind != Kind::Case)
        m_shown.push_back(m_frames.size());
    else if (frame.list == List::CommandSubst)
        m_shown.push_back(m_frames.size());
    if (!IsWords(frame))
        ++m_nonWordFrames;
    m_frames.push_back(frame);
    m_waiting.emplace_back();
}

void ShLexer::popTo(std::size_t size) {
    while (m_frames.size() > size) {
        if (m_frames.back().kind == Kind::Backquote)
            m_readers.pop_back();
        if (!m_shown.empty() && m_shown.back() == m_frames.size() - 1)
            m_shown.pop_back();
        if (!IsWords(m_frames.back()))
            --m_nonWordFrames;
        if (m_outerFrame == m_frames.size() - 1) {
            m_outerFrame = kNoFrame;
            wordEnds();
        }
        m_frames.pop_back();
        // A list that ends takes the here-documents still waiting for its next line.
        m_waiting.pop_back();
    }
}

void ShLexer::pushBackquote() {
    if (IsWords(top())) {
        startWord();
        top().plain = false;
    }
    Frame reader{Kind::Backquote};
    reader.doubleQuoted = IsDoubleQuotedText(top());
    push(reader);
    m_readers.push_back(m_frames.size() - 1);
    push(ListFrame(List::BackquoteBody));
}

void ShLexer::closeBackquote(std::size_t level) {
    popTo(m_readers[level]);
    // What was pending belonged to the parser inside.
    m_escape = m_dollar = m_substitutionOpened = false;
}

void ShLexer::closeParen() {
    const Frame& frame = top();
    if (frame.kind != Kind::List)
        return;
    if (frame.list == List::Subshell) {
        // "name()" defines a function, whose body is a command.
        const bool empty = !frame.sawWord;
        pop();
        top().commandStart = empty;
    } else if (frame.list == List::CommandSubst) {
        pop();
    }
    // Any other ")" is a stray one.
}

void ShLexer::startWord() {
    Frame& frame = top();
    if (!frame.inWord) {
        closeEndedWord();
        if (m_outerFrame == kNoFrame && m_nonWordFrames == 0) {
            m_outerFrame = m_frames.size() - 1;
            wordStarts();
        }
        frame.inWord = true;
        frame.plain = true;
        frame.wordLength = 0;
        frame.sawWord = true;
    }
}

void ShLexer::wordChar(char c) {
    startWord();
    Frame& frame = top();
    if (!frame.plain)
        return;
    if (frame.wordLength < frame.word.size())
        frame.word[frame.wordLength++] = c;
    else
        frame.plain = false; // too long for a reserved word
}

void ShLexer::endWord() {
    Frame& frame = top();
    if (!frame.inWord)
        return;
    frame.inWord = false;
    if (frame.kind == Kind::Case) {
        endCaseWord();
        return;
    }
    if (frame.redirect == Redirect::File) {
        frame.redirect = Redirect::None;
        frame.commandStart = false;
        return;
    }
    const Reserved reserved =
        frame.plain ? ReservedWordOf(std::string_view(frame.word.data(), frame.wordLength))
                    : Reserved::None;
    switch (frame.forState) {
    case ForState::Name:
        frame.forState = ForState::InOrDo;
        return;
    case ForState::InOrDo:
        if (reserved == Reserved::Do) {
            frame.forState = ForState::None;
            frame.commandStart = true;
        } else {
            frame.forState = ForState::Words;
        }
        return;
    case ForState::Words:
        return;
    case ForState::None:
        break;
    }
    if (!frame.commandStart || reserved == Reserved::None) {
        frame.commandStart = false;
        return;
    }
    switch (reserved) {
    case Reserved::Case: {
        frame.commandStart = false;
        push(Frame{Kind::Case});
        return;
    }
    case Reserved::For:
        frame.commandStart = false;
        frame.forState = ForState::Name;
        return;
    case Reserved::Esac:
        if (frame.list == List::CaseBody) {
            endCase();
            return;
        }
        frame.commandStart = false;
        return;
    case Reserved::Closes:
        frame.commandStart = false;
        return;
    case Reserved::Opens:
    case Reserved::Do:
    case Reserved::None:
        return;
    }
}

void ShLexer::endCaseWord() {
    Frame& frame = top();
    const std::string_view word(frame.word.data(), frame.plain ? frame.wordLength : 0);
    switch (frame.caseState) {
    case CaseState::Subject:
        frame.caseState = CaseState::In;
        return;
    case CaseState::In:
        frame.caseState = CaseState::PatternStart;
        return;
    case CaseState::PatternStart:
        if (word == "esac") {
            endCase();
            return;
        }
        frame.caseState = CaseState::Pattern;
        return;
    case CaseState::Pattern:
    case CaseState::PatternNext:
        frame.caseState = CaseState::Pattern;
        return;
    }
}

void ShLexer::endCaseItem() {
    pop(); // the item's commands
    if (top().kind == Kind::Case) {
        top().caseState = CaseState::PatternStart;
        top().inWord = false;
    }
}

void ShLexer::endCase() {
    if (top().kind == Kind::List && top().list == List::CaseBody)
        pop();
    if (top().kind == Kind::Case)
        pop();
    top().commandStart = false;
    top().inWord = false;
}

void ShLexer::newline() {
    Frame& frame = top();
    frame.commandStart = true;
    // A line break may stand before a for's "in" or "do"; it ends its words.
    if (frame.forState == ForState::Words)
        frame.forState = ForState::None;
    startDocument();
}

// After a line break the first here-document waiting for it starts its body.
void ShLexer::startDocument() {
    Waiting& waiting = m_waiting[top().unit];
    if (waiting.started == waiting.documents.size())
        return;
    Frame body{Kind::HereDoc};
    body.number = waiting.documents[waiting.started++];
    if (waiting.started == waiting.documents.size())
        waiting = Waiting{};
    push(body);
}

// A reserved word would be read here: at the start of a word where one is
// recognised, or inside such a word whose bytes so far could still begin one
// ("d" and a value "one" would make "done").
bool ShLexer::isFirstWord(const Frame& frame) const {
    if (m_escape || m_dollar)
        return false;
    if (frame.inWord &&
        !(frame.plain &&
          IsPartOfShReservedWord(std::string_view(frame.word.data(), frame.wordLength), true)))
        return false;
    if (frame.kind == Kind::Case)
        return frame.caseState == CaseState::In || frame.caseState == CaseState::PatternStart;
    return frame.redirect == Redirect::None &&
           (frame.commandStart || frame.forState == ForState::InOrDo);
}

// A word of the script ends where its list no longer stands in a word.
void ShLexer::closeEndedWord() {
    if (m_outerFrame != kNoFrame && !m_frames[m_outerFrame].inWord) {
        m_outerFrame = kNoFrame;
        wordEnds();
    }
}

void ShLexer::takeValue() {
    if (IsWords(top()) && top().pendingOperator != 0)
        ApplyOperator(top());
    m_escape = m_dollar = m_substitutionOpened = false;
    for (const std::size_t reader : m_readers)
        m_frames[reader].pendingEscape = false;
    Frame& frame = top();
    switch (frame.kind) {
    case Kind::List:
    case Kind::Case:
        if (ReadsDelimiter(frame)) {
            m_delimiter.active = true;
            m_delimiter.known = false;
            return;
        }
        startWord();
        top().plain = false;
        return;
    case Kind::HereDoc:
        frame.lineStart = false;
        frame.matched = kNoMatch;
        return;
    case Kind::Parameter:
        frame.paramState = ParamState::Word;
        return;
    case Kind::Arithmetic:
        frame.closing = false; // a ")" and a value are no "))"
        return;
    default:
        return;
    }
}

SlotContext ShLexer::slot() const {
    SlotContext slot;
    // A pending operator is applied as the value would apply it.
    Frame frame = top();
    if (IsWords(frame) && frame.pendingOperator != 0)
        ApplyOperator(frame);
    slot.afterEscape = m_escape;
    slot.afterDollar = m_dollar;

    // The innermost of the frames that show: the escaping needs none of
    // them, and more would make a deep script's contexts cost its depth each.
    const std::size_t shown = std::min(m_shown.size(), kShownFrames);
    for (std::size_t i = m_shown.size() - shown; i < m_shown.size(); ++i) {
        const Frame& enclosing = m_shown[i] + 1 == m_frames.size() ? frame : m_frames[m_shown[i]];
        switch (enclosing.kind) {
        case Kind::List:
            slot.stack.push_back(ContextKind::CommandSubstitution);
            break;
        case Kind::Case:
            break;
        case Kind::DoubleQuote:
            slot.stack.push_back(ContextKind::DoubleQuoted);
            break;
        case Kind::SingleQuote:
            slot.stack.push_back(ContextKind::SingleQuoted);
            break;
        case Kind::Parameter:
            if (enclosing.paramState == ParamState::Word ||
                enclosing.paramState == ParamState::Operator ||
                enclosing.paramState == ParamState::Colon)
                slot.stack.push_back(enclosing.pattern ? ContextKind::ParameterPattern
                                                       : ContextKind::ParameterWord);
            else
                slot.stack.push_back(ContextKind::ParameterName);
            break;
        case Kind::Arithmetic:
            slot.stack.push_back(ContextKind::Arithmetic);
            break;
        case Kind::Backquote:
            slot.stack.push_back(ContextKind::Backquoted);
            break;
        case Kind::HereDoc:
            slot.stack.push_back(m_documents[enclosing.number].quoted
                                     ? ContextKind::QuotedHereDocument
                                     : ContextKind::HereDocument);
            break;
        case Kind::Comment:
            slot.stack.push_back(ContextKind::Comment);
            break;
        }
    }

    switch (frame.kind) {
    case Kind::List:
    case Kind::Case:
        if (ReadsDelimiter(frame)) {
            slot.landing = ContextKind::HereDocumentDelimiter;
        } else {
            slot.landing = ContextKind::Unquoted;
            slot.firstWord = isFirstWord(frame);
        }
        slot.stack.push_back(slot.landing);
        break;
    case Kind::DoubleQuote:
        slot.landing = ContextKind::DoubleQuoted;
        break;
    case Kind::SingleQuote:
        slot.landing = ContextKind::SingleQuoted;
        break;
    case Kind::Parameter:
        slot.landing =
            slot.stack.back() == ContextKind::ParameterName
                ? ContextKind::ParameterName
                : (frame.doubleQuoted ? ContextKind::DoubleQuoted : ContextKind::Unquoted);
        if (slot.landing != ContextKind::ParameterName)
            slot.parameterPart = slot.stack.back();
        break;
    case Kind::Arithmetic:
        slot.landing = ContextKind::Arithmetic;
        break;
    case Kind::HereDoc: {
        const Document& document = m_documents[frame.number];
        slot.landing =
            document.quoted ? ContextKind::QuotedHereDocument : ContextKind::HereDocument;
        slot.delimiter = document.delimiter;
        slot.delimiterKnown = document.known;
        slot.stripsTabs = document.stripsTabs;
        slot.lineStart = frame.lineStart;
        slot.delimiterMatched = document.known ? frame.matched : kNoMatch;
        break;
    }
    case Kind::Comment:
        slot.landing = ContextKind::Comment;
        break;
    case Kind::Backquote:
        break;
    }

    const std::size_t levels = m_readers.size();
    slot.tooDeep = levels > kMaxBackquotes;
    slot.backquotes = static_cast<std::uint8_t>(std::min(levels, kMaxBackquotes));
    for (std::size_t i = 0; i < slot.backquotes; ++i) {
        const Frame& reader = m_frames[m_readers[levels - 1 - i]];
        if (reader.doubleQuoted)
            slot.backquotesInDoubleQuotes |= std::uint64_t{1} << i;
        if (reader.pendingEscape)
            slot.backquotesAfterEscape |= std::uint64_t{1} << i;
    }
    return slot;
}

std::optional<OpenConstruct> ShLexer::openAtEnd() const {
    for (std::size_t i = m_frames.size(); i-- > 1;) {
        const Frame& frame = m_frames[i];
        switch (frame.kind) {
        case Kind::DoubleQuote:
            return OpenConstruct{ContextKind::DoubleQuoted, frame.line, {}};
        case Kind::SingleQuote:
            return OpenConstruct{ContextKind::SingleQuoted, frame.line, {}};
        case Kind::Parameter:
            return OpenConstruct{ContextKind::ParameterWord, frame.line, {}};
        case Kind::Arithmetic:
            return OpenConstruct{ContextKind::Arithmetic, frame.line, {}};
        case Kind::Backquote:
            return OpenConstruct{ContextKind::Backquoted, frame.line, {}};
        case Kind::List:
            if (frame.list == List::CommandSubst)
                return OpenConstruct{ContextKind::CommandSubstitution, frame.line, {}};
            break;
        case Kind::HereDoc: {
            const Document& document = m_documents[frame.number];
            // The shell ends a here-document at a delimiter line with no line break after it.
            if (i + 1 == m_frames.size() && document.known &&
                frame.matched == document.delimiter.size())
                break;
            return OpenConstruct{document.quoted ? ContextKind::QuotedHereDocument
                                                 : ContextKind::HereDocument,
                                 document.line, document.delimiter};
        }
        case Kind::Case:
        case Kind::Comment:
            break;
        }
    }
    if (m_delimiter.active)
        return OpenConstruct{m_delimiter.quoted ? ContextKind::QuotedHereDocument
                                                : ContextKind::HereDocument,
                             m_line, m_delimiter.text, false};
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), [](const Waiting& w) {
        return w.started < w.documents.size();
    });
    if (waiting != m_waiting.end()) {
        const Document& document = m_documents[waiting->documents[waiting->started]];
        return OpenConstruct{document.quoted ? ContextKind::QuotedHereDocument
                                             : ContextKind::HereDocument,
                             document.line, document.delimiter, false};
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<DialectLexer> MakeShLexer() {
    return std::make_unique<ShLexer>();
}

} // namespace zembrot::detail
