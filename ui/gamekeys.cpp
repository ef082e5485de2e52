// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gamekeys.h"

#include "quiz/questiontable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace ui {
namespace {

// Return, and Enter of either the main keyboard or the keypad, without other modifiers.
bool isEnter(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

GameKeys::GameKeys(QWidget* window, std::function<bool()> questionOnDisplay)
    : QObject(window)
    , window_(window)
    , questionOnDisplay_(std::move(questionOnDisplay)) {
    // Every key event of the program passes here first, whichever window and control it is for.
    qApp->installEventFilter(this);
    for (int i = 0; i < quiz::kOptionCount; ++i) {
        const auto digit = Qt::Key(Qt::Key_1 + i);
        auto* shortcut = new QShortcut(window);
        shortcut->setKeys({digit, Qt::KeypadModifier | digit});
        connect(shortcut, &QShortcut::activated, this, [this, i] {
            if (questionOnDisplay_())
                emit optionPicked(i);
        });
    }
}

bool GameKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (key.isAutoRepeat()) {
            // Taken here: the repeat overrides every shortcut, and no control sees it.
            key.accept();
            return true;
        }
        // Enter, on its way to the window or one of its controls (the toolkit hands a key to the
        // window's native counterpart first, which is no widget).
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::ShortcutOverride && isEnter(key) && widget &&
            widget->window() == window_) {
            takeEnter(key);
            return true;
        }
        break;
    }
    case QEvent::WindowDeactivate:
        // A key that comes up in another window answers nothing here.
        if (watched == window_)
            enterDown_ = 0;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void GameKeys::takeEnter(const QKeyEvent& event) {
    if (event.type() == QEvent::KeyPress) {
        if (questionOnDisplay_())
            enterDown_ = event.key();
        return;
    }
    if (event.key() != enterDown_)
        return;
    enterDown_ = 0;
    if (questionOnDisplay_())
        emit answered();
}

} // namespace ui
