// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;
class QWidget;

namespace ui {

// The message box that closes a game: modal, caption "rorezeviredavir", the text as plain text, no
// icon and one OK button. Returns however the player dismisses it.
void showFinalMessageBox(QWidget* parent, const QString& text);

} // namespace ui
