// SPDX-License-Identifier: MIT
#pragma once

#include "core/NameList.h"
#include "engine/NameSource.h"
#include "engine/NamesListed.h"
#include "platform/FileContents.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CommandLine;

// The names a command line gives, for a run without a window: the FILE
// operands, then the names of its --names-from list, in order, each absolute.
// The list is read where it lies, a block at a time, by the run's threads: it
// is never held whole (unless it comes through a pipe) and never indexed, so a
// run over a million names starts writing within milliseconds and takes
// little memory beyond the blocks being read.
class CommandLineNames final : public zembrot::NameSource {
public:
    // Opens the list. Throws zembrot::Error "Cannot open file <list>" when it
    // cannot be read.
    explicit CommandLineNames(const CommandLine& line);
    CommandLineNames(const CommandLineNames&) = delete;
    CommandLineNames& operator=(const CommandLineNames&) = delete;

    // Throws, besides what NamesListed throws, kNoCurrentFolderText when the
    // list holds a relative name and the current folder is unknown.
    std::size_t count(std::size_t threads) override;
    std::vector<std::string> first(std::size_t count) const override;
    std::unique_ptr<zembrot::NameReader> reader() const override;

    // At least the bytes of the names, when none of the list's is relative.
    std::uint64_t bytes() const { return m_operands.bytes() + m_list.size(); }

private:
    class Reader;

    zembrot::NameList m_operands; // made absolute
    zembrot::FileContents m_list;
    std::optional<zembrot::NamesListed> m_listed;
    std::size_t m_listedCount = 0;
};

// The same names in the window's own list, their bytes copied once; nothing
// the window holds points into the list file, which another program may cut
// short while the window is open. Throws as above.
zembrot::NameList WindowNames(const CommandLine& line);
