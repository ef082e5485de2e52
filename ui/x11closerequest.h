// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QGuiApplication;

namespace ui {

// On X11 the toolkit drops the window manager's request to close a window while a modal dialog
// blocks that window. The game's window must close whenever the player asks, also while the final
// message is up. Where the program runs on X11, this turns such a request into the window's
// close(), as on other platforms; it does nothing elsewhere.
void installX11CloseRequestFilter(QGuiApplication& app);

} // namespace ui
