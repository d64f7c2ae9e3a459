#include "app/CommandLineNames.h"

#include "app/CommandLine.h"
#include "core/DesignedTexts.h"
#include "core/Error.h"
#include "core/PathStyle.h"

#include <string>

namespace {

// The --names-from list as read: a file, or standard input for "-".
void ReadList(const std::string& list, zembrot::FileContents& contents) {
    const int error = list == "-" ? contents.readStandardInput() : contents.readFile(list);
    if (error != 0)
        throw zembrot::Error(zembrot::CannotOpenFileText(list));
}

[[noreturn]] void RefuseRelativeNames() {
    throw zembrot::Error(std::string(kNoCurrentFolderText));
}

} // namespace

CommandLineNames::CommandLineNames(const CommandLine& line) {
    for (const std::string& file : line.files)
        m_copies.pushAbsolute(file, line.currentFolder);

    zembrot::NameViews listed;
    if (line.namesFrom) {
        ReadList(*line.namesFrom, m_list);
        // The names are kept where the split left them and empty ones are
        // dropped; a relative one is copied, made absolute, and marked to be
        // pointed at its copy once the copies no longer move.
        listed = zembrot::SplitNames(m_list.bytes(), line.nameSeparator);
        std::size_t kept = 0;
        for (zembrot::NameView name : listed) {
            if (name.empty())
                continue;
            if (!zembrot::IsAbsolute(name)) {
                if (line.currentFolder.empty())
                    RefuseRelativeNames();
                m_copies.pushAbsolute(name, line.currentFolder);
                name = {nullptr, 0};
            }
            listed[kept++] = name;
        }
        listed.resize(kept);
    }

    std::size_t copy = line.files.size();
    for (zembrot::NameView& name : listed) {
        if (!name.data) {
            const std::string_view made = m_copies[copy++];
            name = {made.data(), made.size()};
        }
    }
    if (line.files.empty()) {
        m_names = std::move(listed);
        return;
    }
    m_names.reserve(line.files.size() + listed.size());
    for (std::size_t i = 0; i < line.files.size(); ++i)
        m_names.push_back({m_copies[i].data(), m_copies[i].size()});
    m_names.insert(m_names.end(), listed.begin(), listed.end());
}

zembrot::NameList WindowNames(const CommandLine& line) {
    zembrot::NameList names;
    for (const std::string& file : line.files)
        names.pushAbsolute(file, line.currentFolder);
    if (line.namesFrom) {
        zembrot::FileContents list;
        ReadList(*line.namesFrom, list);
        if (!names.appendListed(list.bytes(), line.nameSeparator, line.currentFolder))
            RefuseRelativeNames();
    }
    return names;
}
