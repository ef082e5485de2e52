// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeyEvent>
#include <QObject>

namespace ui {

// Swallows auto-repeated keys on the objects it watches: a key held down acts once. It relies on
// the toolkit marking repeats, which it does reliably on Wayland; on X11 the repeats are dropped
// before the toolkit sees them (x11autorepeat.cpp).
class KeyRepeatFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return static_cast<QKeyEvent*>(event)->isAutoRepeat();
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace ui
