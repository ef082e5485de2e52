// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace ui {

// What the window tells a screen reader of its own accord: the result of an answer, the score and
// the question that comes up, or an option picked without the focus moving.
//
// A screen reader speaks what takes the keyboard focus; it does not speak labels that change
// elsewhere in the window, and Orca 43 does not speak the name- and description-changed events
// of Qt 6.4 at all. It does speak a notification as soon as it is shown, wherever the focus is.
// The announcer is such a notification for assistive technology only: a child widget that is
// never shown on the screen, whose accessible name is the text and which is announced as shown
// each time it has something to say.
class Announcer final : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    void announce(const QString& text);

signals:
    void announced(const QString& text);
};

} // namespace ui
