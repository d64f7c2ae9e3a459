#pragma once

#include "core/NameList.h"
#include "core/NameSplit.h"
#include "platform/FileContents.h"

#include <cstddef>
#include <string_view>

struct CommandLine;

// The names a command line gives, for a run without a window: the FILE
// operands, then the names of its --names-from list, in order, each absolute.
// The list stays in memory as it was read (a regular file is mapped) for as
// long as these names live, and its absolute names are views into it: a
// million names cost little more than their bytes, and reading them little
// more than finding their ends. Only relative names are copied, made absolute.
class CommandLineNames final {
public:
    // Throws zembrot::Error "Cannot open file <list>" when the list cannot be
    // read, and kNoCurrentFolderText when it holds a relative name and the
    // current folder is unknown.
    explicit CommandLineNames(const CommandLine& line);
    CommandLineNames(const CommandLineNames&) = delete;
    CommandLineNames& operator=(const CommandLineNames&) = delete;

    std::size_t size() const { return m_names.size(); }
    std::string_view operator[](std::size_t index) const { return m_names[index]; }

private:
    zembrot::FileContents m_list;
    zembrot::NameList m_copies; // the operands, then the list's relative names made absolute
    zembrot::NameViews m_names; // every name, into m_list or m_copies
};

// The same names in the window's own list, their bytes copied once: the list
// file is let go before this returns, so that nothing the window holds points
// into a file that another program may cut short. Throws as above.
zembrot::NameList WindowNames(const CommandLine& line);
