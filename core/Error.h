#pragma once

#include <stdexcept>
#include <string>

namespace zembrot {

// A failure the user is told about in the program's error box. what() is the
// text exactly as shown, without the "." the box adds.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text)
        : std::runtime_error(text) {}
};

} // namespace zembrot
