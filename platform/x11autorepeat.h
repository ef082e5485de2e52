// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QGuiApplication;

namespace platform {

// Mends the toolkit's X11 platform (Qt 6.4 to 6.11, qxcbkeyboard.cpp): it marks a key press as
// an auto-repeat only when the server's synthetic release and the press that follows it are both
// in its event queue as it handles the release. On a busy machine they often are not, and the
// repeats of a held key then reach the program as new presses: a held Enter would answer one
// question after another.
//
// Where the program runs on X11, this asks the server not to send the synthetic releases (XKB
// detectable auto-repeat) and drops every press of a key that is already down before the toolkit
// sees it (HeldKeys decides); where the server will not do without the releases, a press with the
// same time as the release before it is dropped instead. Elsewhere it does nothing: on Wayland and
// Windows the toolkit marks every repeat, and the game's own key handling (ui/gamekeys.h) drops
// what is marked.
void installX11AutoRepeatFilter(QGuiApplication& app);

} // namespace platform
