// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reads a command line's options by a table, without Qt, the way the window
// program's Qt parser reads them, so that both give the same answers and the
// same messages: an option is "--name" or "-name" (Qt's long options for
// single dashes), its value the next argument or what follows "=", "--" ends
// the options, "-" alone is an operand, and options and operands may come in
// any order. The texts are Qt's own.
struct KnownOption {
    std::vector<std::string_view> names; // "script"; a short one is a name too ("0")
    bool takesValue = false;
};

struct ScannedOptions {
    // By the option's place: the values given (one empty text for each time an
    // option without a value was given), in order.
    std::vector<std::vector<std::string>> values;
    std::vector<std::string> operands;
    // The options as they were named, in order, as Qt's optionNames() gives
    // them: the option's place and the name without its dashes.
    std::vector<std::pair<std::size_t, std::string>> named;
    // Why the command line was refused ("Unknown option 'x'."); empty when it
    // was not.
    std::string error;

    bool isSet(std::size_t option) const { return !values[option].empty(); }
    // The last value given, as Qt takes it.
    std::optional<std::string> value(std::size_t option) const;
};

// Reads arguments[0] .. arguments[count - 1] (without the program's name).
ScannedOptions ScanOptions(const std::vector<KnownOption>& known, int count,
                           const char* const* arguments);
