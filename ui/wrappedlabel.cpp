#include "wrappedlabel.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTextLine>

namespace ui {

WrappedLabel::WrappedLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void WrappedLabel::Prepare(const QString& text) {
    QImage scratch(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    Draw(painter, LayOut(text));
}

// Lines are broken and placed as QPainter::drawText() places them: each on a whole pixel, with
// the font's leading between them, and none laid out past the bottom of the box.
const QTextLayout& WrappedLabel::LayOut(const QString& text) {
    std::unique_ptr<QTextLayout>& layout = layouts_[text];
    if (layout)
        return *layout;
    layout = std::make_unique<QTextLayout>(text, font(), this);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const QRectF box = contentsRect();
    const qreal leading = QFontMetricsF(font(), this).leading();
    qreal height = -leading;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(box.width());
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        if (height >= box.height())
            break;
    }
    layout->endLayout();
    return *layout;
}

void WrappedLabel::Draw(QPainter& painter, const QTextLayout& layout) const {
    const QRectF box = contentsRect();
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    const bool centred = alignment() & Qt::AlignHCenter;
    const QRectF used = layout.boundingRect();
    if (used.height() > box.height() || used.width() > box.width())
        painter.setClipRect(box, Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal indent = centred ? (box.width() - line.horizontalAdvance()) / 2 : 0;
        line.draw(&painter, box.topLeft() + QPointF(indent, 0));
    }
}

void WrappedLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty())
        return;
    QPainter painter(this);
    Draw(painter, LayOut(text()));
}

} // namespace ui
