// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace ui {

// Tells assistive technology that `root` and every widget in it were made, so that a screen
// reader meets them all at once, before it must speak any of them.
//
// Orca (48 and 51) keeps a list of the objects it found gone, keyed by where its stand-in for each
// lay in its own memory; a stand-in made later for an object it meets for the first time may lie
// at the same place, and Orca then takes that object for gone: it drops its events and leaves it
// unspoken. Inside GNOME Shell, whose own objects come and go, this met now and then the start
// button as it first took the focus, and the final message's text or its OK button. Orca forgets
// that list whenever it takes in an application's news of new objects, which carries each of them:
// told of the window's objects as the window first becomes active, and of the final message's as
// the game starts, it has made its stand-ins for all of them before that, and finds none gone.
void tellObjectsMet(QWidget* root);

} // namespace ui
