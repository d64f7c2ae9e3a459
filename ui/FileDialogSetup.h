// SPDX-License-Identifier: MIT
#pragma once

#include "core/DialogId.h"

#include <string_view>

namespace zembrot {

enum DialogOption : unsigned {
    HideReadOnly = 1u << 0,
    PathMustExist = 1u << 1,
    FileMustExist = 1u << 2,
    OverwritePrompt = 1u << 3,
    NoReadOnlyReturn = 1u << 4, // a read-only file is refused and the dialog asked again
    AllowMultiSelect = 1u << 5, // several files are confirmed at once
};

// What a file dialog looks like and accepts. The filter is written as
// "Description|pattern|Description|pattern"; the dialog maps it onto its toolkit.
struct FileDialogSetup {
    DialogId id;
    bool save; // a save dialog; otherwise an open dialog
    std::string_view title;
    std::string_view defaultExtension; // without the dot; empty for none
    std::string_view filter;
    unsigned options;
};

inline constexpr std::string_view kScriptFilter =
    "Batch Scripts (*.bsc)|*.bsc|Batch Files (*.bat)|*.bat|Text Files (*.txt)|*.txt|"
    "All Files (*.*)|*.*";

inline constexpr FileDialogSetup kOpenFilesDialog{
    DialogId::OpenFiles,       false,
    "Select Files to Process", "",
    "All files (*.*)|*.*",     HideReadOnly | PathMustExist | FileMustExist | AllowMultiSelect};

inline constexpr FileDialogSetup kOpenScriptDialog{
    DialogId::OpenScript, false,
    "Open Batch Script",  "",
    kScriptFilter,        HideReadOnly | PathMustExist | FileMustExist};

inline constexpr FileDialogSetup kSaveScriptDialog{
    DialogId::SaveScript, true,
    "Save Batch Script",  "bsc",
    kScriptFilter,        OverwritePrompt | HideReadOnly | PathMustExist | NoReadOnlyReturn};

inline constexpr FileDialogSetup kSaveBatchDialog{
    DialogId::SaveBatch,
    true,
    "Save Batch Script",
    "bsc",
    "Batch Files (*.bat)|*.bat|Batch Scripts (*.bsc)|*.bsc|Text Files (*.txt)|*.txt|"
    "All Files (*.*)|*.*",
    OverwritePrompt | HideReadOnly | PathMustExist | NoReadOnlyReturn};

} // namespace zembrot
