#pragma once

// The program's title: it captions the top-level error box. It is not given to
// QApplication::setApplicationDisplayName, which would add it to every caption.
inline constexpr char kAppTitle[] = "Zembrot V1.00";

// The application's name and version as the command line prints them. The
// name is also the window's X11 class, which the desktop entry's
// StartupWMClass names.
inline constexpr char kAppName[] = "zembrot";
inline constexpr char kAppVersion[] = ZEMBROT_VERSION_TEXT;
