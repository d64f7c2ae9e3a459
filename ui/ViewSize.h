// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

// The size a view that is worked in is given at least when it is shown: room
// for a list of long names, or a script beside its preview.
inline constexpr QSize kWorkingViewSize(600, 420);

// The size that a widget's shown children take from its top left corner, and
// its frame on the far side. A label counts with the size its text asks for,
// which may be more than its place.
QSize ChildrenExtent(const QWidget& parent);

// The smallest client area at which every control of a view works: its
// toolbar (the buttons placed by hand, or laid out at the width they ask
// for) over its client panel (laid out, or with its controls placed by
// hand).
QSize ViewMinimumSize(const QWidget& toolbar, const QWidget& client);
