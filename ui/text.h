// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>

#include <QString>

namespace ui {

// A text of the game's rules (the question table, the score line, the final message) as the
// toolkit shows it, character for character.
inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace ui
