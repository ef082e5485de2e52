#pragma once

#include "lookcache.h"
#include "textlayouts.h"

#include <QProxyStyle>

namespace ui {

// The style of the quiz's options: the application's style draws them, except that each look of
// an option's round indicator is copied from a picture once drawn, and each caption's layout is
// kept. After an answer all four options are redrawn with new captions; the indicators' outlines
// and shading and the captions' shaping were most of that work. Only installed over a style
// whose looks LookCache may copy.
class OptionStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Whether an OptionStyle can stand in for `style`.
    static bool Suits(const QStyle& style);

    // Draws through a new instance of `style`.
    OptionStyle(const QStyle& style, QObject* parent);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // Lays out and draws once off screen a caption `option` will show.
    void Prepare(const QWidget& option, const QString& caption);

private:
    // Each option has its own place and palette; each shows a few looks.
    mutable LookCache indicators_{48};
    mutable TextLayouts captions_;
};

} // namespace ui
