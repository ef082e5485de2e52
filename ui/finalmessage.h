// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;
class QWidget;

namespace ui {

// Builds the message box that will close the game in `parent`, hidden, and tells assistive
// technology of each of its objects: called as the game starts, so that a screen reader has met
// the box's objects long before it must speak them (objectsmet.h). Does nothing when `parent` has
// such a box already.
void prepareFinalMessageBox(QWidget* parent);

// The message box that closes a game: modal, caption "rorezeviredavir", the text as plain text, no
// icon and one OK button; the box prepareFinalMessageBox built, or a new one. Returns however the
// player dismisses it; the box is gone then.
void showFinalMessageBox(QWidget* parent, const QString& text);

} // namespace ui
