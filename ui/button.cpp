#include "button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace ui {

void Button::PrepareLooks() {
    const std::optional<QColor> background = LookCache::Background(*this);
    if (!background)
        return;
    // A click passes from the plain look over the hovered one to the pressed one, in a window
    // that is active by then. A look guessed wrong here is only drawn when it is first shown.
    QStyleOptionButton option;
    initStyleOption(&option);
    using S = QStyle::StateFlag;
    const QStyle::State active =
        (option.state & ~(S::State_MouseOver | S::State_Sunken | S::State_Raised)) |
        S::State_Active;
    const QStyle::State raised = isFlat() ? S::State_None : S::State_Raised;
    for (QStyle::State look :
         {raised, raised | S::State_MouseOver, S::State_Sunken | S::State_MouseOver}) {
        option.state = active | look;
        Look(*background, option);
    }
}

void Button::paintEvent(QPaintEvent* event) {
    const std::optional<QColor> background = LookCache::Background(*this);
    if (!background) {
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.drawPixmap(QPoint(), Look(*background, option));
}

const QPixmap& Button::Look(QColor background, const QStyleOptionButton& option) {
    // Everything else the style reads (caption, font, palette, size) is the same for every look
    // until changeEvent() or resizeEvent() forgets them all.
    const quint64 state = quint64(uint(option.state)) | quint64(uint(option.features)) << 32;
    return looks_.Look(*this, background, rect(), state, option.palette.cacheKey(), option.text,
                       [&](QPainter& painter) {
                           style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
                       });
}

void Button::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::EnabledChange:
        looks_.Clear();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}

void Button::resizeEvent(QResizeEvent* event) {
    looks_.Clear();
    QPushButton::resizeEvent(event);
}

} // namespace ui
