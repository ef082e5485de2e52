// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "townmap.h"

#include "noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

// The map is drawn in "map units" that equal one pixel of the finished
// picture, on a canvas Oversample times larger, and then averaged down.  Fine
// engraving strokes thereby become soft, even lines instead of jagged ones.

namespace picturegen {
namespace {

// Draws an engraved-style town map from fixed coordinates and returns it with the marker colours.
// renderTownMap first builds the Geography, then the bridges that cross its water, then a Layout
// whose houses avoid both, and paints all of it back to front on an enlarged canvas. The paint
// order matters, since later layers hide the rough edges of earlier ones. After that the pixels
// are aged, the bridge markers are added on top and the canvas is averaged down. Random details
// come from generators with fixed seeds, so an extra draw shifts whatever follows it in the same
// stream.
constexpr int Oversample = 4;
constexpr double Pi = 3.14159265358979323846;

// Old paper, iron-gall ink and the hand-laid washes.
const QColor Paper(234, 222, 186);
const QColor Ink(48, 34, 26);
const QColor Sepia(120, 78, 46);
const QColor SepiaLight(192, 150, 104);
const QColor Roof(204, 162, 116);
const QColor Wall(226, 206, 164);
const QColor Foliage(150, 146, 94);
const QColor FoliageDark(92, 84, 50);
const QColor Water(128, 168, 198);
const QColor WaterInk(46, 82, 126);
const QColor Timber(214, 184, 136);
// The bridge markers are kept exactly through palette reduction.
const QRgb MarkerGreen = qRgb(22, 168, 62);
const QRgb MarkerGreenDark = qRgb(10, 92, 36);

// Takes the colour by value, so the shared constants keep their own alpha.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Widths are in map units: the painter's scale of 4 turns 0.3 into 1.2 canvas pixels. Round caps
// make strokes reach half a width past their ends.
QPen pen(const QColor& c, double width) {
    QPen p(c, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Catmull-Rom spline through the points, as cubic Bezier segments appended to
// an existing path (the first point is assumed to be the current position).
void appendSpline(QPainterPath& path, const std::vector<QPointF>& pts, bool closed) {
    const int n = int(pts.size());
    // A closed curve wraps round, so with 13 points index -1 becomes (-1 + 13) % 13 = 12. An open
    // one repeats its end points instead.
    auto at = [&](int i) {
        if (closed)
            return pts[std::size_t((i % n + n) % n)];
        return pts[std::size_t(std::clamp(i, 0, n - 1))];
    };
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Each inner control point lies a sixth of the neighbour-to-neighbour vector away from its
        // end, which makes adjoining segments share a tangent. On an open curve from (-12, 104) to
        // (30, 103) the first control point is (-5, 103.83), because p0 equals p1 there.
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
}

// Needs at least one point. The wrapped spline already ends on the first point, and closeSubpath
// then joins the outline there instead of leaving two loose ends.
QPainterPath closedSpline(const std::vector<QPointF>& pts) {
    QPainterPath path(pts.front());
    appendSpline(path, pts, true);
    path.closeSubpath();
    return path;
}

// Parallel engraving lines across everything the painter may currently draw
// on.  Lines sit on a global lattice so neighbouring shapes hatch seamlessly.
void hatch(QPainter& p, const QRectF& area, double angleDeg, double spacing, const QPen& linePen,
           double wobble = 0.0, std::uint32_t seed = 1) {
    const double a = angleDeg * Pi / 180.0;
    const QPointF d(std::cos(a), std::sin(a));
    const QPointF nrm(-d.y(), d.x());
    const QPointF c = area.center();
    // Half the diagonal covers the rectangle at any angle; the extra unit leaves some slack.
    const double radius = 0.5 * std::hypot(area.width(), area.height()) + 1.0;
    const double centre = QPointF::dotProduct(c, nrm);
    p.setPen(linePen);
    p.setBrush(Qt::NoBrush);
    // Lines sit at multiples of `spacing` measured from the coordinate origin, not from the area.
    // At angle 0 with spacing 2, centre 10 and radius 5, k runs from 2 to 7 and the lines fall at
    // y = 4, 6, up to 14, wherever the shape begins.
    for (double k = std::floor((centre - radius) / spacing); k * spacing <= centre + radius;
         k += 1.0) {
        const QPointF base = c + nrm * (k * spacing - centre);
        if (wobble <= 0.0) {
            p.drawLine(base - d * radius, base + d * radius);
            continue;
        }
        QPolygonF line;
        // The small slack keeps rounding from dropping the last sample.
        for (double s = -radius; s <= radius + 0.01; s += 1.5) {
            const QPointF q = base + d * s;
            // The term with k moves each line to another part of the noise, so neighbours do not
            // bend in step. A noise value of 0.75 shifts the point by half of `wobble`.
            const double w =
                (valueNoise(q.x() * 0.18, q.y() * 0.18 + k * 3.1, seed) - 0.5) * 2.0 * wobble;
            line << q + nrm * w;
        }
        p.drawPolyline(line);
    }
}

// Redraws a closed outline with a hand-drawn wobble: points every
// `spacing` units, pushed in or out along the normal by smooth noise.
QPainterPath roughen(const QPainterPath& path, double amplitude, std::uint32_t seed) {
    constexpr double spacing = 1.2;
    QPainterPath out;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        // Resample at even steps along the outline.
        QPolygonF even;
        // Distance into the next edge at which the next sample is due. With an edge of length 3
        // the samples fall at 0, 1.2 and 2.4, and 0.6 is carried over, so corners do not disturb
        // the spacing. An edge of length 0 adds no sample and is not divided by.
        double carry = 0.0;
        for (qsizetype i = 0; i + 1 < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[i + 1];
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            double s = carry;
            for (; s < len; s += spacing)
                even << a + (b - a) * (s / len);
            carry = s - len;
        }
        const qsizetype n = even.size();
        // Too few samples to enclose an area, so a tiny subpath disappears from the result.
        if (n < 3)
            continue;
        QPolygonF wobbly;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF prev = even[(i + n - 1) % n], next = even[(i + 1) % n];
            // The line between the two neighbours, turned by a right angle, stands in for the
            // outline's normal. The lower bound on the length below avoids a division by zero when
            // the neighbours coincide.
            QPointF normal(prev.y() - next.y(), next.x() - prev.x());
            normal /= std::max(1e-9, std::hypot(normal.x(), normal.y()));
            const QPointF q = even[i];
            const double w = fractalNoise(q.x() * 0.09, q.y() * 0.09, 3, seed) - 0.5;
            wobbly << q + normal * (2.0 * amplitude * w);
        }
        out.addPolygon(wobbly);
        // The samples stop short of repeating the first point, so the outline has to be closed
        // here.
        out.closeSubpath();
    }
    return out;
}

// ---------------------------------------------------------------------------
// Geography.  North is up; the river flows from the east edge to the west.

struct Geography {
    QPainterPath band;   // everything between the outer banks
    QPainterPath island; // the island in the middle
    QPainterPath east;   // the land between the two arms
    QPainterPath water;
    QPainterPath land;
    QPainterPath townLimit;

    // The island and the eastern land lie inside the band and have to be taken out again.
    bool inWater(const QPointF& p) const {
        return band.contains(p) && !island.contains(p) && !east.contains(p);
    }

    // Clear of the water by at least `margin` in every direction.
    bool dry(const QPointF& p, double margin) const {
        if (inWater(p))
            return false;
        // Samples a circle of radius `margin` at steps of 45 degrees, in addition to the point
        // itself.
        for (int i = 0; i < 8; ++i) {
            const double a = i * Pi / 4.0;
            if (inWater(p + QPointF(std::cos(a), std::sin(a)) * margin))
                return false;
        }
        return true;
    }

    // None stands for a point inside the band that is on neither piece of land.
    enum District { None, North, South, Island, East };

    // The order of the tests matters: the island and the eastern land overlap the band, so testing
    // the band first would report them as None.
    District districtOf(const QPointF& p) const {
        if (island.contains(p))
            return Island;
        if (east.contains(p))
            return East;
        if (band.contains(p))
            return None;
        // The north bank's points stay at y <= 104 and the south bank's at y >= 142, so 122 runs
        // inside the band and cleanly separates what lies above from what lies below.
        return p.y() < 122.0 ? North : South;
    }
};

// The coastlines are fixed coordinates; `width` and `height` affect just the rectangle from which
// the land is cut.
Geography makeGeography(double width, double height) {
    Geography g;
    const std::vector<QPointF> north{{-12, 104}, {30, 103}, {68, 97},  {98, 80}, {132, 69},
                                     {172, 67},  {214, 61}, {258, 52}, {314, 44}};
    // Listed from east to west, opposite to the north bank, so that joining the two lists goes
    // once round the river without crossing itself.
    const std::vector<QPointF> south{{314, 198}, {258, 190}, {214, 182}, {172, 177}, {132, 176},
                                     {98, 166},  {68, 148},  {30, 142},  {-12, 142}};
    QPainterPath band(north.front());
    appendSpline(band, north, false);
    // appendSpline expects the path to stand at its first point already, so this edge has to be
    // drawn before the second bank.
    band.lineTo(south.front());
    appendSpline(band, south, false);
    band.closeSubpath();
    g.band = roughen(band, 1.6, 21);

    // Ends near x = 196 while the eastern land begins near 214; the gap is the channel that the
    // bridge centred at x = 205 crosses. Separate seeds give the outlines unrelated wobbles.
    g.island = roughen(closedSpline({{98, 122},
                                     {103, 103},
                                     {118, 93},
                                     {142, 90.5},
                                     {166, 90.5},
                                     {186, 94},
                                     {195, 106},
                                     {196, 130},
                                     {188, 145},
                                     {166, 152},
                                     {140, 152},
                                     {116, 150},
                                     {103, 141}}),
                       1.4, 22);
    // Reaches x = 340, past the band's end at 314, so the two arms do not join up again in the
    // east.
    g.east = roughen(closedSpline({{214, 122},
                                   {219, 104},
                                   {236, 86},
                                   {262, 77},
                                   {300, 71},
                                   {340, 66},
                                   {340, 180},
                                   {300, 175},
                                   {262, 167},
                                   {236, 158},
                                   {219, 140}}),
                     1.6, 23);

    g.water = band.subtracted(g.island).subtracted(g.east);
    // The margin of 20 units puts the rectangle's own edges outside the picture.
    QPainterPath all;
    all.addRect(QRectF(-20, -20, width + 40, height + 40));
    g.land = all.subtracted(g.water);

    g.townLimit = closedSpline({{4, 96},
                                {16, 56},
                                {52, 34},
                                {104, 16},
                                {170, 12},
                                {232, 18},
                                {284, 36},
                                {292, 60},
                                {268, 84},
                                {264, 120},
                                {270, 160},
                                {292, 188},
                                {280, 214},
                                {228, 226},
                                {168, 230},
                                {104, 226},
                                {52, 212},
                                {18, 188},
                                {4, 152}});
    return g;
}

// ---------------------------------------------------------------------------
// Bridges

struct Bridge {
    QPointF a, b; // ends, a little way onto the land on both sides
};

// Finds where a crossing through `centre` along `dir` meets the banks.
Bridge makeBridge(const Geography& g, QPointF centre, QPointF dir) {
    const double len = std::hypot(dir.x(), dir.y());
    dir /= len;
    auto reach = [&](QPointF step) {
        QPointF p = centre;
        // Walks in steps of a quarter unit and gives up after 200 of them, or 50 units, so a
        // direction along the river cannot loop for ever. A bank 9 units away takes 36 steps, and
        // the end then lies 11.5 units from the centre.
        for (int i = 0; i < 200 && g.inWater(p); ++i)
            p += step * 0.25;
        return p + step * 2.5;
    };
    return {reach(-dir), reach(dir)};
}

// The centres have to be in the channel between the two shores they join. The directions lean a
// little off the axes so that the bridges do not look ruled.
std::vector<Bridge> makeBridges(const Geography& g) {
    return {
        makeBridge(g, {122, 81}, {0.05, 1}),   // north bank to the island, west
        makeBridge(g, {168, 79}, {-0.04, 1}),  // north bank to the island, east
        makeBridge(g, {124, 164}, {-0.05, 1}), // island to the south bank, west
        makeBridge(g, {170, 165}, {0.04, 1}),  // island to the south bank, east
        makeBridge(g, {205, 121}, {1, 0}),     // island to the eastern land
        makeBridge(g, {252, 64}, {0.1, 1}),    // north bank to the eastern land
        makeBridge(g, {252, 178}, {-0.1, 1}),  // eastern land to the south bank
    };
}

// ---------------------------------------------------------------------------
// Houses, streets and special buildings

struct Block {
    QPolygonF shape; // corners clockwise from the north-west one
    bool courtyard;
    QColor roof = Roof;
};

// Turns the rectangle about its own centre and then moves it; with y pointing down, a positive
// angle turns clockwise. Qt makes a closed polygon from a rectangle, so there are five points, the
// last repeating the first, and corners are to be read as 0 to 3.
QPolygonF rotatedRect(QPointF centre, double w, double h, double angleDeg) {
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(angleDeg);
    return t.map(QPolygonF(QRectF(-w / 2, -h / 2, w, h)));
}

// Filled by makeLayout in a fixed order: the reserved ground has to be complete before houses are
// placed. The cartouche is not part of `reserved`; blockFits checks it separately.
struct Layout {
    std::vector<Block> blocks;
    std::vector<QPainterPath> streets;  // streets and squares
    std::vector<QPainterPath> reserved; // everything no house may cover
    QPainterPath castle;
    QPainterPath cathedral;
    QRectF cartouche;
    QPointF compass;
};

// Tests the shape against the reserved ground as a whole, but against water, district and town
// limit by sample points: corners, middles of the edges and the centre. Other blocks are not
// considered here; fillRows keeps them apart by its own stepping.
bool blockFits(const Geography& g, const Layout& layout, const QPolygonF& shape,
               Geography::District district) {
    QPainterPath path;
    path.addPolygon(shape);
    path.closeSubpath();
    for (const QPainterPath& r : layout.reserved)
        if (r.intersects(path))
            return false;
    std::vector<QPointF> probes(shape.begin(), shape.end());
    // Edge middles catch a bank that bulges into the block between two dry corners.
    for (int i = 0; i < 4; ++i)
        probes.push_back((shape[i] + shape[(i + 1) % 4]) / 2.0);
    probes.push_back(path.boundingRect().center());
    for (const QPointF& p : probes) {
        // Houses on the island may stand closer to the water than elsewhere.
        const double quay = district == Geography::Island ? 1.8 : 2.6;
        if (g.districtOf(p) != district || !g.dry(p, quay) || !g.townLimit.contains(p))
            return false;
        if (layout.cartouche.adjusted(-2, -2, 2, 2).contains(p))
            return false;
    }
    return true;
}

// Both values are measured across the rows, in the turned frame of fillRows.
struct Row {
    double top, depth;
};

// Rows of blocks in a frame turned by `angleDeg` about `origin`: every block
// has its own frontage, as an old town grows.
void fillRows(const Geography& g, Layout& layout, Geography::District district, QPointF origin,
              double angleDeg, const std::vector<Row>& rows, double left, double right, Rng& rng) {
    const double a = angleDeg * Pi / 180.0;
    // u runs along a row and v across it, towards larger `top` values.
    const QPointF u(std::cos(a), std::sin(a));
    const QPointF v(-u.y(), u.x());
    for (const Row& row : rows) {
        const double y = row.top;
        const double depth = row.depth;
        double x = left;
        while (x < right) {
            // Sweep along the row: put down the widest block that fits at this
            // spot, or step on a little.  Houses thus run right up to the quays
            // and the cross streets.
            const double frontage = rng.uniform(8.0, 17.0);
            bool placed = false;
            // Candidates go from large to small: full width before narrower ones and, for each
            // width, full depth before 0.72 of it. The first that fits is taken.
            for (double fw : {1.0, 0.75, 0.5}) {
                for (double fh : {1.0, 0.72}) {
                    for (double dy : {0.0, -1.0, 1.0}) {
                        // At full depth there is no room to shift, so the two other `dy` values
                        // would just repeat the same rectangle.
                        if (placed || (fh == 1.0 && dy != 0.0))
                            continue;
                        // The minimum applies to the smallest candidates: a frontage of 8 halves
                        // to 4 and is raised to 5.
                        const double w = std::max(5.0, frontage * fw);
                        const double h = depth * fh;
                        // `dy` slides a shallow block to the front or back of its row. With depth
                        // 11 the height is 7.92, and a shift of 1.54 either way makes it flush
                        // with the row's edge.
                        const QPointF centre =
                            origin + u * (x + w / 2) + v * (y + depth / 2 + dy * (depth - h) / 2);
                        const QPolygonF shape = rotatedRect(centre, w, h, angleDeg);
                        if (!blockFits(g, layout, shape, district))
                            continue;
                        // Each block's roofs take the wash a little differently.
                        const double tone = rng.uniform(-1.0, 1.0);
                        // Blue varies more than red, so the roofs change in warmth as well as in
                        // brightness. Even the strongest tone leaves red at 0.8 * 1.06 = 0.848,
                        // within the valid range.
                        const QColor roof =
                            QColor::fromRgbF(float(Roof.redF() * (1.0 + 0.06 * tone)),
                                             float(Roof.greenF() * (1.0 + 0.08 * tone)),
                                             float(Roof.blueF() * (1.0 + 0.1 * tone)));
                        // The courtyard needs a full-depth block: 0.72 of even the deepest row, 12
                        // units, is 8.64 and stays below 9.
                        layout.blocks.push_back({shape, w > 10.5 && h > 9.0, roof});
                        x += w + rng.uniform(1.9, 2.7);
                        placed = true;
                    }
                }
            }
            // This step guarantees progress where no candidate fits.
            if (!placed)
                x += 1.0;
        }
    }
}

// Rows of random depth covering `extent` (in the turned frame).
void fillDistrict(const Geography& g, Layout& layout, Geography::District district, QPointF origin,
                  double angleDeg, QRectF extent, Rng& rng) {
    std::vector<Row> rows;
    for (double y = extent.top(); y < extent.bottom();) {
        const double depth = rng.uniform(8.0, 11.5);
        rows.push_back({y, depth});
        y += depth + rng.uniform(2.0, 2.8);
    }
    fillRows(g, layout, district, origin, angleDeg, rows, extent.left(), extent.right(), rng);
}

// A straight strip of ground kept free of houses.
QPainterPath corridor(QPointF from, QPointF to, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    // Flat caps end the strip exactly at the two points, without rounded extensions.
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath line(from);
    line.lineTo(to);
    return stroker.createStroke(line);
}

Layout makeLayout(const Geography& g, const std::vector<Bridge>& bridges) {
    Layout layout;
    layout.cartouche = QRectF(8, 7, 84, 21);
    layout.compass = QPointF(276, 212);

    // Streets leading away from the bridges.
    auto away = [](const Bridge& b, bool fromA, double length) {
        const QPointF end = fromA ? b.a : b.b;
        const QPointF other = fromA ? b.b : b.a;
        QPointF d = end - other;
        d /= std::hypot(d.x(), d.y());
        return corridor(end - d * 1.0, end + d * length, 3.2);
    };
    for (const Bridge& b : bridges) {
        layout.streets.push_back(away(b, true, 60));
        layout.streets.push_back(away(b, false, 60));
    }
    // The long street of the island and the lane along the eastern land.
    layout.streets.push_back(corridor({96, 122}, {200, 121}, 3.0));
    layout.streets.push_back(corridor({210, 121}, {300, 121}, 3.0));
    // Riverside streets on both banks.
    layout.streets.push_back(corridor({0, 90}, {60, 84}, 2.6));
    layout.streets.push_back(corridor({40, 160}, {110, 192}, 2.6));
    // Market square north of the bridges.
    QPainterPath market;
    market.addEllipse(QPointF(96, 62), 9, 6);
    layout.streets.push_back(market);
    // Copies the list as it stands, so a street has to be added above this line to keep houses off
    // it.
    layout.reserved = layout.streets;

    layout.castle.addPolygon(rotatedRect({150, 36}, 36, 22, -5));
    layout.castle.closeSubpath();
    layout.reserved.push_back(layout.castle);
    // Shares centre and angle with the churchyard below. Reserving that larger rectangle, 34 by 16
    // against 24 by 8.5, leaves 5 units free at the ends and 3.75 along the sides.
    layout.cathedral.addPolygon(rotatedRect({176, 110}, 24, 8.5, -3));
    layout.cathedral.closeSubpath();
    QPainterPath churchyard;
    churchyard.addPolygon(rotatedRect({176, 110}, 34, 16, -3));
    layout.reserved.push_back(churchyard);
    QPainterPath compassArea;
    // Wider than the compass itself, whose points are 11 units long, to leave room for the letter
    // above it.
    compassArea.addEllipse(layout.compass, 16, 16);
    layout.reserved.push_back(compassArea);

    // One stream serves the four districts in turn, so a change to the island's rows also
    // rearranges the houses of the others.
    Rng rng(0x4b6f6e6967ull);
    // The island is built up solid on both sides of its long street.
    fillRows(g, layout, Geography::Island, {0, 0}, 0.0,
             {{93.0, 11.0}, {106.5, 11.0}, {123.0, 11.0}, {136.5, 12.0}}, 96, 200, rng);
    // Each district has its own angle, which breaks up the grid between the quarters.
    fillDistrict(g, layout, Geography::North, {0, 100}, -7.0, QRectF(0, -100, 310, 100), rng);
    fillDistrict(g, layout, Geography::South, {0, 140}, 5.0, QRectF(0, 0, 310, 110), rng);
    fillDistrict(g, layout, Geography::East, {214, 80}, -3.0, QRectF(0, 0, 60, 90), rng);

    // Draw back to front so that facades overlap the street in front of them.
    std::sort(layout.blocks.begin(), layout.blocks.end(), [](const Block& l, const Block& r) {
        return l.shape.boundingRect().bottom() < r.shape.boundingRect().bottom();
    });
    return layout;
}

// A block seen from above and slightly from the south: the south facades show
// as a strip below the roofs.
void drawBlock(QPainter& p, const Block& block, Rng& rng) {
    constexpr double facade = 1.3;
    const QPolygonF roof = block.shape;
    QPolygonF front;
    // Hangs the wall straight down from the south edge, whatever the block's angle.
    front << roof[3] << roof[2] << roof[2] + QPointF(0, facade) << roof[3] + QPointF(0, facade);

    // Facades with door and window strokes.
    p.setPen(pen(Ink, 0.3));
    p.setBrush(Wall);
    p.drawPolygon(front);
    {
        const QPointF l = roof[3], r = roof[2];
        const double len = std::hypot(r.x() - l.x(), r.y() - l.y());
        p.setPen(pen(withAlpha(Ink, 0.7), 0.22));
        // Strokes begin 0.35 below the eaves and end at 1.1, just short of the wall's foot at 1.3.
        for (double s = 0.9; s < len - 0.5; s += 1.1) {
            const QPointF q = l + (r - l) * (s / len);
            p.drawLine(q + QPointF(0, 0.35), q + QPointF(0, facade - 0.2));
        }
    }

    // Roofs: a sepia wash, then hatching across the ridges.
    QPainterPath roofPath;
    roofPath.addPolygon(roof);
    roofPath.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(block.roof);
    p.drawPath(roofPath);

    const QPointF c = roofPath.boundingRect().center();
    const QPointF ax = (roof[1] - roof[0]);
    const QPointF ay = (roof[3] - roof[0]);
    const double w = std::hypot(ax.x(), ax.y());
    const double h = std::hypot(ay.x(), ay.y());
    // Direction of the north edge, so that the hatching turns with the block.
    const double angle = std::atan2(ax.y(), ax.x()) * 180.0 / Pi;

    p.save();
    // Intersecting keeps any clip that the caller has set, and the restore below removes just this
    // one.
    p.setClipPath(roofPath, Qt::IntersectClip);
    hatch(p, roofPath.boundingRect(), angle + 90.0, 2.0, pen(withAlpha(Ink, 0.75), 0.4));
    // The north-facing slopes lie in shadow and get cross-hatched.
    QPainterPath shade;
    // The half of the roof north of the line joining the middles of the two short sides. The clip
    // is narrowed to it, so the second set of lines crosses the first there and not in the south.
    shade.addPolygon(QPolygonF() << roof[0] << roof[1] << (roof[1] + roof[2]) / 2
                                 << (roof[0] + roof[3]) / 2);
    p.setClipPath(shade, Qt::IntersectClip);
    hatch(p, roofPath.boundingRect(), angle, 2.0, pen(withAlpha(Ink, 0.7), 0.4));
    p.restore();
    p.save();
    if (block.courtyard) {
        // A ring of houses round a yard.
        const double depth = std::min(w, h) * 0.32;
        QPolygonF inner;
        for (int i = 0; i < 4; ++i) {
            const QPointF toCentre = c - roof[i];
            const double k = depth * std::sqrt(2.0) / std::hypot(toCentre.x(), toCentre.y());
            inner << roof[i] + toCentre * std::min(0.45, k);
        }
        // The yard.
        p.setPen(pen(Ink, 0.28));
        p.setBrush(Paper.darker(104));
        p.drawPolygon(inner);
        // Party walls between the houses.
        p.setPen(pen(withAlpha(Ink, 0.8), 0.26));
        for (int e = 0; e < 4; ++e) {
            const QPointF o0 = roof[e], o1 = roof[(e + 1) % 4];
            const QPointF i0 = inner[e], i1 = inner[(e + 1) % 4];
            const double len = std::hypot(o1.x() - o0.x(), o1.y() - o0.y());
            for (double s = rng.uniform(2.0, 3.5); s < len - 1.5; s += rng.uniform(2.2, 3.8)) {
                // The same fraction is used on the outer and the inner edge, so walls near a
                // corner slant towards the yard as mitred roofs would.
                const double t = s / len;
                p.drawLine(o0 + (o1 - o0) * t, i0 + (i1 - i0) * t);
            }
        }
        // Ridge lines half way between street and yard.
        p.setPen(pen(withAlpha(Ink, 0.6), 0.2));
        QPolygonF ridge;
        for (int i = 0; i < 4; ++i)
            ridge << (roof[i] + inner[i]) / 2;
        // drawPolyline does not close the line, so the first point is repeated.
        ridge << ridge.front();
        p.drawPolyline(ridge);
    } else {
        // A single row of houses with the ridge along its length.
        p.setPen(pen(withAlpha(Ink, 0.6), 0.22));
        p.drawLine((roof[0] + roof[3]) / 2, (roof[1] + roof[2]) / 2);
        p.setPen(pen(withAlpha(Ink, 0.8), 0.26));
        for (double s = rng.uniform(2.0, 3.5); s < w - 1.5; s += rng.uniform(2.2, 3.8)) {
            const double t = s / w;
            p.drawLine(roof[0] + ax * t, roof[3] + ax * t);
        }
    }
    p.restore();

    // Drawn last, to cover the ends of the hatching and of the party walls.
    p.setPen(pen(Ink, 0.36));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roofPath);
}

// A tree seen from above: shadow on the ground, a tufted crown shaded on its
// south-east side.
void drawTree(QPainter& p, QPointF at, double r, Rng& rng) {
    QPolygonF crown;
    const double phase = rng.uniform(0, 2 * Pi);
    // The count has to be whole: then the sine fits evenly into the full circle and the crown
    // closes without a jump.
    const int tufts = 6 + int(rng.uniform() * 3);
    for (int i = 0; i < 28; ++i) {
        const double a = i * 2 * Pi / 28;
        const double rr = r * (1.0 + 0.13 * std::sin(tufts * a + phase));
        crown << at + QPointF(std::cos(a), std::sin(a)) * rr;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Sepia, 0.35));
    // Painted before the crown and shifted down and right, so it shows as a shadow on that side.
    p.drawEllipse(at + QPointF(0.55 * r, 0.65 * r), r * 1.05, r * 0.8);

    QPainterPath crownPath;
    crownPath.addPolygon(crown);
    crownPath.closeSubpath();
    p.setBrush(Foliage);
    p.drawPath(crownPath);
    QPainterPath lit;
    // A disc shifted up and left; what remains of the crown outside it is the dark crescent.
    lit.addEllipse(at - QPointF(0.35 * r, 0.35 * r), r * 0.95, r * 0.95);
    p.setBrush(FoliageDark);
    p.drawPath(crownPath.subtracted(lit));
    p.setPen(pen(Ink, 0.28));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crownPath);
}

// Reuses drawBlock with a courtyard for the ring. The fill polygon repeats its first point at the
// end, so just four points are copied as corners.
void drawCastle(QPainter& p, const QPainterPath& outline, Rng& rng) {
    const QPolygonF outer = outline.toFillPolygon();
    Block ring{QPolygonF(outer.begin(), outer.begin() + 4), true, Roof.darker(112)};
    drawBlock(p, ring, rng);
    // Corner tower and the keep.
    for (const QPointF& c : {ring.shape[1], ring.shape[2]}) {
        p.setPen(pen(Ink, 0.4));
        p.setBrush(Wall);
        // The wall disc sits 0.8 lower than the roof disc painted over it, which leaves a sliver
        // of wall visible to the south.
        p.drawEllipse(c + QPointF(0, 0.8), 2.6, 2.6);
        p.setBrush(Roof.darker(115));
        p.drawEllipse(c, 2.6, 2.6);
        p.setPen(pen(Ink, 0.3));
        p.drawLine(c - QPointF(0, 2.6), c + QPointF(0, 2.6));
        p.drawLine(c - QPointF(2.6, 0), c + QPointF(2.6, 0));
    }
}

// drawBlock paints the nave as an ordinary single row first; the tower and the cross have to
// follow, since they lie on top of its roof.
void drawCathedral(QPainter& p, const QPainterPath& outline, Rng& rng) {
    const QPolygonF outer = outline.toFillPolygon();
    Block nave{QPolygonF(outer.begin(), outer.begin() + 4), false, Roof.darker(140)};
    drawBlock(p, nave, rng);
    // The church roof is cross-hatched, darker than any house.
    QPainterPath roof;
    roof.addPolygon(nave.shape);
    roof.closeSubpath();
    p.save();
    p.setClipPath(roof, Qt::IntersectClip);
    // A third set of lines at 40 degrees, over those that drawBlock has already laid at right
    // angles.
    hatch(p, roof.boundingRect(), 40.0, 1.6, pen(withAlpha(Ink, 0.6), 0.3));
    p.restore();

    // West tower with a pyramid roof, and its shadow falling on the square.
    const QPointF west = (nave.shape[0] + nave.shape[3]) / 2 + QPointF(1.0, 0);
    const QPolygonF tower = rotatedRect(west, 6.6, 6.6, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Sepia, 0.45));
    // Shadow, wall and roof are the same square at different offsets, painted in that order. The
    // wall lies 2 units lower, and its uncovered strip reads as the tower's height.
    p.drawPolygon(tower.translated(2.2, 2.6));
    p.setPen(pen(Ink, 0.4));
    p.setBrush(Wall);
    p.drawPolygon(tower.translated(0, 2.0));
    p.setBrush(Roof.darker(150));
    p.drawPolygon(tower);
    // Pale diagonals from corner to corner make the square look like a pyramid.
    p.setPen(pen(Paper, 0.3));
    p.drawLine(tower[0], tower[2]);
    p.drawLine(tower[1], tower[3]);
    p.setPen(pen(Ink, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(tower);
    // A cross on the east end.
    const QPointF east = (nave.shape[1] + nave.shape[2]) / 2 - QPointF(2.5, 0);
    p.setPen(pen(Ink, 0.45));
    p.drawLine(east - QPointF(0, 2.0), east + QPointF(0, 2.0));
    // Both ends have y = -0.6 relative to the middle, since the first offset is subtracted and the
    // second added, so the arm is level and sits above the centre.
    p.drawLine(east - QPointF(1.2, 0.6), east + QPointF(1.2, -0.6));
}

// ---------------------------------------------------------------------------
// Lettering.  A little engraver's alphabet of strokes, 4 units wide and 6 high
// (only the letters the map needs).

std::vector<QPolygonF> glyph(char ch) {
    auto poly = [](std::initializer_list<QPointF> pts) { return QPolygonF(pts); };
    // Angles are in degrees and, because y points down, 0 is right, 90 is the bottom and -90 the
    // top. Going from a larger to a smaller angle runs anticlockwise on screen.
    auto arc = [](QPointF c, double rx, double ry, double from, double to) {
        QPolygonF out;
        const int steps = 20;
        for (int i = 0; i <= steps; ++i) {
            const double a = (from + (to - from) * i / steps) * Pi / 180.0;
            out << c + QPointF(std::cos(a) * rx, std::sin(a) * ry);
        }
        return out;
    };
    switch (ch) {
    case 'K':
        return {poly({{0, 0}, {0, 6}}), poly({{3.8, 0}, {0, 3.6}}), poly({{1.4, 2.3}, {4, 6}})};
    case 'O':
        return {arc({2, 3}, 2, 3, 0, 360)};
    case 'N':
        return {poly({{0, 6}, {0, 0}, {4, 6}, {4, 0}})};
    case 'I':
        return {poly({{0.6, 0}, {0.6, 6}})};
    case 'G': {
        // Starts at the upper right, runs over the top, left and bottom to (4, 3), from where the
        // bar turns inwards.
        QPolygonF g = arc({2, 3}, 2, 3, -45, -360);
        g << QPointF(4, 3.3) << QPointF(2.3, 3.3);
        return {g};
    }
    case 'S': {
        // The upper arc ends at (2, 3), exactly where the lower one starts, so the letter is one
        // unbroken stroke.
        QPolygonF s = arc({2, 1.5}, 1.8, 1.5, -20, -270);
        const QPolygonF lower = arc({2, 4.5}, 2, 1.5, -90, 160);
        for (const QPointF& q : lower)
            s << q;
        return {s};
    }
    case 'B': {
        // One stroke: stem top, upper bowl, back to the stem at mid height, lower bowl, and up the
        // stem again.
        QPolygonF b = poly({{0, 3}, {0, 0}, {2.2, 0}});
        for (const QPointF& q : arc({2.2, 1.5}, 1.5, 1.5, -90, 90))
            b << q;
        b << QPointF(0, 3) << QPointF(2.4, 3);
        for (const QPointF& q : arc({2.4, 4.5}, 1.6, 1.5, -90, 90))
            b << q;
        b << QPointF(0, 6) << QPointF(0, 3);
        return {b};
    }
    case 'E':
        return {poly({{3.8, 0}, {0, 0}, {0, 6}, {3.8, 6}}), poly({{0, 3}, {3.0, 3}})};
    case 'R': {
        QPolygonF r = poly({{0, 6}, {0, 0}, {2.2, 0}});
        for (const QPointF& q : arc({2.2, 1.5}, 1.6, 1.5, -90, 90))
            r << q;
        r << QPointF(0, 3);
        return {r, poly({{1.9, 3}, {4, 6}})};
    }
    default:
        return {};
    }
}

// The letter's width plus a gap of 1.6; a full letter needs 4 + 1.6 = 5.6.
double glyphAdvance(char ch) {
    return ch == 'I' ? 2.6 : 5.6;
}

double textWidth(const char* text, double size) {
    double w = 0;
    for (const char* c = text; *c; ++c)
        w += glyphAdvance(*c);
    return (w - 1.6) * size / 6.0;
}

// `size` is the letter height in map units. The stroke width is not scaled with it, so each caller
// picks one to suit.
void drawText(QPainter& p, const char* text, QPointF topLeft, double size, double stroke) {
    const double k = size / 6.0;
    p.setPen(pen(Ink, stroke));
    p.setBrush(Qt::NoBrush);
    double x = 0;
    for (const char* c = text; *c; ++c) {
        for (const QPolygonF& line : glyph(*c)) {
            QPolygonF placed;
            for (const QPointF& q : line)
                placed << topLeft + QPointF((x + q.x()) * k, q.y() * k);
            p.drawPolyline(placed);
        }
        x += glyphAdvance(*c);
    }
}

void drawCartouche(QPainter& p, const QRectF& r) {
    // A ribbon with rolled ends.
    p.setPen(pen(Ink, 0.45));
    // The tails go down before the panel, which then covers their inner edges. They stick out 7
    // units at each side; the margins of 9 used elsewhere round the cartouche leave room for that.
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? r.left() : r.right();
        const double dir = side == 0 ? -1.0 : 1.0;
        QPolygonF tail;
        tail << QPointF(x, r.top() + 4) << QPointF(x + dir * 7, r.top() + 4)
             << QPointF(x + dir * 4, r.center().y() + 2) << QPointF(x + dir * 7, r.bottom() + 2)
             << QPointF(x, r.bottom() + 2);
        p.setBrush(SepiaLight);
        p.drawPolygon(tail);
    }
    p.setBrush(Paper.lighter(103));
    p.drawRect(r);
    p.setPen(pen(Ink, 0.25));
    p.drawRect(r.adjusted(1.2, 1.2, -1.2, -1.2));
    const char* title = "KONIGSBERG";
    const double size = 9.0;
    const double w = textWidth(title, size);
    drawText(p, title, QPointF(r.center().x() - w / 2, r.center().y() - size / 2), size, 0.95);
}

// Fits in the circle that makeLayout reserves, apart from the letter, whose top lies 17.2 units
// above the centre.
void drawCompass(QPainter& p, QPointF c) {
    const double r = 11.0;
    p.setPen(pen(Ink, 0.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.62, r * 0.62);
    p.drawEllipse(c, r * 0.55, r * 0.55);
    // Eight points, long on the cardinal directions; each point is half dark.
    for (int i = 7; i >= 0; --i) {
        const double a = (i * 45.0 - 90.0) * Pi / 180.0;
        const double len = (i % 2 == 0) ? r : r * 0.62;
        const double half = (i % 2 == 0) ? 2.0 : 1.5;
        // Each point is two triangles sharing the edge from the centre to the tip, with their
        // outer corners `half` to either side: one light and one dark.
        const QPointF tip = c + QPointF(std::cos(a), std::sin(a)) * len;
        const QPointF side(-std::sin(a) * half, std::cos(a) * half);
        const QPointF mid = c + QPointF(std::cos(a), std::sin(a)) * half;
        p.setPen(pen(Ink, 0.3));
        p.setBrush(Paper.lighter(104));
        p.drawPolygon(QPolygonF() << c << mid + side << tip);
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF() << c << mid - side << tip);
    }
    // At size 4.8 the letter is 3.2 wide, so starting 1.6 to the left centres it over the north
    // point.
    drawText(p, "N", c + QPointF(-1.6, -r - 6.2), 4.8, 0.55);
}

// A small sailing barge: hull seen from above, the sail standing up from it.
void drawBoat(QPainter& p, QPointF at, double length, bool facingLeft) {
    p.save();
    p.translate(at);
    if (facingLeft)
        p.scale(-1, 1);
    QPainterPath hull;
    hull.moveTo(-length / 2, -0.3);
    hull.lineTo(length * 0.3, -length * 0.13);
    hull.quadTo(length * 0.52, -length * 0.05, length * 0.5, 0);
    hull.quadTo(length * 0.52, length * 0.05, length * 0.3, length * 0.13);
    hull.lineTo(-length / 2, 0.3 + length * 0.06);
    hull.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(WaterInk, 0.4));
    // The offset copy goes first, so that it shows as a shadow beside the hull.
    p.drawPath(hull.translated(0.7, 0.9));
    p.setPen(pen(Ink, 0.35));
    p.setBrush(Timber.darker(115));
    p.drawPath(hull);

    const double mast = length * 0.55;
    QPolygonF sail;
    sail << QPointF(-0.1, -mast) << QPointF(length * 0.32, -mast * 0.85)
         << QPointF(length * 0.38, -mast * 0.18) << QPointF(-0.1, -mast * 0.2);
    p.setBrush(Paper.lighter(106));
    p.drawPolygon(sail);
    p.save();
    QPainterPath sailPath;
    sailPath.addPolygon(sail);
    // Intersecting keeps an outer clip in force, and the inner save and restore remove the sail's
    // own clip before the mast is drawn.
    p.setClipPath(sailPath, Qt::IntersectClip);
    hatch(p, sailPath.boundingRect(), 90.0, 1.3, pen(withAlpha(Ink, 0.5), 0.25));
    p.restore();
    p.setPen(pen(Ink, 0.45));
    p.drawLine(QPointF(-0.2, 0.2), QPointF(-0.2, -mast - 1.0));
    p.restore();
}

// ---------------------------------------------------------------------------
// Outside the wall: ploughed strips and meadows with hedges between them.

void drawCountryside(QPainter& p, const Geography& g, const Layout& layout, Rng& rng, QRectF area) {
    QPainterPath open = g.land.subtracted(g.townLimit);
    QPainterPath cart;
    cart.addRect(layout.cartouche.adjusted(-9, -2, 9, 4));
    open = open.subtracted(cart);
    p.save();
    p.setClipPath(open);
    // Fields in strips, each ploughed in its own direction.
    for (double y = -8; y < area.bottom(); y += 13) {
        // Staggers the rows: y = -8 starts at -15.6 and y = 5 at -6.5, so field edges do not line
        // up from row to row. Starting left of the picture leaves no empty strip at the edge.
        for (double x = -10 + std::fmod(y * 0.7, 9.0); x < area.right();) {
            const double w = rng.uniform(12, 22);
            const QPolygonF field = rotatedRect({x + w / 2, y + 6}, w, 12, rng.uniform(-6, 6));
            QPainterPath fp;
            fp.addPolygon(field);
            fp.closeSubpath();
            p.save();
            // Adds the field's outline to the clip of the open country, so ploughing stays in
            // both.
            p.setClipPath(fp, Qt::IntersectClip);
            const double tone = rng.uniform();
            if (tone < 0.2) {
                p.fillPath(fp, QColor(196, 194, 142)); // meadow
                hatch(p, fp.boundingRect(), rng.uniform(-10, 10), 2.0,
                      pen(withAlpha(FoliageDark, 0.5), 0.3), 0.3, 7);
            } else {
                // Larger tones give darker earth: 0.5 makes the factor 106. Below 0.6 the furrows
                // run nearly level, above it nearly upright.
                p.fillPath(fp, Paper.darker(102 + int(tone * 8)));
                hatch(p, fp.boundingRect(), tone < 0.6 ? 10.0 : 95.0, 2.0,
                      pen(withAlpha(Sepia, 0.75), 0.34), 0.25, 3);
            }
            p.restore();
            // Hedges along the field edges.
            p.setPen(QPen(withAlpha(Ink, 0.6), 0.3, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawPath(fp);
            x += w + rng.uniform(0, 2);
        }
    }
    p.restore();
}

} // namespace

// Width and height are picture pixels, equal to map units. They set the canvas, border, trees and
// ageing, while the town itself stays at its fixed coordinates.
TownMap renderTownMap(int width, int height) {
    const Geography g = makeGeography(width, height);
    const std::vector<Bridge> bridges = makeBridges(g);
    const Layout layout = makeLayout(g, bridges);
    const QRectF area(0, 0, width, height);

    QImage canvas(width * Oversample, height * Oversample, QImage::Format_RGB32);
    canvas.fill(Paper);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates and pen widths are in map units.
    p.scale(Oversample, Oversample);

    // Shared by countryside, houses, castle and cathedral, in that order; swapping these calls
    // changes the details of each.
    Rng rng(0x53696562656eull);

    drawCountryside(p, g, layout, rng, area);

    // Streets: the bare paper, a shade lighter along the main ways.
    p.setPen(Qt::NoPen);
    p.setBrush(Paper.lighter(102));
    for (const QPainterPath& r : layout.streets)
        p.drawPath(r.intersected(g.land));

    // The town wall with its towers.
    {
        p.save();
        QPainterPath onLand = g.land;
        QPainterPath cart;
        cart.addRect(layout.cartouche.adjusted(-9, -2, 9, 4));
        // Interrupts the wall at the river and behind the cartouche with its ribbon ends.
        p.setClipPath(onLand.subtracted(cart));
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(Ink, 1.3));
        p.drawPath(g.townLimit);
        // A narrower pale stroke over the dark one leaves two ink lines of (1.3 - 0.55) / 2 =
        // 0.375 units, the faces of the wall.
        p.setPen(pen(SepiaLight, 0.55));
        p.drawPath(g.townLimit);
        // Sixty even positions along the outline. Should rounding let one more through near 1.0,
        // it falls on the first tower again, as the outline is closed.
        for (double t = 0.0; t < 1.0; t += 1.0 / 60.0) {
            const QPointF c = g.townLimit.pointAtPercent(t);
            if (!g.dry(c, 2.0))
                continue;
            p.setPen(pen(Ink, 0.35));
            p.setBrush(Roof.darker(110));
            p.drawEllipse(c, 1.8, 1.8);
        }
        p.restore();
    }

    for (const Block& b : layout.blocks)
        drawBlock(p, b, rng);
    drawCastle(p, layout.castle, rng);
    drawCathedral(p, layout.cathedral, rng);

    // Trees: a few in the streets and squares and round the cathedral, more
    // in the orchards and hedgerows outside the wall.
    {
        // A separate stream, so changes to the houses' random details leave the tree candidates
        // alone.
        Rng treeRng(0x7472656573ull);
        std::vector<std::pair<QPointF, double>> trees;
        // Places trees by trial: most conditions below drop a candidate, so 2400 is an upper limit
        // and not the number of trees.
        for (int i = 0; i < 2400; ++i) {
            const QPointF at(treeRng.uniform(0, width), treeRng.uniform(0, height));
            const double r = treeRng.uniform(1.3, 2.3);
            if (!g.dry(at, r + 1.5))
                continue;
            const bool inTown = g.townLimit.contains(at);
            // The second draw happens just for candidates in town; the ones outside are thinned
            // further down, after the other tests.
            if (inTown && treeRng.uniform() > 0.25)
                continue;
            if (layout.cartouche.adjusted(-9, -3, 9, 5).contains(at))
                continue;
            if (std::hypot(at.x() - layout.compass.x(), at.y() - layout.compass.y()) < 17)
                continue;
            bool clear = true;
            QPainterPath disc;
            disc.addEllipse(at, r, r);
            for (const Block& b : layout.blocks) {
                // Compares bounding boxes, which is cruder than the outlines but cheap. The 2
                // units below leave room for the facade, which hangs 1.3 under the block.
                if (b.shape.boundingRect()
                        .adjusted(-0.5, -0.5, 0.5, 2.0)
                        .intersects(disc.boundingRect())) {
                    clear = false;
                    break;
                }
            }
            if (clear && (layout.castle.intersects(disc) || layout.cathedral.intersects(disc)))
                clear = false;
            // Crowns may overlap by a tenth: two trees of radius 2 need centres at least 3.6
            // apart.
            for (const auto& [q, qr] : trees)
                if (std::hypot(q.x() - at.x(), q.y() - at.y()) < (r + qr) * 0.9)
                    clear = false;
            if (!clear)
                continue;
            // Streets stay open.
            bool onStreet = false;
            // Tests the centre alone, so a crown may lean over the edge of a street.
            for (const QPainterPath& street : layout.streets)
                if (street.contains(at))
                    onStreet = true;
            if (onStreet)
                continue;
            // Thin the open country out so the fields still show.
            if (!inTown && treeRng.uniform() > 0.55)
                continue;
            trees.push_back({at, r});
        }
        // North to south, so that nearer crowns cover those behind them. It must wait until
        // placing is done, as the order found there is random.
        std::sort(trees.begin(), trees.end(),
                  [](const auto& a, const auto& b) { return a.first.y() < b.first.y(); });
        for (const auto& [at, r] : trees)
            drawTree(p, at, r, treeRng);
    }

    // The river: a blue wash, engraved ripples, contour lines along the banks.
    p.setPen(Qt::NoPen);
    // Opaque, and painted after houses and trees, so shadows and towers that spill over the bank
    // vanish under it.
    p.setBrush(Water);
    p.drawPath(g.water);
    p.save();
    p.setClipPath(g.water);
    hatch(p, area, 0.0, 1.25, pen(withAlpha(WaterInk, 0.55), 0.26), 0.35, 11);
    for (int k = 3; k >= 1; --k) {
        const double dist = k * 1.3;
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(withAlpha(WaterInk, 0.35 + 0.12 * (3 - k)), 2 * dist + 0.3));
        p.drawPath(g.water);
        p.setPen(pen(Water, 2 * dist - 0.3));
        p.drawPath(g.water);
    }
    p.restore();
    // The banks: a tinted strip along the shore, then the shore line itself.
    p.save();
    // With the clip on the land, just the outer half of each stroke shows, so the tint is 1.3
    // units wide.
    p.setClipPath(g.land);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(withAlpha(Sepia, 0.45), 2.6));
    p.drawPath(g.water);
    p.setPen(pen(withAlpha(Ink, 0.7), 1.1));
    p.drawPath(g.water);
    p.restore();
    p.setPen(pen(Ink, 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(g.water);

    // The boats follow the river wash, which would hide them, and precede the bridges, which may
    // cover them.
    drawBoat(p, {26, 128}, 12, true);
    drawBoat(p, {62, 139}, 10, false);
    drawBoat(p, {278, 188}, 8, true);

    // Bridges: piers and shadow on the water, timber deck, planking.
    for (const Bridge& b : bridges) {
        QPainterPath line(b.a);
        line.lineTo(b.b);
        QPointF d = b.b - b.a;
        const double len = std::hypot(d.x(), d.y());
        d /= len;
        const QPointF n(-d.y(), d.x());
        // One span per 6 units, but at least two, so there is a pier in any case. A length of 23
        // gives 4 spans and 3 piers.
        const int spans = std::max(2, int(std::lround(len / 6.0)));
        for (int i = 1; i < spans; ++i) {
            const QPointF pier = b.a + d * (len * i / spans);
            p.setPen(pen(Ink, 0.35));
            p.setBrush(SepiaLight);
            // A long hexagon with points at 3.3 units to either side; the deck reaches 1.8, so the
            // pointed ends stay visible beside it.
            p.drawPolygon(QPolygonF() << pier - n * 2.6 - d * 0.7 << pier - n * 3.3
                                      << pier - n * 2.6 + d * 0.7 << pier + n * 2.6 + d * 0.7
                                      << pier + n * 3.3 << pier + n * 2.6 - d * 0.7);
        }
        p.setBrush(Qt::NoBrush);
        // Flat caps end the deck exactly at a and b; the round ones from pen() would add 1.8 units
        // at each end.
        p.setPen(QPen(withAlpha(WaterInk, 0.5), 3.6, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(line.translated(0.9, 1.0));
        p.setPen(QPen(Ink, 3.6, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(line);
        // Narrower than the ink below it, leaving an edge of 0.5 on both sides.
        p.setPen(QPen(Timber, 2.6, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(line);
        p.setPen(pen(withAlpha(Ink, 0.55), 0.22));
        for (double s = 0.8; s < len; s += 0.9)
            p.drawLine(b.a + d * s - n * 1.2, b.a + d * s + n * 1.2);
    }

    drawCartouche(p, layout.cartouche);
    drawCompass(p, layout.compass);

    // Border: a heavy rule and a fine one inside it.
    {
        QPainterPath outside;
        // Subtracting the inner rectangle leaves a frame 4 units wide, whose paper fill hides
        // whatever the map drew up to the edge.
        outside.addRect(area.adjusted(-5, -5, 5, 5));
        QPainterPath inside;
        inside.addRect(area.adjusted(4, 4, -4, -4));
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawPath(outside.subtracted(inside));
        // Alternating ink and paper bars between the rules, as on a scale.
        const QRectF outer = area.adjusted(1.6, 1.6, -1.6, -1.6);
        const QRectF inner = area.adjusted(4, 4, -4, -4);
        p.setBrush(Ink);
        const double bar = 10.0;
        // Bars of 10 repeat every 20 units, and the opposite side is shifted by 10, so an ink bar
        // faces a paper one.
        for (double x = outer.left(); x < outer.right(); x += 2 * bar) {
            p.drawRect(QRectF(x, outer.top(), bar, 1.2));
            p.drawRect(QRectF(x + bar, outer.bottom() - 1.2, bar, 1.2));
        }
        for (double y = outer.top(); y < outer.bottom(); y += 2 * bar) {
            p.drawRect(QRectF(outer.left(), y + bar, 1.2, bar));
            p.drawRect(QRectF(outer.right() - 1.2, y, 1.2, bar));
        }
        p.setBrush(Qt::NoBrush);
        // Square caps and mitred joins keep the corners sharp, unlike pen().
        p.setPen(QPen(Ink, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(outer);
        p.drawRect(outer.adjusted(1.2, 1.2, -1.2, -1.2));
        p.setPen(QPen(Ink, 0.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(inner);
    }
    // The painter has to let go of the canvas before its pixels are changed directly below.
    p.end();

    // Age the paper: faint stains, small rust spots, grain and a yellowed rim.
    // Worked out once per picture pixel and laid over all its canvas samples.
    {
        std::vector<QPointF> spots;
        Rng spotRng(0x666f78ull);
        for (int i = 0; i < 14; ++i)
            spots.emplace_back(spotRng.uniform(0, width), spotRng.uniform(0, height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double stain = std::max(0.0, fractalNoise(x * 0.02, y * 0.02, 4, 97) - 0.5);
                const double grain = latticeValue(x, y, 5) - 0.5;
                // Reaches 1 at 26 pixels from the side, so `rim` is 1 on the outermost pixels and
                // 0 from there inwards. Squaring it below concentrates the yellowing near the
                // edge.
                const double ex = std::min(x, width - 1 - x) / 26.0;
                const double ey = std::min(y, height - 1 - y) / 26.0;
                const double rim = 1.0 - std::min(1.0, std::min(ex, ey));
                double foxing = 0.0;
                for (const QPointF& spot : spots) {
                    const double d2 =
                        (x - spot.x()) * (x - spot.x()) + (y - spot.y()) * (y - spot.y());
                    // Fades quickly: 3 pixels from a spot's centre its share is exp(-3), about
                    // 0.05.
                    foxing += std::exp(-d2 / 3.0);
                }
                const double shade =
                    1.0 - 0.22 * stain - 0.1 * rim * rim + 0.03 * grain - 0.06 * foxing;
                // Taken fully from blue, by 0.4 from green and not from red, which shifts the
                // colour towards brown. On an outermost pixel without stain, grain or spots, shade
                // is 0.9 and brown 14, and the paper colour (234, 222, 186) becomes (211, 194,
                // 153).
                const double brown = 14.0 * rim * rim + 10.0 * stain + 12.0 * foxing;
                for (int sy = 0; sy < Oversample; ++sy) {
                    auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y * Oversample + sy));
                    for (int sx = 0; sx < Oversample; ++sx) {
                        QRgb& c = line[x * Oversample + sx];
                        c = qRgb(
                            std::clamp(int(std::lround(qRed(c) * shade)), 0, 255),
                            std::clamp(int(std::lround(qGreen(c) * shade - brown * 0.4)), 0, 255),
                            std::clamp(int(std::lround(qBlue(c) * shade - brown)), 0, 255));
                    }
                }
            }
        }
    }

    // The markers go on last, in colours the palette keeps exactly.
    p.begin(&canvas);
    // Beginning again resets the painter, so the hint and the scale have to be set a second time.
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(Oversample, Oversample);
    // Each bridge ringed in green.
    QList<QRgb> kept{MarkerGreen, MarkerGreenDark};
    for (const Bridge& b : bridges) {
        const QPointF mid = (b.a + b.b) / 2;
        const QPointF d = b.b - b.a;
        const double len = std::hypot(d.x(), d.y());
        p.save();
        p.translate(mid);
        p.rotate(std::atan2(d.y(), d.x()) * 180.0 / Pi);
        // In the turned frame the bridge lies along x; the ring reaches 2.2 units past each end
        // and 5 to either side.
        const QRectF oval(-len / 2 - 2.2, -5.0, len + 4.4, 10.0);
        p.setBrush(Qt::NoBrush);
        // The wider dark ring goes first and shows as a rim of 0.5 on both sides of the bright
        // one.
        p.setPen(pen(QColor(MarkerGreenDark), 2.8));
        p.drawEllipse(oval);
        p.setPen(pen(QColor(MarkerGreen), 1.8));
        p.drawEllipse(oval);
        p.restore();
    }

    p.end();

    // Average the canvas down to the picture.
    QImage image(width, height, QImage::Format_RGB32);
    // 2835 dots per metre are 72 per inch, as 2835 * 0.0254 = 72.01.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < Oversample; ++sy) {
                const auto* in =
                    reinterpret_cast<const QRgb*>(canvas.constScanLine(y * Oversample + sy));
                for (int sx = 0; sx < Oversample; ++sx) {
                    const QRgb c = in[x * Oversample + sx];
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                }
            }
            constexpr int n = Oversample * Oversample;
            // Adding half of n rounds to the nearest value instead of down. Sixteen equal samples
            // come back unchanged, (16 * 168 + 8) / 16 = 168, so the inside of a marker stroke
            // keeps its exact colour.
            out[x] = qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
        }
    }
    return {image, kept};
}

} // namespace picturegen
