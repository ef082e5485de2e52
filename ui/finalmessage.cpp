// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "finalmessage.h"

#include <QMessageBox>
#include <QPushButton>

namespace ui {

void showFinalMessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("rorezeviredavir"), QString(),
                    QMessageBox::Ok, parent);
    // The text is for reading only: not selectable, so that a screen reader takes it for the
    // message it is (Orca 51 leaves out of a dialog's message any text that can take the focus,
    // as a selectable label can). Made so before the text is set, which a selectable label
    // would report to assistive technology as an edit.
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    box.setTextFormat(Qt::PlainText); // keeps the three spaces before "Thanks"
    box.setText(text);
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // a plain OK, whatever the style's habit
    box.exec();
}

} // namespace ui
