// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibleroles.h"

#include "announcer.h"
#include "form1.h"

#include <QAccessibleWidget>

namespace ui {
namespace {

// The toolkit asks for an object's accessible interface by its class name.
//
// As a plain widget the window would be a filler, and Orca 48 would speak a named filler around
// radio buttons (the window's title) as the options' group each time the focus lands on one.
QAccessibleInterface* gameRoles(const QString& className, QObject* object) {
    const auto is = [&className](const QMetaObject& meta) {
        return className == QLatin1String(meta.className());
    };
    if (is(Form1::staticMetaObject))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (is(Announcer::staticMetaObject))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    QAccessible::installFactory(gameRoles); // the toolkit keeps each factory once
}

} // namespace ui
