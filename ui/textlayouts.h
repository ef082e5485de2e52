#pragma once

#include <map>
#include <memory>
#include <tuple>

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPaintDevice;
class QPainter;

namespace ui {

// Plain texts laid out once and then drawn as often as needed, pixel for pixel as
// QPainter::drawText() draws them in a box: lines broken at word boundaries (with
// Qt::TextWordWrap) or kept whole, each on a whole pixel with the font's leading between them,
// aligned left or centred, at the top or centred vertically, and clipped to the box when they
// overflow it. Laying a text out (itemizing, shaping, breaking lines) costs more than drawing its
// glyphs, and the window shows the same few dozen texts again and again.
class TextLayouts {
public:
    // Whether Draw() draws this text with these flags in this direction; the rest (right-to-left
    // layouts, other alignments, tabs, mnemonics, several paragraphs) is left to drawText().
    static bool Handles(Qt::LayoutDirection direction, int flags, const QString& text);

    // Draws `text` in `box` with the painter's font and pen, as drawText(box, flags, text) would.
    void Draw(QPainter& painter, const QRectF& box, int flags, const QString& text);

    // Lays out and draws `text` once off screen, in `font` on `device`, so that drawing it later
    // needs no newly rendered glyphs, and with `keep`, not even its layout.
    void Prepare(const QFont& font, const QPaintDevice* device, const QRectF& box, int flags,
                 const QString& text, bool keep = true);

private:
    const QTextLayout& LayOut(const QFont& font, const QPaintDevice* device, qreal width, bool wrap,
                              const QString& text);
    static void DrawLayout(QPainter& painter, const QTextLayout& layout, const QRectF& box,
                           int flags);

    // Text, width of the lines (when wrapped), the device's vertical resolution; all in font_.
    using Key = std::tuple<QString, qreal, int>;
    static Key KeyOf(const QPaintDevice* device, qreal width, bool wrap, const QString& text);
    std::map<Key, std::unique_ptr<QTextLayout>> layouts_;
    QFont font_;
};

} // namespace ui
