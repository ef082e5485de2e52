#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QStyle;
class QWidget;

namespace ui {

// Pictures of the looks of one control, each drawn once by the style and copied after that.
//
// The style draws a button with gradients, anti-aliased outlines and laid-out text; copying a
// picture of the same look costs a small part of that. A look is drawn over the flat colour the
// window shows behind the control, so its picture holds exactly the pixels drawing it there would
// give. Where that cannot be promised, Background() says so and the control draws as usual.
class LookCache {
public:
    // The colour behind `control` when its looks may be copied, or nothing when they may not: the
    // style must draw a look from its state alone (it does not animate between looks), whole
    // pixels of a picture must fall on whole device pixels, and the control must stand on one
    // flat colour: its parent fills it with an opaque solid colour and paints nothing itself, and
    // no visible sibling beneath the control overlaps it.
    static std::optional<QColor> Background(const QWidget& control);

    // Whether `style` (or the style it stands in for) draws a look from its state alone.
    static bool DrawsFromState(const QStyle& style);

    explicit LookCache(std::size_t mostKept = 8)
        : mostKept_(mostKept) {}

    // A look of `control`: its `area` (in the control's coordinates) in the state `state`, in the
    // palette `palette` (its cache key), showing `content`, on `background`. `draw` paints the
    // look with a painter set up as the control's own, when no picture of it is kept yet.
    const QPixmap& Look(const QWidget& control, QColor background, QRect area, quint64 state,
                        qint64 palette, const QString& content,
                        const std::function<void(QPainter&)>& draw);

    // Forgets every picture: the control's font, palette, style or size changed.
    void Clear() { looks_.clear(); }

private:
    struct Kept {
        quint64 state;
        qint64 palette;
        QString content;
        QRect area;
        QRgb background;
        qreal ratio;
        QPixmap picture;
    };
    // A control shows a handful of looks; a few more than that are kept, the oldest dropped first.
    std::size_t mostKept_;
    std::vector<Kept> looks_;
};

} // namespace ui
