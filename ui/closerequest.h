// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace ui {

// The desktop asks a window to close: the close button of its frame or of the title bar the
// toolkit draws itself, the window list, a keyboard shortcut of the desktop. While a modal window
// blocks a window, the toolkit drops such a request before any event exists, on every platform:
// no event filter and no closeEvent() sees it. The game's window must close whenever the player
// asks, also behind the final message. Once installed, a request to close a blocked window becomes
// that window's own close(), which the toolkit carries out as for any window; every other event of
// the window system goes its usual way. Install it once, after the application object is made.
void installCloseRequestHandler();

} // namespace ui
