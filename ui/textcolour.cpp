// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textcolour.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace ui {
namespace {

// The least contrast for ordinary text in the Web Content Accessibility Guidelines (level AA).
constexpr double kLeastContrast = 4.5;

// Undoes the sRGB curve for a channel from 0 to 255: 0 gives 0, 255 gives 1, and 128 only about
// 0.216.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QColor colour) {
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

} // namespace

double contrastRatio(QColor a, QColor b) {
    const double first = luminance(a), second = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter; white on black
    // gives 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor textColourOn(QColor design, QColor face) {
    if (contrastRatio(face, Qt::black) >= contrastRatio(face, Qt::white))
        return design;
    const float hue = design.hslHueF();
    const float saturation = design.hslSaturationF();
    auto withLightness = [&](float lightness) {
        return QColor::fromHslF(hue, saturation, lightness).toRgb();
    };
    // A design lightness of 0.5 asks for 4.5 * 1.5 = 6.75.
    const double wanted = kLeastContrast * (1 + design.lightnessF());
    // Luminance grows with lightness: halving finds the least lightness with that contrast.
    float dim = 0, bright = 1;
    // `bright` only moves to a lightness that reached the contrast, so it stays at 1, which is
    // white, when none does. Twenty halvings narrow the range to about a millionth, finer than a
    // colour channel's steps.
    for (int step = 0; step < 20; ++step) {
        const float middle = (dim + bright) / 2;
        (contrastRatio(withLightness(middle), face) >= wanted ? bright : dim) = middle;
    }
    return withLightness(bright);
}

TextTints::TextTints(QWidget* window)
    : QObject(window)
    , window_(window) {
    window->installEventFilter(this);
}

// The pointer is kept and used at each later palette change, so the control must live as long as
// the window can send one.
void TextTints::add(QWidget* control, QColor design) {
    controls_.emplace_back(control, design);
    apply(control, design);
}

bool TextTints::eventFilter(QObject* watched, QEvent* event) {
    // Only the window's own event counts: apply() sets the palette of a control, whose event must
    // not start another round.
    if (watched == window_ && event->type() == QEvent::PaletteChange)
        for (const auto& [control, design] : controls_)
            apply(control, design);
    return QObject::eventFilter(watched, event);
}

void TextTints::apply(QWidget* control, QColor design) const {
    const QColor colour = textColourOn(design, window_->palette().color(QPalette::Window));
    // Starts from the control's own palette so that its other roles are kept.
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    control->setPalette(palette);
}

} // namespace ui
