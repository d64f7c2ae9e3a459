// SPDX-License-Identifier: MIT
#include "app/OptionScanner.h"

#include <algorithm>

namespace {

// The option a name belongs to, or known.size() for none.
std::size_t FindOption(const std::vector<KnownOption>& known, std::string_view name) {
    // The index is the option's place in the table, and the first entry holding the name wins.
    // known.size() can stand for none because no entry has that index.
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (std::find(known[i].names.begin(), known[i].names.end(), name) != known[i].names.end())
            return i;
    }
    return known.size();
}

// Qt names every unknown option at once.
std::string UnknownText(const std::vector<std::string>& unknown) {
    if (unknown.size() == 1)
        return "Unknown option '" + unknown.front() + "'.";
    std::string list;
    for (const std::string& name : unknown)
        list += (list.empty() ? "" : ", ") + name;
    return "Unknown options: " + list + ".";
}

} // namespace

std::optional<std::string> ScannedOptions::value(std::size_t option) const {
    // An option without a value gives an empty text once it was named, and nullopt when it was
    // not.
    if (values[option].empty())
        return std::nullopt;
    return values[option].back();
}

ScannedOptions ScanOptions(const std::vector<KnownOption>& known, int count,
                           const char* const* arguments) {
    ScannedOptions scanned;
    // One list for each known option, so that isSet and value can index options that were never
    // given.
    scanned.values.resize(known.size());
    std::vector<std::string> unknown;
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const std::string_view argument = arguments[i];
        // Tested before "--", so a second "--" is an operand, as are "-" and an empty argument.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            scanned.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        std::optional<std::string_view> attached;
        // Split at the first "=": "--name=a=b" gives the name "name" and the value "a=b", and
        // "--name=" an empty value, not a missing one.
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const std::size_t option = FindOption(known, name);
        if (option == known.size()) {
            // Reading goes on to gather the other unknown names. What follows is not taken as this
            // option's value.
            unknown.emplace_back(name);
            continue;
        }
        // The option as typed, dashes included: "--null=1" has 8 characters, less 1 for the value
        // and 1 for "=", which leaves "--null".
        const std::string given(
            argument.substr(0, argument.size() - (attached ? attached->size() + 1 : 0)));
        scanned.named.emplace_back(option, name);
        if (!known[option].takesValue) {
            if (attached) {
                // Returned at once, so this error wins over unknown options met earlier.
                scanned.error = "Unexpected value after '" + given + "'.";
                return scanned;
            }
            scanned.values[option].emplace_back();
            continue;
        }
        if (attached) {
            scanned.values[option].emplace_back(*attached);
        } else if (i + 1 < count) {
            // The next argument is taken whatever it looks like, even "-" or "--", and the
            // increment keeps it from being read again.
            scanned.values[option].emplace_back(arguments[++i]);
        } else {
            scanned.error = "Missing value after '" + given + "'.";
            return scanned;
        }
    }
    if (!unknown.empty())
        scanned.error = UnknownText(unknown);
    return scanned;
}
