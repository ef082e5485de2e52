// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace ui {

// The windows' face follows the desktop's dark preference where the toolkit's palette does not.
// GNOME's dark style darkens the title bar that the toolkit draws, while Qt's GTK and built-in
// GNOME themes keep their light palette: the window would be half dark, half light. Where the
// desktop prefers dark and the toolkit's face is light, the program takes a palette of GNOME's
// dark colours, on which the texts take their lighter tints (textcolour.h); when the preference
// turns light again, the toolkit's own palette comes back. Without a dark preference nothing
// changes. The preference is the desktop portal's (org.freedesktop.appearance color-scheme), as
// the toolkit's title bar takes it; without a portal, QStyleHints::colorScheme. Does nothing
// before Qt 6.5.
void followDarkPreference();

} // namespace ui
