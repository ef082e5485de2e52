// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fractals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace picturegen {
namespace {

// Colours are blended in linear light so that supersampled edges keep their
// brightness instead of turning muddy.
struct Linear {
    double r = 0.0, g = 0.0, b = 0.0;
};

double toLinear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int toSrgb8(double c) {
    c = std::clamp(c, 0.0, 1.0);
    const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(s * 255.0)), 0, 255);
}

struct Stop {
    double at;
    int r, g, b;
};

// A colour ramp sampled into a table, interpolated in sRGB (perceptually even
// steps) and stored in linear light for averaging.
class Ramp {
public:
    explicit Ramp(const std::vector<Stop>& stops) {
        for (int i = 0; i < Size; ++i) {
            const double t = double(i) / (Size - 1);
            std::size_t k = 0;
            while (k + 2 < stops.size() && t > stops[k + 1].at)
                ++k;
            const Stop& a = stops[k];
            const Stop& b = stops[k + 1];
            double u = std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0);
            u = u * u * (3.0 - 2.0 * u); // soften the joints between stops
            m_table[i] = {toLinear(a.r + (b.r - a.r) * u), toLinear(a.g + (b.g - a.g) * u),
                          toLinear(a.b + (b.b - a.b) * u)};
        }
    }

    Linear at(double t) const {
        t = std::clamp(t, 0.0, 1.0) * (Size - 1);
        const int i = std::min(int(t), Size - 2);
        const double f = t - i;
        const Linear& a = m_table[i];
        const Linear& b = m_table[i + 1];
        return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
    }

private:
    static constexpr int Size = 1024;
    std::array<Linear, Size> m_table{};
};

constexpr double Bailout2 = 1 << 16; // a large radius keeps the smooth count accurate

// Continuous escape count: n + 1 - log2(log|z|), or a negative value for
// points that never escaped.
double smoothCount(int n, double zz) {
    return n + 1.0 - std::log2(0.5 * std::log(zz));
}

// Samples per pixel along each axis.
constexpr int Supersample = 4;

template <typename Shade> QImage renderSupersampled(int width, int height, Shade shade) {
    QImage image(width, height, QImage::Format_RGB32);
    // Fixed resolution so the files do not depend on the screen.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    constexpr double inv = 1.0 / Supersample;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            Linear sum;
            for (int sy = 0; sy < Supersample; ++sy) {
                for (int sx = 0; sx < Supersample; ++sx) {
                    const Linear c = shade(x + (sx + 0.5) * inv, y + (sy + 0.5) * inv);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                }
            }
            constexpr double n = 1.0 / (Supersample * Supersample);
            line[x] = qRgb(toSrgb8(sum.r * n), toSrgb8(sum.g * n), toSrgb8(sum.b * n));
        }
    }
    return image;
}

} // namespace

QImage renderMandelbrot(int width, int height) {
    // Warm rim fading out into a deep blue-violet night.
    const Ramp ramp({
        {0.00, 10, 8, 40},
        {0.30, 24, 16, 78},
        {0.45, 62, 22, 116},
        {0.56, 118, 28, 150},
        {0.66, 200, 34, 160},
        {0.76, 228, 40, 64},
        {0.87, 250, 150, 34},
        {1.00, 255, 244, 110},
    });
    const Linear black{};

    constexpr int MaxIter = 1200;
    const double centreRe = -0.74;
    const double centreIm = 0.0;
    const double scale = 3.15 / width; // complex units per pixel
    const double maxLog = std::log(1.0 + 50.0);

    return renderSupersampled(width, height, [&](double px, double py) {
        const double cr = centreRe + (px - 0.5 * width) * scale;
        const double ci = centreIm - (py - 0.5 * height) * scale;

        // Main cardioid and the period-2 disc are known to be inside.
        const double q = (cr - 0.25) * (cr - 0.25) + ci * ci;
        if (q * (q + (cr - 0.25)) <= 0.25 * ci * ci || (cr + 1.0) * (cr + 1.0) + ci * ci <= 0.0625)
            return black;

        double zr = 0.0, zi = 0.0, zr2 = 0.0, zi2 = 0.0;
        int n = 0;
        for (; n < MaxIter && zr2 + zi2 <= Bailout2; ++n) {
            zi = 2.0 * zr * zi + ci;
            zr = zr2 - zi2 + cr;
            zr2 = zr * zr;
            zi2 = zi * zi;
        }
        if (n == MaxIter)
            return black;
        const double mu = std::max(0.0, smoothCount(n, zr2 + zi2));
        return ramp.at(std::log(1.0 + mu) / maxLog);
    });
}

QImage renderJulia(int width, int height) {
    const Ramp ramp({
        {0.00, 255, 255, 255},
        {0.38, 255, 255, 255},
        {0.50, 200, 212, 250},
        {0.60, 96, 128, 232},
        {0.70, 60, 60, 200},
        {0.80, 126, 56, 208},
        {0.90, 70, 24, 150},
        {1.00, 26, 10, 70},
    });

    constexpr int MaxIter = 600;
    const double cr = -0.8;
    const double ci = 0.156;
    const double scale = 3.2 / width;
    const double maxLog = std::log(1.0 + 250.0);

    return renderSupersampled(width, height, [&](double px, double py) {
        double zr = (px - 0.5 * width) * scale;
        double zi = -(py - 0.5 * height) * scale;
        double zr2 = zr * zr, zi2 = zi * zi;
        int n = 0;
        for (; n < MaxIter && zr2 + zi2 <= Bailout2; ++n) {
            zi = 2.0 * zr * zi + ci;
            zr = zr2 - zi2 + cr;
            zr2 = zr * zr;
            zi2 = zi * zi;
        }
        if (n == MaxIter)
            return ramp.at(1.0);
        const double mu = std::max(0.0, smoothCount(n, zr2 + zi2));
        return ramp.at(std::log(1.0 + mu) / maxLog);
    });
}

} // namespace picturegen
