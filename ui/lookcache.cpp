/*
 * Hands out pictures of a control's looks, so that a look is drawn once and then copied. A caller
 * first asks Background(), which checks the style, the pixel ratio and what lies behind the
 * control, and passes the colour it gets on to Look(). Look() searches the kept pictures and,
 * failing a match, draws a new one and keeps it.
 */
#include "lookcache.h"

#include <cmath>

#include <QGraphicsEffect>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QWidget>

namespace ui {

bool LookCache::DrawsFromState(const QStyle& style) {
    const QStyle* base = &style;
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(base))
        base = proxy->baseStyle();
    // Fusion draws every look of a button from its state; it has no hover or press animations.
    return base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

std::optional<QColor> LookCache::Background(const QWidget& control) {
    if (!DrawsFromState(*control.style()))
        return std::nullopt;
    const qreal ratio = control.devicePixelRatioF();
    // At a ratio of 1.25 a box 10 wide would cover 12.5 device pixels, which no picture can match.
    if (ratio != std::round(ratio) || control.graphicsEffect() || control.autoFillBackground())
        return std::nullopt;
    const QWidget* parent = control.parentWidget();
    if (!parent || !(parent->isWindow() || parent->autoFillBackground()) ||
        parent->testAttribute(Qt::WA_NoSystemBackground) ||
        parent->testAttribute(Qt::WA_TranslucentBackground))
        return std::nullopt;
    const QBrush& brush = parent->palette().brush(parent->backgroundRole());
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque())
        return std::nullopt;
    // Children are listed from the bottom of the stack up, so siblings after the control lie above
    // it and don't matter.
    for (const QObject* child : parent->children()) {
        if (child == &control)
            break;
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling && !sibling->isHidden() && sibling->geometry().intersects(control.geometry()))
            return std::nullopt;
    }
    return brush.color();
}

// The reference holds only until the next call that adds a look, or Clear(), since both change the
// vector. The font is not compared, so a changed font needs Clear().
const QPixmap& LookCache::Look(const QWidget& control, QColor background, QRect area, quint64 state,
                               qint64 palette, const QString& content,
                               const std::function<void(QPainter&)>& draw) {
    const qreal ratio = control.devicePixelRatioF();
    for (const Kept& kept : looks_) {
        if (kept.state == state && kept.palette == palette && kept.area == area &&
            kept.ratio == ratio && kept.background == background.rgba() && kept.content == content)
            return kept.picture;
    }
    if (looks_.size() == mostKept_)
        looks_.erase(looks_.begin());
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(background);
    {
        // As a painter opened on the control starts: its font, its text colour, its direction.
        QPainter painter(&picture);
        painter.setFont(control.font());
        painter.setPen(control.palette().color(control.foregroundRole()));
        painter.setBrush(control.palette().brush(control.backgroundRole()));
        painter.setLayoutDirection(control.layoutDirection());
        // `draw` paints in the control's coordinates: with an area at (4, 6), that point must land
        // on the picture's corner.
        painter.translate(-area.topLeft());
        draw(painter);
    }
    looks_.push_back({state, palette, content, area, background.rgba(), ratio, std::move(picture)});
    return looks_.back().picture;
}

} // namespace ui
