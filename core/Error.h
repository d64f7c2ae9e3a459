// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace zembrot {

// A failure the user is told about in the program's error box. what() is the
// text exactly as shown, without the "." the box adds.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text)
        : std::runtime_error(text) {}
    // A failure of the file at path: the box shows the text alone, as
    // designed; the command line names the file after it.
    Error(const std::string& text, std::string path)
        : std::runtime_error(text)
        , m_path(std::move(path)) {}

    // The file the failure is about; empty when the text says all.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace zembrot
