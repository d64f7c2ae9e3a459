// SPDX-License-Identifier: MIT
#include "core/UriList.h"

#include "core/Ascii.h"

#include <algorithm>
#include <string>

namespace zembrot {
namespace {

// A raw blank cannot be part of a URL, so none is lost here; the CR is that
// of a CR LF line end.
std::string_view trimmed(std::string_view line) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// Whether text starts with prefix (written in lower case), in any case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char wanted, char c) { return AsciiLower(c) == wanted; });
}

// The path part of a file: URL on this machine, still percent-encoded; empty
// for any other URL. "file:///p", "file://localhost/p" and "file:/p" all
// name /p.
std::string_view localPath(std::string_view url) {
    if (!startsWithNoCase(url, "file:"))
        return {};
    std::string_view rest = url.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
            return {};
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/')
        return {};
    // A query or a fragment is no part of the name; a name's own "?" and "#"
    // come percent-encoded.
    return rest.substr(0, std::min(rest.find('?'), rest.find('#')));
}

// Decodes "%XX" into its byte; a "%" not followed by two hex digits stays as
// it is.
void percentDecode(std::string_view encoded, std::string& out) {
    out.clear();
    std::size_t pos = 0;
    while (pos < encoded.size()) {
        const std::size_t percent = std::min(encoded.find('%', pos), encoded.size());
        out.append(encoded.substr(pos, percent - pos));
        pos = percent;
        if (pos == encoded.size())
            break;
        const int high = pos + 2 < encoded.size() ? HexDigitValue(encoded[pos + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(encoded[pos + 2]) : -1;
        if (low < 0) {
            out.push_back('%');
            ++pos;
            continue;
        }
        const int byte = high * 16 + low;
        out.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
        pos += 3;
    }
}

// Calls take(name) for each local name of the list until it returns false.
template <typename Take> void forEachLocalName(std::string_view list, Take&& take) {
    std::string name;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = std::min(list.find('\n', start), list.size());
        const std::string_view line = trimmed(list.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string_view path = localPath(line);
        if (path.empty())
            continue;
        percentDecode(path, name);
        if (!take(std::string_view(name)))
            return;
    }
}

} // namespace

std::optional<std::string> AppendLocalNames(std::string_view uriList, NameList& names) {
    // The names are never longer than their URLs: one reservation for all.
    names.reserve(uriList.size(), 0);
    std::optional<std::string> refused;
    forEachLocalName(uriList, [&](std::string_view name) {
        if (name.find('\0') == std::string_view::npos)
            names.push_back(name);
        else if (!refused)
            refused = std::string(name);
        return true;
    });
    return refused;
}

bool HasLocalName(std::string_view uriList) {
    bool found = false;
    forEachLocalName(uriList, [&found](std::string_view) {
        found = true;
        return false;
    });
    return found;
}

} // namespace zembrot
