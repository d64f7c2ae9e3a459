#pragma once

// The application's name and version as the command line prints them. The
// name is also the window's X11 class, which the desktop entry's
// StartupWMClass names.
inline constexpr char kAppName[] = "zembrot";
inline constexpr char kAppVersion[] = ZEMBROT_VERSION_TEXT;
