// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "finalmessage.h"

#include "keyrepeat.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

void showFinalMessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("rorezeviredavir"), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);              // keeps the three spaces before "Thanks"
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // a plain OK, whatever the style's habit
    // An Enter held down from answering the last question must not dismiss the message before
    // the player has read it.
    KeyRepeatFilter filter;
    qApp->installEventFilter(&filter);
    box.exec();
}

} // namespace ui
