// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QObject>

class QKeyEvent;
class QWidget;

namespace ui {

// The game's keyboard, decided here for the whole program.
//
// - A key held down acts once. What the toolkit marks as a key's auto-repeat reaches nothing of
//   the program: no control, no shortcut, no dialog (the final message box too). On X11 the
//   toolkit does not mark every repeat; platform/x11autorepeat.h drops those before it sees them.
// - While a question is on display, 1 to 4, on the main keyboard or the keypad, pick an option.
// - Enter (Return, or the keypad's Enter) answers as the answer button does, as the key comes up:
//   what follows, the next question or the final message, then comes while no key is down, and a
//   screen reader, which stops what it is saying at every key press, speaks it whole. It answers
//   only for a press the window saw while the question on display was up: not for a key that went
//   down in another window or for the question before. The window takes Enter before the control
//   with the focus sees it: under GNOME's and GTK's platform themes Enter presses a focused button,
//   as in GTK programs, which would press the option with the focus or the start button.
//
// Neither push button is the window's default or cancel button: before the start Enter does
// nothing. The options form one tab stop and the arrow keys move within them, as the toolkit has
// it for a group of options.
class GameKeys final : public QObject {
    Q_OBJECT
public:
    // The keys of `window` and its controls; questionOnDisplay() tells whether a question waits
    // for its answer.
    GameKeys(QWidget* window, std::function<bool()> questionOnDisplay);

    // A new question has come up: an Enter that went down before it answers nothing of it.
    void questionCameUp() { enterDown_ = 0; }

signals:
    void optionPicked(int index); // 0 to 3
    void answered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeEnter(const QKeyEvent& event);

    QWidget* window_;
    std::function<bool()> questionOnDisplay_;
    // The Enter key that went down while the question on display was up, until it comes up and
    // answers; 0 while there is none.
    int enterDown_ = 0;
};

} // namespace ui
