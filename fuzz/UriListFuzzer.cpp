// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the reader of dropped URL lists. Whatever the list
// holds: the reader ends, every name it gives is absolute and holds no NUL,
// the quick look
// agrees with the full read about whether there is a name, and each name
// written back as a file: URL of its own, every byte percent-encoded, reads
// back as the same name.
#include "core/NameList.h"
#include "core/UriList.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using zembrot::fuzz::Check;

std::string Encoded(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    return url;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    zembrot::NameList names;
    const std::optional<std::string> refused = zembrot::AppendLocalNames(list, names);
    Check(zembrot::HasLocalName(list) == (!names.empty() || refused.has_value()),
          "the quick look agrees");
    Check(!refused || refused->find('\0') != std::string::npos, "only a NUL is refused");

    std::string again;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Check(!names[i].empty() && names[i].front() == '/', "a name is absolute");
        Check(names[i].find('\0') == std::string_view::npos, "no name holds a NUL");
        again += Encoded(names[i]);
        again += "\r\n";
    }
    zembrot::NameList reread;
    zembrot::AppendLocalNames(again, reread);
    Check(reread.size() == names.size(), "as many names read back");
    for (std::size_t i = 0; i < names.size(); ++i)
        Check(reread[i] == names[i], "each name reads back");
    return 0;
}
