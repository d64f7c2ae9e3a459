// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the settings reader and writer as a settings file:
// every key is read, every key written, and the result read again. What was
// written must read back, a second write of the same values must change
// nothing, and every line that is none of ours must survive in order.
#include "fuzz/FuzzCheck.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace zembrot;

namespace {

using zembrot::fuzz::Check;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string LowerTrimmed(std::string_view text) {
    std::string lower(Trim(text));
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

// Every line that is not blank, not one of our section headers and not a line
// of one of our keys, wherever it stands.
std::vector<std::string_view> ForeignLines(std::string_view bytes) {
    static const char* const ours[] = {"top",   "left",   "width",    "height",     "script",
                                       "mode",  "runin",  "jobs",     "quotenames", "moretokens",
                                       "input", "output", "batchdir", "filesdir"};
    std::vector<std::string_view> kept;
    // A byte-order mark is no text; CR LF, LF and a CR alone each end a line.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::size_t begin = 0;
    while (begin <= bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(begin, end - begin);
        begin = end + 1;
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n')
            ++begin;
        const std::string text = LowerTrimmed(line);
        if (text.empty() || text == "[default]" || text == "[options]" || text == "[files]")
            continue;
        bool ourKey = false;
        if (const std::size_t equals = text.find('='); equals != std::string::npos) {
            const std::string key = LowerTrimmed(std::string_view(text).substr(0, equals));
            for (const char* name : ours)
                ourKey = ourKey || key == name;
        }
        if (!ourKey)
            kept.push_back(line);
    }
    return kept;
}

// What a written string reads back as: a line break cannot be kept in a line.
std::string Stored(const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos ? value : std::string();
}

int IntAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | (at + i < size ? data[at + i] : 0u);
    return static_cast<int>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    const ProgramFiles files = FilesBesideProgram((size % 2) ? "C:\\ZEMBROT\\" : "/opt/z/");

    ProfileFile file(original);
    ReadSettingsFrom(file, files);

    // New values, made of the input's own bytes so that blanks, quotes, line
    // breaks and NULs all reach the writer.
    const std::string piece = original.substr(0, 48);
    Settings settings;
    settings.top = IntAt(data, size, 0);
    settings.left = IntAt(data, size, 4);
    settings.width = size % 3 ? INT32_MIN : INT32_MAX;
    settings.height = IntAt(data, size, 8);
    settings.mode = static_cast<BatchMode>(IntAt(data, size, 12));
    settings.runIn = size % 5 ? RunIn::Terminal : RunIn::Window;
    settings.jobs = static_cast<int>(static_cast<unsigned>(IntAt(data, size, 16)) %
                                     static_cast<unsigned>(kMaxJobsAtOnce + 1));
    settings.quoteNames = (size & 1) != 0;
    settings.moreTokens = (size & 2) != 0;
    settings.batchFilePath = piece;
    settings.dialogFolders[static_cast<std::size_t>(DialogId::OpenScript)] = piece;
    settings.dialogFolders[static_cast<std::size_t>(DialogId::SaveBatch)] = "/" + piece + "/";
    settings.dialogFolders[static_cast<std::size_t>(DialogId::OpenFiles)] = "C:\\" + piece + "\\";
    WriteSettingsTo(file, settings);
    const std::string written = file.bytes();

    const Settings reread = ReadSettingsFrom(file, files);
    Check(reread.top == settings.top && reread.left == settings.left &&
              reread.width == settings.width && reread.height == settings.height,
          "geometry reads back");
    Check(reread.mode == settings.mode, "mode reads back");
    Check(reread.runIn == settings.runIn && reread.jobs == settings.jobs, "run choices read back");
    Check(reread.quoteNames == settings.quoteNames && reread.moreTokens == settings.moreTokens,
          "switches read back");
    Check(reread.batchFilePath == Stored(settings.batchFilePath), "script reads back");
    for (std::size_t dialog = 0; dialog < kDialogCount; ++dialog)
        Check(reread.dialogFolders[dialog] == Stored(settings.dialogFolders[dialog]),
              "folder reads back");

    WriteSettingsTo(file, settings);
    Check(file.bytes() == written, "a second write changes nothing");
    Check(ForeignLines(original) == ForeignLines(written), "other lines survive");
    return 0;
}
