#pragma once

#include "lookcache.h"

#include <QPushButton>

class QStyleOptionButton;

namespace ui {

// A push button that the style draws once per look (plain, hovered, pressed, focused) and that
// copies each look from a picture after that. A click repaints the button twice, on the press and
// on the release, and each repaint is then a copy.
class Button final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // Has the style draw the looks a click by mouse passes through, so that even the first click
    // only copies them.
    void PrepareLooks();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const QPixmap& Look(QColor background, const QStyleOptionButton& option);

    LookCache looks_;
};

} // namespace ui
