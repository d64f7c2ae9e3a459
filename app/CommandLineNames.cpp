// SPDX-License-Identifier: MIT
#include "app/CommandLineNames.h"

#include "app/CommandLine.h"
#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "engine/NamesInMemory.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <string_view>

namespace {

// Names read from the list a window's worth at a time.
constexpr std::size_t kNamesPerRead = 65536;

} // namespace

// The operands' names, then the list's, through a reader of each.
class CommandLineNames::Reader final : public zembrot::NameReader {
public:
    // The members are set in the order of their declaration, so m_operands has to stay declared
    // ahead of m_operandReader, which is made from it. m_listed is null when the command line gave
    // no list.
    explicit Reader(const CommandLineNames& names)
        : m_operands(names.m_operands)
        , m_operandReader(m_operands.reader())
        , m_listed(names.m_listed ? names.m_listed->reader() : nullptr) {}

    // The range must hold at least one name and lie within count(): without a list m_listed is
    // null, and a range past the operands would reach it. A range on one side is passed to that
    // side's reader; one that spans both is joined in m_both, whose span lasts until the next such
    // call.
    std::span<const std::string_view> names(std::size_t first, std::size_t count) override {
        const std::size_t operands = m_operands.count(1);
        if (first >= operands)
            return m_listed->names(first - operands, count);
        if (first + count <= operands)
            return m_operandReader->names(first, count);
        // With 3 operands, first 2 and count 4, this takes operand 2 and then 2 + 4 - 3 = 3 names
        // from the start of the list. Only the views are gathered, not the bytes.
        m_both.clear();
        for (const std::string_view name : m_operandReader->names(first, operands - first))
            m_both.push_back(name);
        for (const std::string_view name : m_listed->names(0, first + count - operands))
            m_both.push_back(name);
        return m_both;
    }

private:
    zembrot::NamesInMemory<zembrot::NameList> m_operands;
    std::unique_ptr<zembrot::NameReader> m_operandReader;
    std::unique_ptr<zembrot::NameReader> m_listed;
    std::vector<std::string_view> m_both;
};

CommandLineNames::CommandLineNames(const CommandLine& line) {
    for (const std::string& file : line.files)
        m_operands.pushAbsolute(file, line.currentFolder);
    // m_listed stays empty without a list, and count, first and Reader then work from the operands
    // alone.
    if (!line.namesFrom)
        return;
    const std::string& list = *line.namesFrom;
    // Both calls return 0 on success. CheckOptions leaves "-" as it is and makes other paths
    // absolute, so a file of that name can be given as "./-".
    if ((list == "-" ? m_list.openStandardInput() : m_list.openFile(list)) != 0)
        throw zembrot::Error(zembrot::CannotOpenFileText(list));
    m_listed.emplace(m_list, list, line.nameSeparator, line.currentFolder);
}

std::size_t CommandLineNames::count(std::size_t threads) {
    m_listedCount = m_listed ? m_listed->count(threads) : 0;
    return m_operands.size() + m_listedCount;
}

std::vector<std::string> CommandLineNames::first(std::size_t count) const {
    // The operands come first and the list fills what is left: with 3 operands and a count of 10,
    // it is asked for 7.
    std::vector<std::string> names = zembrot::NamesInMemory(m_operands).first(count);
    if (m_listed && names.size() < count) {
        for (std::string& name : m_listed->first(count - names.size()))
            names.push_back(std::move(name));
    }
    return names;
}

// Each call makes a Reader with an m_both of its own, so one reader's joined names do not
// overwrite another's. The readers work on this object's names, so it must outlive them.
std::unique_ptr<zembrot::NameReader> CommandLineNames::reader() const {
    return std::make_unique<Reader>(*this);
}

zembrot::NameList WindowNames(const CommandLine& line) {
    CommandLineNames names(line);
    const std::size_t count = names.count(zembrot::WorkerThreads());
    zembrot::NameList list;
    // Room is set aside once, from the operands' bytes and the size of the list. Relative names in
    // the list grow when made absolute, so then this is just an estimate.
    list.reserve(static_cast<std::size_t>(names.bytes()), count);
    const std::unique_ptr<zembrot::NameReader> reader = names.reader();
    for (std::size_t first = 0; first < count; first += kNamesPerRead) {
        // The min keeps the last read within count, as Reader::names needs: 70000 names are read
        // as 65536 and then 4464.
        for (const std::string_view name :
             reader->names(first, std::min(kNamesPerRead, count - first)))
            list.push_back(name);
    }
    return list;
}
