// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace ui {

// Gives the game's own kinds of widget the roles a screen reader should know them by, where the
// toolkit would take them for plain widgets: the game's window (Form1) is a frame, as a top-level
// window is, and the announcer (Announcer) is a notification. Install it before either is made;
// installing it again changes nothing.
void installAccessibleRoles();

} // namespace ui
