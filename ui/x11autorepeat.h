// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QGuiApplication;

namespace ui {

// On X11 a held key reaches the program as a stream of presses. The toolkit calls a press a
// repeat only when the server's synthetic release and the press that follows it reach the program
// in one read; on a busy machine they often do not, and a held Enter then answers one question
// after another. Where the program runs on X11, this asks the server not to send the synthetic
// releases (XKB detectable auto-repeat) and drops every press of a key that is already down, before
// the toolkit sees it: a held key acts once. Where the server will not do without the releases, a
// press with the same time as the release before it is dropped instead. Elsewhere it does nothing:
// Wayland clients repeat keys themselves and mark the repeats reliably.
void installX11AutoRepeatFilter(QGuiApplication& app);

} // namespace ui
