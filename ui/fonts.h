// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace ui {

// The window asks for "MS Sans Serif" and "Times New Roman". Where those are not installed, their
// metric-compatible free equivalents stand in: Liberation Sans and Liberation Serif.
void installFontSubstitutes();

} // namespace ui
