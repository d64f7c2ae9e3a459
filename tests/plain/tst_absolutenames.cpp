// SPDX-License-Identifier: MIT
// Names made absolute against the current folder, as a batch that runs in
// another folder needs them, in both styles.
#include "core/NameList.h"
#include "tests/plain/PlainTest.h"

#include <string>

using zembrot::PathStyle;

// The folder and the style are both handed in as plain text, so the Dos rows run on a Posix system
// too and neither the folders nor the drives have to exist.
PLAIN_TEST(NamesAreMadeAbsolute) {
    struct Case {
        const char* name;
        PathStyle style;
        std::string given;
        std::string folder;
        std::string absolute;
    };
    // A drive letter matches without regard to case: "c:x.txt" in "C:\Work" becomes
    // "C:\Work\x.txt". For "D:x.txt" the folder on C: says nothing, so the root of D: is taken. A
    // folder that already ends in a separator, such as "/home/ann/" or "C:\", gets no second one.
    const Case cases[] = {
        {"posix relative", PathStyle::Posix, "a/b.txt", "/home/ann", "/home/ann/a/b.txt"},
        {"posix without ./", PathStyle::Posix, "././b.txt", "/home/ann/", "/home/ann/b.txt"},
        {"posix absolute", PathStyle::Posix, "/x/b.txt", "/home/ann", "/x/b.txt"},
        {"posix backslash is a letter", PathStyle::Posix, "\\b", "/h", "/h/\\b"},
        {"dos relative", PathStyle::Dos, "a\\b.txt", "C:\\Work", "C:\\Work\\a\\b.txt"},
        {"dos without .\\", PathStyle::Dos, ".\\b.txt", "C:\\Work\\", "C:\\Work\\b.txt"},
        {"dos absolute", PathStyle::Dos, "D:\\x.txt", "C:\\Work", "D:\\x.txt"},
        {"dos absolute with a slash", PathStyle::Dos, "D:/x/y.txt", "C:\\Work", "D:/x/y.txt"},
        {"dos share", PathStyle::Dos, "\\\\server\\s\\x", "C:\\Work", "\\\\server\\s\\x"},
        {"dos root of the current drive", PathStyle::Dos, "\\x.txt", "C:\\Work", "C:\\x.txt"},
        {"dos the current drive's folder", PathStyle::Dos, "c:x.txt", "C:\\Work",
         "C:\\Work\\x.txt"},
        {"dos another drive, from its root", PathStyle::Dos, "D:x.txt", "C:\\Work", "D:\\x.txt"},
        {"dos the drive's root as the folder", PathStyle::Dos, "x.txt", "C:\\", "C:\\x.txt"},
    };
    for (const Case& row : cases) {
        // Named so that it lives until the end of the round, through the check below it.
        const plain::Row current(row.name);
        CHECK_EQUAL(zembrot::AbsoluteName(row.given, row.folder, row.style), row.absolute);
    }
}
