// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Escape-time fractal pictures.
#pragma once

#include <QImage>

namespace picturegen {

// The whole Mandelbrot set, black, ringed by warm bands on a dark violet ground.
QImage renderMandelbrot(int width, int height);

// A spiralling Julia set in blues and violets on white.
QImage renderJulia(int width, int height);

} // namespace picturegen
