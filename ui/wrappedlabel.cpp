/*
 * Paints word-wrapped plain text from layouts held in layouts_, which Prepare can fill before the
 * text is shown; text that TextLayouts::Handles declines is skipped there and painted by QLabel.
 */
#include "wrappedlabel.h"

#include <QPainter>

namespace ui {

WrappedLabel::WrappedLabel(QWidget* parent)
    : QLabel(parent) {
    // Without this, QLabel would guess the format and could read a text with tags as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void WrappedLabel::Prepare(const QString& text, bool keep) {
    if (TextLayouts::Handles(layoutDirection(), Flags(), text))
        layouts_.Prepare(font(), this, contentsRect(), Flags(), text, keep);
}

void WrappedLabel::paintEvent(QPaintEvent* event) {
    if (!TextLayouts::Handles(layoutDirection(), Flags(), text())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    layouts_.Draw(painter, contentsRect(), Flags(), text());
}

} // namespace ui
