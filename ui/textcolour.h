// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QObject>

class QWidget;

namespace ui {

// How far apart two colours are to the eye, as the Web Content Accessibility Guidelines measure
// it: the ratio of their relative luminances (each plus 0.05), from 1 (alike) to 21 (black and
// white).
double contrastRatio(QColor a, QColor b);

// The colour in which a text designed in `design` is drawn on the window face `face`.
//
// The design's colours are dark, chosen for a light face, and on a light face (one where black
// reads better than white) the design colour is returned as it is. On a dark face they could not
// be read, so the text keeps its hue and saturation and takes the least lightness at which it
// stands out from the face by 4.5 : 1 times one plus its design lightness (0 to 1): a lighter
// design colour thus stays the lighter one, and the margin above 4.5 : 1 keeps small type
// readable, whose thin strokes never show their full colour on the screen. Where even white does
// not stand out that far, the text is white.
QColor textColourOn(QColor design, QColor face);

// Keeps the texts of a window readable on its face: each control's text is drawn in the colour
// textColourOn() gives its design colour on the window's face, worked out again whenever the
// window's palette changes, as when the desktop's theme turns from light to dark or back while a
// game runs. The controls show the window's face behind their texts.
class TextTints final : public QObject {
    Q_OBJECT
public:
    explicit TextTints(QWidget* window);

    // The control's text from now on, in its design colour as the face allows.
    void add(QWidget* control, QColor design);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWidget* control, QColor design) const;

    QWidget* window_;
    std::vector<std::pair<QWidget*, QColor>> controls_; // with their design colours
};

} // namespace ui
