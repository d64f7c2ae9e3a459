// SPDX-License-Identifier: MIT
#pragma once

#include "core/ScriptBytes.h"

#include <QByteArray>
#include <QString>

#include <string>

// The encoding a script was read in; a new script is UTF-8.
using ScriptEncoding = zembrot::ScriptEncoding;
using zembrot::kMaxScriptFileSize;

struct LoadedScript {
    QString text; // lines separated by "\n", no CR left
    ScriptEncoding encoding = ScriptEncoding::Utf8;
    // The file began with a UTF-8 byte-order mark: it is no part of the
    // script (a shell would take it for part of the first command), and a
    // save writes it back.
    bool byteOrderMark = false;
};

// Loads a script file as zembrot::ReadScriptFile reads it, for the editor.
// Throws zembrot::Error "Text greater than 32K" or "Cannot open file <name>".
// The name is the file's bytes as the file system spells them.
LoadedScript LoadScriptFile(const std::string& fileName);
LoadedScript LoadScriptFile(const QString& fileName);

// The script with CR LF between its lines, as a run reads it: from a loaded
// text ("\n") or from the editor's (paragraph and line separators).
QString WithCrLfLineBreaks(QString text);

// Saves the text (lines separated by CR LF, none after the last) in the given
// encoding, after a byte-order mark when asked for one and the text is
// written as UTF-8, replacing the file atomically, and returns the encoding
// written: UTF-8 when the text holds a character Windows-1252 has no byte
// for. Throws zembrot::Error "Cannot create file <name>"; the old file then
// stays whole.
ScriptEncoding SaveScriptFile(const QString& fileName, const QString& scriptText,
                              ScriptEncoding encoding, bool byteOrderMark = false);

// The encoding the text is written in when it was read in `encoding`: the same,
// or UTF-8 when Windows-1252 cannot hold every character of it.
ScriptEncoding ScriptEncodingFor(const QString& text, ScriptEncoding encoding);

// The script's bytes as the batch file gets them, in ScriptEncodingFor's encoding.
QByteArray EncodeScript(const QString& text, ScriptEncoding encoding);
// The characters of the bytes in that encoding (invalid UTF-8 becomes U+FFFD).
QString DecodeScript(const QByteArray& bytes, ScriptEncoding encoding);
