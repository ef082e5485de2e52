// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reduction of a true-colour picture to a 256-colour palette image.
#pragma once

#include <QImage>
#include <QList>

namespace picturegen {

// Builds a palette by median cut (plus the given colours, which are always
// kept exactly), maps the picture onto it with Floyd-Steinberg error
// diffusion and returns an Indexed8 image whose colour table has exactly 256
// entries.
QImage quantizeTo256(const QImage& source, const QList<QRgb>& keptColours);

} // namespace picturegen
