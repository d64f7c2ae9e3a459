// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zembrot {

// What the shell that runs the batch makes of the bytes at a point of the
// script: /bin/sh for POSIX names, cmd.exe for DOS ones. The first group is
// sh's, the second cmd's.
enum class ContextKind : std::uint8_t {
    Unquoted,              // a word of a command, outside quotes (a case pattern too)
    DoubleQuoted,          // "..."
    SingleQuoted,          // '...'
    CommandSubstitution,   // $( ... ), a command list of its own; encloses, never holds a value
    Backquoted,            // ` ... `; encloses, never holds a value
    ParameterName,         // between "${" and its operator
    ParameterWord,         // the word of ${name-word}; encloses
    ParameterPattern,      // the word of ${name#word}, ${name%%word} ...; encloses
    Arithmetic,            // $(( ... ))
    HereDocument,          // the body of a here-document whose delimiter is unquoted
    QuotedHereDocument,    // ... whose delimiter is quoted: nothing is expanded
    HereDocumentDelimiter, // the word after "<<"
    Comment,

    CmdUnquoted,
    CmdQuoted,    // "...", which ends with its line
    CmdComment,   // a rem line, or one that starts with ":"
    CmdSetName,   // between "set " and "="
    CmdForHeader, // a for's options and variable, before its set
    CmdSetValue,  // after "set NAME="
    CmdEchoText,  // the text an echo prints, outside quotes
    CmdBlock,     // ( ... ); encloses
    CmdForBody,   // the command after a for's "do"; encloses
};

// Where a value inserted at one point of the script lands, with all that the
// escaping and the check need to know about that point. The lexer makes one
// for each insertion point; the same script always gives the same contexts.
struct SlotContext {
    // Where the value lands: Unquoted, DoubleQuoted, SingleQuoted,
    // ParameterName, Arithmetic, one of the here-document kinds, Comment, or
    // one of cmd's kinds other than CmdBlock and CmdForBody.
    ContextKind landing = ContextKind::Unquoted;
    // ParameterWord or ParameterPattern where the landing is the word of a
    // "${...}" (Unquoted, or DoubleQuoted for one inside double quotes or a
    // here-document, whose word is read like double-quoted text); Unquoted
    // elsewhere.
    ContextKind parameterPart = ContextKind::Unquoted;
    // What encloses the point, outermost first and innermost last, with only
    // the kinds that change how a value is read (no command lists, subshells
    // or case frames), at most the innermost 32 of them; it ends in Unquoted
    // or HereDocumentDelimiter where the point is among a command's words.
    std::vector<ContextKind> stack;

    // A value here could make, with the script's bytes around it, a word the
    // shell reads apart: sh's reserved words at a command's first word, the
    // start of a case pattern, or where a for's "in" or "do" may stand (also
    // inside such a word whose bytes so far could still begin one: "d$1"
    // makes "done"); cmd's words the lexer follows ("rem", "set", "for", a
    // leading ":" or "@" ...) at a command's first word or where a for's "do"
    // stands, and any word on a setlocal line.
    bool firstWord = false;
    // The script's own "\" (cmd: "^") stands right before, unpaired.
    bool afterEscape = false;
    // The script's own "$" stands right before: it acts on the value's first byte.
    bool afterDollar = false;

    // The backquotes around the point, counted from the innermost (bit 0):
    // how many, which of them stand inside double quotes (or a
    // here-document), and which have the script's own unpaired "\" right
    // before the point in the text they read.
    std::uint8_t backquotes = 0;
    std::uint64_t backquotesInDoubleQuotes = 0;
    std::uint64_t backquotesAfterEscape = 0;
    // More backquotes than the escaping can count (2^60 bytes of script).
    bool tooDeep = false;

    // Here-document bodies: the delimiter, whether its line is read without
    // leading tabs ("<<-"), whether the point starts a line (after those tabs),
    // and how many bytes of the delimiter the line has matched so far
    // (kNoMatch once it differs). An unknown delimiter (one that holds a
    // value) matches nothing.
    std::string delimiter;
    bool delimiterKnown = false;
    bool stripsTabs = false;
    bool lineStart = false;
    static constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);
    std::size_t delimiterMatched = kNoMatch;

    // cmd: "!" expands (a setlocal EnableDelayedExpansion line came before),
    // and the variables of the for loops whose bodies hold the point.
    bool delayedExpansion = false;
    std::string loopVariables;
    // cmd: what stands right around the point, which the script's template
    // sets, since it sees both sides (the lexer has read only what came
    // before). A program's C runtime reads 2n backslashes before a '"' as n
    // and an odd one as escaping it, and a '"' right after a closing one as a
    // quote mark of the argument. Outside quotes: the script's own "\\" right
    // before the point, how many, and whether the script's own '"' does.
    std::size_t backslashesBefore = 0;
    bool afterClosingQuote = false;
    // The script's own '"' right after the point, or "\\" and then one (how
    // many), which a value's final "\\" would escape.
    bool beforeQuote = false;
    std::size_t backslashesAfter = 0;
    // Another value right after the point, or after the script's backslashes,
    // which may open with a quote.
    bool beforeValue = false;
    bool valueNext = false; // right after it

    bool operator==(const SlotContext&) const = default;
};

// A construct of the script still open at its end, and the line of the
// script's own text where it was opened (from 1).
struct OpenConstruct {
    ContextKind kind; // DoubleQuoted ... Comment, CmdQuoted or CmdBlock
    std::size_t line;
    std::string delimiter;   // the here-document's, for HereDocument kinds
    bool bodyStarted = true; // a here-document whose body never started (no line after "<<")
    bool operator==(const OpenConstruct&) const = default;
};

// A word of the script's commands, as the shell splits them: outside quotes,
// expansions, comments and here-documents (a word inside "$(...)" belongs to
// the word the substitution stands in). Its positions count the bytes fed to
// the lexer, a value as one; end is where it ended, or the end of what was
// fed for a word still open.
struct ScriptWord {
    std::size_t begin;
    std::size_t end;
};

// Why a value would not reach its command as one unchanged word.
enum class ProblemKind : std::uint8_t {
    ActsOn,             // unescaped: the shell acts on `character` here
    ReservedWord,       // unescaped at a command's first word: a reserved word
    CmdCommandWord,     // unescaped at a cmd command's first word: a word that changes the line
    LineBreak,          // a line break that nothing can hide here
    EndsHereDocument,   // the value could make the line that ends the here-document
    TabStripped,        // "<<-" strips the tab a value starts its line with
    NotANumber,         // inside $(( ... )) only digits are data
    ParameterName,      // the value would be part of a parameter's name
    Delimiter,          // the value would be part of a here-document's delimiter
    AfterDollar,        // the script's own "$" acts on the value's first byte
    ContinuedLine,      // the script's own "\" and the value's first line break join two lines
    EscapeInBackquotes, // the script's own "\" before it, in more than one reading of backquotes
    TooDeep,            // more backquotes than can be counted
    CmdDoubleQuote,     // cmd has no way to write a double quote inside quotes
    CmdFinalBackslash,  // a final "\\" that the next value's opening quote would meet
    CmdAfterQuote,      // a quoted value's first byte would meet the script's closing quote
    CmdBeforeQuote,     // a quoted value's last byte would meet a quote right after it
    ForVariable,        // a "%" that meets a for loop's variable
    CmdSetName,         // the value would change the name a set assigns
    CmdForHeader,       // the value would be part of a for loop's options or variable
};

struct EscapeProblem {
    ProblemKind kind;
    char character = 0; // the byte it is about, where there is one
    bool operator==(const EscapeProblem&) const = default;
};

} // namespace zembrot
