// SPDX-License-Identifier: MIT
// zembrot-batch's options, read as the window program's Qt parser reads them:
// the same command line gives the same values and the same refusals.
#include "app/OptionScanner.h"
#include "tests/plain/PlainTest.h"

#include <string>
#include <vector>

namespace {

// The order matters: the checks below find an option by its index here, 1 for "script" and 2 for
// "0" and "null". A new option belongs at the end, or those indices have to move with it.
const std::vector<KnownOption> kOptions = {
    {{"h", "help"}, false}, {{"script"}, true}, {{"0", "null"}, false}, {{"execute"}, false}};

// The arguments start at the first one after the program's name. Where an error is expected, the
// other fields are not compared, so they only count in rows with an empty error.
struct Case {
    const char* name;
    std::vector<const char*> arguments;
    std::string script; // the last value of --script, or "-" for none
    std::size_t nulCount;
    std::vector<std::string> operands;
    std::string error;
};

} // namespace

PLAIN_TEST(OptionsAreReadAsQtReadsThem) {
    // Unknown options are gathered in the order typed, while known ones between them are still
    // accepted: "--bogus -x -0" names bogus and x, not 0. A missing or an unexpected value is
    // reported with the dashes as typed, an unknown option without them.
    const Case cases[] = {
        {"a value as the next argument", {"--script", "s.bsc", "a"}, "s.bsc", 0, {"a"}, ""},
        {"a value after =", {"--script=s.bsc"}, "s.bsc", 0, {}, ""},
        {"an empty value after =", {"--script="}, "", 0, {}, ""},
        {"a single dash is a long option too", {"-script", "s", "-null"}, "s", 1, {}, ""},
        {"the next argument is the value even when it looks like an option",
         {"--script", "--execute"},
         "--execute",
         0,
         {},
         ""},
        {"the last value counts", {"--script", "a", "--script", "b"}, "b", 0, {}, ""},
        {"short and long names of one option", {"-0", "--null"}, "-", 2, {}, ""},
        {"options after operands", {"a", "-0", "b"}, "-", 1, {"a", "b"}, ""},
        {"a lone dash is an operand", {"-", "--script", "-"}, "-", 0, {"-"}, ""},
        {"-- ends the options",
         {"--", "--script", "-0", "--"},
         "-",
         0,
         {"--script", "-0", "--"},
         ""},
        {"an unknown option", {"--bogus", "a"}, "-", 0, {"a"}, "Unknown option 'bogus'."},
        {"every unknown option is named",
         {"--bogus", "-x", "-0"},
         "-",
         1,
         {},
         "Unknown options: bogus, x."},
        {"an unknown option with a value", {"--bogus=3"}, "-", 0, {}, "Unknown option 'bogus'."},
        {"a value missing at the end",
         {"a", "--script"},
         "-",
         0,
         {"a"},
         "Missing value after '--script'."},
        {"as it was typed", {"-script"}, "-", 0, {}, "Missing value after '-script'."},
        {"a value for an option that takes none",
         {"--execute=yes"},
         "-",
         0,
         {},
         "Unexpected value after '--execute'."},
        {"nor for a short one", {"-0=x"}, "-", 0, {}, "Unexpected value after '-0'."},
        {"bytes that are not UTF-8 stay as they are",
         {"--script", "caf\xE9", "\xFF"},
         "caf\xE9",
         0,
         {"\xFF"},
         ""},
    };
    for (const Case& row : cases) {
        const plain::Row current(row.name);
        // The vector has no null pointer after its last argument, unlike the argv of main, so the
        // count alone marks the end. The rows with "--script" in last place depend on that.
        const ScannedOptions scanned =
            ScanOptions(kOptions, static_cast<int>(row.arguments.size()), row.arguments.data());
        CHECK_EQUAL(scanned.error, row.error);
        // A refused command line is judged by its message alone.
        if (!row.error.empty())
            continue;
        // An option that was not given yields no value and reads as "-" here, which keeps it apart
        // from "--script=", whose value is given and empty.
        CHECK_EQUAL(scanned.value(1).value_or("-"), row.script);
        // An option without a value still leaves one entry for each time it was given, under
        // either name: "-0 --null" makes 2.
        CHECK_EQUAL(scanned.values[2].size(), row.nulCount);
        CHECK_EQUAL(scanned.operands, row.operands);
    }
}
