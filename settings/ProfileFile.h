// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembrot {

// An INI file held as its bytes, read and edited the way the system's
// private-profile functions do it: sections and keys are found whatever their
// ASCII case, the first of duplicated sections or keys wins, and a change
// touches only the line of its own key, so every other byte of the file
// (comments, foreign sections, blank lines, line ends, binary junk) stays.
class ProfileFile final {
public:
    ProfileFile() = default;
    explicit ProfileFile(std::string bytes)
        : m_bytes(std::move(bytes)) {}

    const std::string& bytes() const { return m_bytes; }

    // The key's value trimmed of blanks and of one pair of matching quotes;
    // nothing when the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string getString(std::string_view section, std::string_view key,
                          const std::string& defaultValue) const;

    // Replaces the value of the key's line, or adds the key after the last
    // setting of its section, or adds the section at the end of the file. A
    // value that the reader would change (surrounding blanks or quotes) is
    // written in quotes; a value holding a line break cannot be kept in a line
    // and is written empty.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // The line end that new lines get: the one of the file's first line, else
    // the platform's.
    std::string_view lineEnd() const;

private:
    std::string m_bytes;
};

} // namespace zembrot
