/*
 * Keeps laid-out texts in a map and draws them from there. Callers ask Handles() first, since
 * Draw() and Prepare() don't check the flags or the text themselves. Both get their layout from
 * LayOut(), which builds it on first use, and pass it to DrawLayout(), which places it in the box.
 * All kept layouts share one font, so a call with another font empties the map.
 */
#include "textlayouts.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLine>

namespace ui {
namespace {

constexpr int kMnemonics = Qt::TextShowMnemonic | Qt::TextHideMnemonic;

} // namespace

bool TextLayouts::Handles(Qt::LayoutDirection direction, int flags, const QString& text) {
    constexpr int kHandled = Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter |
                             Qt::AlignAbsolute | Qt::TextWordWrap | kMnemonics;
    if (direction != Qt::LeftToRight || (flags & ~kHandled) != 0 ||
        (flags & Qt::AlignLeft && flags & Qt::AlignHCenter) ||
        (flags & Qt::AlignTop && flags & Qt::AlignVCenter))
        return false;
    // Without a mnemonic flag an ampersand is an ordinary character and can be drawn here.
    if (flags & kMnemonics && text.contains(u'&'))
        return false;
    return !text.contains(u'\t') && !text.contains(u'\n') && !text.contains(QChar::LineSeparator);
}

TextLayouts::Key TextLayouts::KeyOf(const QPaintDevice* device, qreal width, bool wrap,
                                    const QString& text) {
    // Unwrapped text breaks the same at any width, so -1 lets boxes of all widths share one
    // layout.
    return Key(text, wrap ? width : -1, device ? device->logicalDpiY() : 0);
}

// The reference holds until the font changes or Prepare() erases the entry; adding other texts
// doesn't move it.
const QTextLayout& TextLayouts::LayOut(const QFont& font, const QPaintDevice* device, qreal width,
                                       bool wrap, const QString& text) {
    // A control keeps its font; should it change, the layouts in the old one go.
    if (font != font_) {
        layouts_.clear();
        font_ = font;
    }
    // A new key gets an empty pointer here, which is filled below.
    std::unique_ptr<QTextLayout>& layout = layouts_[KeyOf(device, width, wrap, text)];
    if (layout)
        return *layout;
    layout = std::make_unique<QTextLayout>(text, font, const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    if (!wrap) {
        // Unwrapped text is one line however long; its trailing spaces count towards its width.
        option.setWrapMode(QTextOption::ManualWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    }
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font, device).leading();
    qreal height = -leading;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(wrap ? std::max<qreal>(0, width) : 0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
    }
    layout->endLayout();
    return *layout;
}

void TextLayouts::Draw(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    if (text.isEmpty())
        return;
    DrawLayout(
        painter,
        LayOut(painter.font(), painter.device(), box.width(), flags & Qt::TextWordWrap, text), box,
        flags);
}

void TextLayouts::Prepare(const QFont& font, const QPaintDevice* device, const QRectF& box,
                          int flags, const QString& text, bool keep) {
    if (text.isEmpty())
        return;
    // Drawn at the device's scale, so that the glyphs are rendered at the size they are shown.
    const qreal ratio = device ? device->devicePixelRatioF() : 1;
    QImage scratch((box.size() * ratio).toSize(), QImage::Format_Alpha8);
    scratch.setDevicePixelRatio(ratio);
    QPainter painter(&scratch);
    // The font as a painter on `device` holds it.
    const QFont onDevice(font, device);
    painter.setFont(onDevice);
    // The box moves to the origin but keeps its width, so a later Draw() in a box as wide finds
    // this layout, given the same font and resolution.
    DrawLayout(painter, LayOut(onDevice, device, box.width(), flags & Qt::TextWordWrap, text),
               QRectF(QPointF(), box.size()), flags);
    // The erased entry may be one that an earlier Draw() had made; the next Draw() then lays the
    // text out again.
    if (!keep)
        layouts_.erase(KeyOf(device, box.width(), flags & Qt::TextWordWrap, text));
}

// The layout holds positions from its own top left, so one layout serves boxes at any place and
// with either alignment.
void TextLayouts::DrawLayout(QPainter& painter, const QTextLayout& layout, const QRectF& box,
                             int flags) {
    // Lines are laid out down to the first that reaches the bottom of the box, as drawText() does.
    int lines = 0;
    qreal height = 0;
    qreal width = 0;
    // The line that reaches the bottom is still counted. In a box 30 high with lines ending at
    // 14.2, 30.2 and 46.2, two are drawn.
    while (lines < layout.lineCount()) {
        const QTextLine line = layout.lineAt(lines++);
        height = line.y() + line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= box.height())
            break;
    }
    // Negative when the text is taller than the box, so that it overflows equally at top and
    // bottom.
    const qreal top = flags & Qt::AlignVCenter ? (box.height() - height) / 2 : 0;
    const bool overflows = height > box.height() || width > box.width();
    if (overflows) {
        painter.save();
        // Intersecting keeps any clip the caller has set; the restore below brings it back
        // unchanged.
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each line is centred by itself: one 60 wide in a box of 100 starts at 20.
        const qreal indent =
            flags & Qt::AlignHCenter ? (box.width() - line.horizontalAdvance()) / 2 : 0;
        line.draw(&painter, box.topLeft() + QPointF(indent, top));
    }
    if (overflows)
        painter.restore();
}

} // namespace ui
