// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zembrot::bench {

// A realistic full name for entry i: a few folder levels, a name and an
// extension, about 60 to 80 bytes; the same i always gives the same name.
// With dollars, every name holds "$" and tokens ("$1", "$5", "$0" ...), and is
// as long as the plain one give or take a byte.
inline std::string RealisticName(std::size_t i, bool dollars = false) {
    static const char* const kUsers[] = {"ann", "bert", "carla", "dmitri"};
    static const char* const kFolders[] = {"Pictures/Holiday 2023", "Projects/zembrot/src",
                                           "Documents/Invoices", "Music/Live Recordings",
                                           "Downloads/archive"};
    static const char* const kStems[] = {"IMG_", "report-", "track ", "invoice_", "scan"};
    static const char* const kDollarStems[] = {"IMG$1", "cost $5-", "$0 at ", "pay$$4_", "$3an"};
    static const char* const kExtensions[] = {"jpeg", "pdf", "flac", "txt", "tar"};
    std::string name = "/home/";
    name += kUsers[i % 4];
    name += '/';
    name += kFolders[(i / 4) % 5];
    name += "/batch";
    name += std::to_string(i / 1000);
    name += '/';
    name += (dollars ? kDollarStems : kStems)[(i / 7) % 5];
    name += std::to_string(100000 + i);
    name += '.';
    name += kExtensions[(i / 3) % 5];
    return name;
}

// The 3-line script with 6 tokens, and a 200-line one with 400.
inline std::string ShortScript() {
    return "echo \"$4\"\r\nmkdir -p \"$3/done\"\r\ncp \"$1\" \"$3/done/$4.$5.bak\"\r\n";
}

inline std::string LongScript() {
    std::string script;
    for (int line = 0; line < 200; ++line)
        script += "echo \"step " + std::to_string(line) + " of $4\" >> \"$3/progress.log\"\r\n";
    return script;
}

// Realistic names in the window's own list of names.
inline NameList RealisticNames(std::size_t count, bool dollars = false) {
    NameList names;
    names.reserve(count * 72, count);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(RealisticName(i, dollars));
    return names;
}

} // namespace zembrot::bench
