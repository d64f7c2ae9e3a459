// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"
#include "core/ScriptBytes.h"
#include "engine/NameSource.h"
#include "engine/NamesInMemory.h"

#include <cstddef>
#include <optional>
#include <string>

// The script and the names as they go into a batch that the system's shell
// reads (platform/BatchCodePage.h). On Windows cmd.exe reads each line in the
// console's code page: the script and every name are written in it, or the
// run is refused before anything is written, since a look-alike letter would
// name another file; a name's "/" becomes "\", and the CR of a list written
// with CR LF line ends is dropped (Windows names hold neither). On POSIX the
// bytes go in as they are, and nothing is copied.
class BatchCodePageText final {
public:
    // count is names.count()'s. Throws zembrot::Error naming the name, or the
    // script, that the code page cannot hold.
    BatchCodePageText(const zembrot::ScriptBytes& script, zembrot::NameSource& names,
                      std::size_t count);
    BatchCodePageText(const BatchCodePageText&) = delete;
    BatchCodePageText& operator=(const BatchCodePageText&) = delete;

    const std::string& script() const { return m_script; }
    // The names for the run: the converted ones, or the given ones.
    zembrot::NameSource& names() { return m_inCodePage ? *m_inCodePage : m_given; }

private:
    std::string m_script;
    zembrot::NameSource& m_given;
    zembrot::NameList m_converted;
    std::optional<zembrot::NamesInMemory<zembrot::NameList>> m_inCodePage;
};
