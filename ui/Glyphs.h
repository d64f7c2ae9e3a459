// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QStringView>

// A toolbar glyph by name (":/glyphs/<name>.png" and its "-disabled" twin, each
// with its @2x image), as one icon with a normal and a disabled image.
QIcon Glyph(QStringView name);

// The program's icon at every size it is drawn in.
QIcon ProgramIcon();
