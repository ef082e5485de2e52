// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "finalmessage.h"

#include "objectsmet.h"

#include <memory>

#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

QString boxName() {
    return QStringLiteral("finalMessage");
}

QMessageBox* findBox(QWidget* parent) {
    return parent ? parent->findChild<QMessageBox*>(boxName(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QMessageBox* buildBox(QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("rorezeviredavir"), QString(),
                                QMessageBox::Ok, parent);
    box->setObjectName(boxName());
    // The text is for reading only: not selectable, so that a screen reader takes it for the
    // message it is (Orca 51 leaves out of a dialog's message any text that can take the focus,
    // as a selectable label can). Made so before the text is set, which a selectable label
    // would report to assistive technology as an edit.
    box->setTextInteractionFlags(Qt::NoTextInteraction);
    box->setTextFormat(Qt::PlainText);              // keeps the three spaces before "Thanks"
    box->button(QMessageBox::Ok)->setIcon(QIcon()); // a plain OK, whatever the style's habit
    return box;
}

} // namespace

void prepareFinalMessageBox(QWidget* parent) {
    if (findBox(parent))
        return;
    // A screen reader meets the box's objects now, not only as the game ends (objectsmet.h).
    tellObjectsMet(buildBox(parent));
}

void showFinalMessageBox(QWidget* parent, const QString& text) {
    QMessageBox* prepared = findBox(parent);
    const std::unique_ptr<QMessageBox> box(prepared ? prepared : buildBox(parent));
    box->setText(text);
    box->exec();
}

} // namespace ui
