#pragma once

#include <QRadioButton>

namespace ui {

// An option of the quiz. A player clicks anywhere in the option's box, also to the right of a
// short caption or between the lines of a long one, and that click selects it.
class OptionButton final : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

    // Has the style draw, once and off screen, the looks an answer shows the option in: checked
    // or not, focused or not, in an active window or not. A style that keeps pictures of looks
    // then only copies them.
    void PrepareLooks();

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace ui
