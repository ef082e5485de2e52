// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The engraved bird's-eye map of Konigsberg with its seven bridges.
#pragma once

#include <QImage>
#include <QList>

namespace picturegen {

struct TownMap {
    QImage image;            // true-colour rendering
    QList<QRgb> keptColours; // colours that must survive palette reduction exactly
};

TownMap renderTownMap(int width, int height);

} // namespace picturegen
