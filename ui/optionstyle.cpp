#include "optionstyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace ui {
namespace {

// The flags the style gives a caption: on the left, centred vertically, mnemonics shown.
constexpr int kCaptionFlags =
    Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextShowMnemonic;

// Whether what the painter draws next lands unchanged on whole pixels of its device.
bool PlainCopy(const QPainter& painter) {
    return painter.worldTransform().type() <= QTransform::TxTranslate &&
           painter.worldTransform().dx() == std::round(painter.worldTransform().dx()) &&
           painter.worldTransform().dy() == std::round(painter.worldTransform().dy()) &&
           painter.opacity() == 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

bool OptionStyle::Suits(const QStyle& style) {
    return LookCache::DrawsFromState(style);
}

OptionStyle::OptionStyle(const QStyle& style, QObject* parent)
    : QProxyStyle(QStyleFactory::create(style.name())) {
    setParent(parent);
}

void OptionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    // A hovered option is first filled with a lighter colour: its indicator no longer stands on
    // the window's colour.
    if (element == PE_IndicatorRadioButton && widget && !(option->state & State_MouseOver) &&
        PlainCopy(*painter)) {
        if (const std::optional<QColor> background = LookCache::Background(*widget)) {
            const QPixmap& look =
                indicators_.Look(*widget, *background, option->rect, quint64(uint(option->state)),
                                 option->palette.cacheKey(), QString(), [&](QPainter& picture) {
                                     QProxyStyle::drawPrimitive(element, option, &picture, widget);
                                 });
            painter->drawPixmap(option->rect.topLeft(), look);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void OptionStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                               const QPalette& palette, bool enabled, const QString& text,
                               QPalette::ColorRole textRole) const {
    if (text.isEmpty() || !TextLayouts::Handles(painter->layoutDirection(), flags, text) ||
        !PlainCopy(*painter)) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // As the style draws an item's text: in the role's colour, at the pen's width.
    const QPen pen = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), pen.widthF()));
    captions_.Draw(*painter, rect, flags, text);
    painter->setPen(pen);
}

void OptionStyle::Prepare(const QWidget& option, const QString& caption) {
    if (TextLayouts::Handles(option.layoutDirection(), kCaptionFlags, caption))
        captions_.Prepare(option.font(), &option, option.rect(), kCaptionFlags, caption);
}

} // namespace ui
