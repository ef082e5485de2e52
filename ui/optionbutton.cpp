/*
 * Draws the option's indicator off screen in 2 x 2 x 2 = 8 looks (window active, focus, checked)
 * and discards the image; what remains is whatever the style keeps as it draws, such as the
 * pictures in OptionStyle.
 */
#include "optionbutton.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>

namespace ui {

void OptionButton::PrepareLooks() {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear(); // the looks, not the caption
    const qreal ratio = devicePixelRatioF();
    QImage scratch(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    QPainter painter(&scratch);
    using S = QStyle::StateFlag;
    // Flags such as enabled stay as they are. Hover is cleared because OptionStyle copies no look
    // for a hovered option.
    const QStyle::State steady =
        option.state & ~(S::State_Active | S::State_HasFocus | S::State_On | S::State_Off |
                         S::State_MouseOver | S::State_Sunken);
    for (QStyle::State window : {QStyle::State(S::State_None), QStyle::State(S::State_Active)})
        for (QStyle::State focus : {QStyle::State(S::State_None), QStyle::State(S::State_HasFocus)})
            for (QStyle::State check : {S::State_Off, S::State_On}) {
                option.state = steady | window | focus | check;
                style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);
            }
}

} // namespace ui
