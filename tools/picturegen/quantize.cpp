// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace picturegen {
namespace {

// Turns a true-colour image into an indexed one in two stages. medianCut gathers the distinct
// colours with their pixel counts into one entry list, and its boxes are index ranges into that
// list; sorting stays inside the box being split, so the ranges of the other boxes remain valid.
// quantizeTo256 puts the kept colours at the front of the palette, adds the box means and then
// dithers row by row, with nearest choosing the index for each pixel.
struct Entry {
    std::array<int, 3> c;
    long long count;
};

struct Box {
    std::size_t begin, end; // range in the entry list
    double error = 0.0;     // summed squared distance to the box mean
    int axis = 0;           // channel with the largest spread
};

// Needs at least one entry, because it divides by n. Per channel the weighted squared spread is
// sum2 - sum * sum / n: values 10 and 20 with counts 1 and 3 give 1300 - 70 * 70 / 4 = 75.
void measure(const std::vector<Entry>& entries, Box& box) {
    std::array<double, 3> sum{}, sum2{};
    double n = 0.0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const double w = double(entries[i].count);
        for (int k = 0; k < 3; ++k) {
            sum[k] += w * entries[i].c[k];
            sum2[k] += w * entries[i].c[k] * entries[i].c[k];
        }
        n += w;
    }
    box.error = 0.0;
    double best = -1.0;
    for (int k = 0; k < 3; ++k) {
        const double var = sum2[k] - sum[k] * sum[k] / n;
        box.error += var;
        if (var > best) {
            best = var;
            box.axis = k;
        }
    }
    // Rounding can leave a tiny residue for a lone colour; zero marks the box as not worth
    // splitting.
    if (box.end - box.begin < 2)
        box.error = 0.0;
}

QRgb meanColour(const std::vector<Entry>& entries, const Box& box) {
    std::array<double, 3> sum{};
    double n = 0.0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int k = 0; k < 3; ++k)
            sum[k] += double(entries[i].count) * entries[i].c[k];
        n += double(entries[i].count);
    }
    return qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)),
                int(std::lround(sum[2] / n)));
}

// Returns fewer than `colours` entries when the image has fewer distinct colours, as the loop
// stops once no box has any error left.
std::vector<QRgb> medianCut(const QImage& image, int colours) {
    std::map<QRgb, long long> histogram;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++histogram[line[x] | 0xff000000u];
    }
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto& [rgb, count] : histogram)
        entries.push_back({{qRed(rgb), qGreen(rgb), qBlue(rgb)}, count});

    std::vector<Box> boxes{Box{0, entries.size()}};
    measure(entries, boxes.front());
    while (int(boxes.size()) < colours) {
        // Split the box that currently costs the most.
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        if (worst->error <= 0.0)
            break;
        Box box = *worst;
        const int axis = box.axis;
        // The entries are distinct colours, so falling back to the whole colour gives a total
        // order and a repeatable cut.
        std::sort(entries.begin() + std::ptrdiff_t(box.begin),
                  entries.begin() + std::ptrdiff_t(box.end),
                  [axis](const Entry& a, const Entry& b) {
                      return a.c[axis] != b.c[axis] ? a.c[axis] < b.c[axis] : a.c < b.c;
                  });
        long long total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += entries[i].count;
        long long running = 0;
        std::size_t cut = box.begin + 1;
        // Stopping one short of the end leaves `high` at least one entry. Counts 5, 1, 1, 1 are
        // cut after the first, since 2 * 5 >= 8.
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            running += entries[i].count;
            cut = i + 1;
            if (2 * running >= total)
                break;
        }
        Box low{box.begin, cut};
        Box high{cut, box.end};
        measure(entries, low);
        measure(entries, high);
        *worst = low;
        // push_back may reallocate and invalidate `worst`, so that slot has to be overwritten
        // before this.
        boxes.push_back(high);
    }

    std::vector<QRgb> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes)
        palette.push_back(meanColour(entries, box));
    return palette;
}

// The strict comparison lets the lowest index win a tie, so a kept colour beats an equal one later
// in the palette.
int nearest(const std::vector<QRgb>& palette, double r, double g, double b) {
    int best = 0;
    double bestDistance = 1e30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double dr = r - qRed(palette[i]);
        const double dg = g - qGreen(palette[i]);
        const double db = b - qBlue(palette[i]);
        const double d = 3.0 * dr * dr + 4.0 * dg * dg + 2.0 * db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace

QImage quantizeTo256(const QImage& source, const QList<QRgb>& keptColours) {
    // RGB32 guarantees four bytes per pixel, which the casts of scan lines to QRgb rely on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();

    std::vector<QRgb> palette;
    for (QRgb c : keptColours)
        palette.push_back(c | 0xff000000u);
    for (QRgb c : medianCut(image, 256 - int(palette.size())))
        palette.push_back(c);
    palette.resize(256, qRgb(0, 0, 0)); // the file always carries a full table

    QImage out(width, height, QImage::Format_Indexed8);
    QList<QRgb> table(palette.begin(), palette.end());
    out.setColorTable(table);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());

    // Serpentine Floyd-Steinberg; the error is damped a little so that flat
    // paper stays calm instead of crawling with dots.
    constexpr double damping = 0.85;
    // One guard cell at each end: pixel x uses cell x + 1, so its neighbours need no edge test.
    std::vector<std::array<double, 3>> errNow(width + 2), errNext(width + 2);
    for (int y = 0; y < height; ++y) {
        // After the swap this buffer still holds the errors of a finished row.
        std::fill(errNext.begin(), errNext.end(), std::array<double, 3>{});
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* dst = out.scanLine(y);
        const bool leftToRight = (y % 2) == 0;
        const int dir = leftToRight ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = leftToRight ? i : width - 1 - i;
            const int e = x + 1;
            const double r = std::clamp(qRed(in[x]) + errNow[e][0], 0.0, 255.0);
            const double g = std::clamp(qGreen(in[x]) + errNow[e][1], 0.0, 255.0);
            const double b = std::clamp(qBlue(in[x]) + errNow[e][2], 0.0, 255.0);
            const int index = nearest(palette, r, g, b);
            dst[x] = uchar(index);
            const QRgb chosen = palette[std::size_t(index)];
            // The error is taken from the clamped value, so whatever clamping cut off is not
            // passed on.
            const double err[3] = {(r - qRed(chosen)) * damping, (g - qGreen(chosen)) * damping,
                                   (b - qBlue(chosen)) * damping};
            // The shares 7, 3, 5 and 1 add up to 16; `dir` mirrors them on rows that run right to
            // left.
            for (int k = 0; k < 3; ++k) {
                errNow[e + dir][k] += err[k] * (7.0 / 16.0);
                errNext[e - dir][k] += err[k] * (3.0 / 16.0);
                errNext[e][k] += err[k] * (5.0 / 16.0);
                errNext[e + dir][k] += err[k] * (1.0 / 16.0);
            }
        }
        std::swap(errNow, errNext);
    }
    return out;
}

} // namespace picturegen
