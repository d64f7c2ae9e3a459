// SPDX-License-Identifier: MIT
#include "app/BatchCodePageText.h"

#include "core/Error.h"
#include "core/PathStyle.h"
#include "platform/BatchCodePage.h"

#include <algorithm>

namespace {

// Names converted a window's worth at a time.
constexpr std::size_t kNamesPerRead = 65536;

// Used just for the two refusal messages below, so that the user learns which code page turned the
// text down.
std::string CodePageNumber() {
    return std::to_string(zembrot::BatchCodePage());
}

// The name as Windows spells it.
std::string WindowsName(std::string_view name) {
    std::string spelled(name);
    // One CR at the very end is dropped, so "a/b.txt\r" becomes "a\b.txt"; a CR elsewhere in the
    // name stays and goes on to the conversion.
    if (!spelled.empty() && spelled.back() == '\r')
        spelled.pop_back();
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    return spelled;
}

} // namespace

BatchCodePageText::BatchCodePageText(const zembrot::ScriptBytes& script, zembrot::NameSource& names,
                                     std::size_t count)
    : m_given(names) {
    // A run without names or script is refused as it is, before any of this.
    if (zembrot::kNativePathStyle == zembrot::PathStyle::Posix || count == 0 ||
        script.bytes.empty()) {
        // m_inCodePage stays empty on this path, so names() hands back the caller's own source,
        // which must outlive this object.
        m_script = script.bytes;
        return;
    }
    // The script is converted before a name is read, so a script that cannot be held is reported
    // first.
    const std::optional<std::string> converted =
        zembrot::InBatchCodePage(zembrot::ScriptAsUtf8(script));
    if (!converted)
        throw zembrot::Error("The script holds a character that the batch's code page " +
                             CodePageNumber() + " has not");
    m_script = *converted;
    const std::unique_ptr<zembrot::NameReader> reader = names.reader();
    for (std::size_t first = 0; first < count; first += kNamesPerRead) {
        for (const std::string_view name :
             reader->names(first, std::min(kNamesPerRead, count - first))) {
            const std::optional<std::string> bytes = zembrot::InBatchCodePage(WindowsName(name));
            // The message shows the name as it was given, not in its Windows spelling.
            if (!bytes)
                throw zembrot::Error("A name that the batch's code page " + CodePageNumber() +
                                     " cannot hold: " + std::string(name));
            m_converted.push_back(*bytes);
        }
    }
    // Set last, when every name has been converted: from here on names() gives the converted list.
    // m_converted is declared before m_inCodePage and so is destroyed after it.
    m_inCodePage.emplace(m_converted);
}
