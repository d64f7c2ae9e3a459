// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zembrot {

// What a run does with the batch it writes. Any value but the three named
// ones can only come from a hand-edited settings file, and is used as it is:
// the rules below then decide, as they do for the named ones.
using BatchMode = std::int16_t;
inline constexpr BatchMode kExecuteMode = 0;        // writes the run file and runs it
inline constexpr BatchMode kSaveMode = 1;           // asks for a file and writes it
inline constexpr BatchMode kSaveAndExecuteMode = 2; // asks, writes and runs

// The file the modes that do not ask write, in the program's own folder.
inline constexpr std::string_view kRunFileName = "RUN_BAT.BAT";
inline std::string RunFileIn(std::string_view programDirectory) {
    return std::string(programDirectory) + std::string(kRunFileName);
}

// The two tests differ on purpose: at most Execute writes the run file (a
// negative mode too), and only exactly Execute or Save and Execute runs the
// batch: 5 asks and does not run it, -1 does neither.
constexpr bool WritesRunFile(BatchMode mode) {
    return mode <= kExecuteMode;
}
constexpr bool Launches(BatchMode mode) {
    return mode == kExecuteMode || mode == kSaveAndExecuteMode;
}

// The mode after a press of "Change batch mode": the next one, and Execute
// after the last. Counted in a wider type, so that 32767 goes to Execute
// rather than overflowing; a negative mode climbs by one per press.
constexpr BatchMode NextMode(BatchMode mode) {
    const int next = mode + 1;
    return next > kSaveAndExecuteMode ? kExecuteMode : static_cast<BatchMode>(next);
}

// The display text of a batch mode, as the status panel shows it.
std::string_view BatchModeText(BatchMode mode);

} // namespace zembrot
