#pragma once

// The program's title: it captions the top-level error box. It is not given to
// QApplication::setApplicationDisplayName, which would add it to every caption.
inline constexpr char kAppTitle[] = "Zembrot V1.00";
