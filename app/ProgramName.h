// SPDX-License-Identifier: MIT
#pragma once

// The program's name and version as the command line prints them. The name
// is also the window's X11 class, which the desktop entry's StartupWMClass
// names. The version is the build's; the title and the version text that a
// batch holds are the program's own (core/DesignedTexts.h).
inline constexpr char kAppName[] = "zembrot";
inline constexpr char kAppVersion[] = ZEMBROT_VERSION_TEXT;
