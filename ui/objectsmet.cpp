// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "objectsmet.h"

#include <utility>

#include <QAccessible>
#include <QWidget>

namespace ui {

void tellObjectsMet(QWidget* root) {
    QWidgetList objects{root};
    objects += root->findChildren<QWidget*>();
    for (QWidget* object : std::as_const(objects)) {
        QAccessibleEvent created(object, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
}

} // namespace ui
