// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRadioButton>

namespace ui {

// An option of the quiz. A player clicks anywhere in the option's box, also to the right of a
// short caption or between the lines of a long one, and that click selects it.
//
// It has no meta-object of its own (no Q_OBJECT): the toolkit knows it by its class name as a
// QRadioButton, and gives it the palette a desktop's theme has for options. Under a class name of
// its own the toolkit would pick, among the palettes for the kinds it is (an option, a button),
// whichever its hash table holds first, which changes from one run of the program to the next.
class OptionButton final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace ui
