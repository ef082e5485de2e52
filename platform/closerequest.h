// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace platform {

// Mends the toolkit on every platform (Qt 6.4 to 6.11, QGuiApplicationPrivate::processCloseEvent):
// while a modal window blocks a window, it drops the desktop's request to close that window (the
// close button of its frame or of the title bar the toolkit draws itself, the window list, a
// keyboard shortcut of the desktop) before any event exists, so no event filter and no
// closeEvent() sees it. The game's window must close whenever the player asks, also behind the
// final message.
//
// Once installed, a request to close a blocked window becomes that window's own close(), which
// the toolkit carries out as for any window; every other event of the window system goes its
// usual way. Install it once, after the application object is made.
void installCloseRequestHandler();

} // namespace platform
