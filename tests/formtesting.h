// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the window tests share: the controls found by name, a stand-in for the end of a game, and
// the ways a player dismisses the final message.
#pragma once

#include "ui/form1.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace formtesting {

template <typename T = QWidget> T* child(const QWidget& form, const QString& name) {
    auto* widget = form.findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

inline QRadioButton* option(const QWidget& form, int i) {
    return child<QRadioButton>(form, QStringLiteral("opt(%1)").arg(i));
}

inline QString labelText(const QWidget& form, const QString& label) {
    return child<QLabel>(form, label)->text();
}

// Stands in for the real end of a game: records the message and counts the ends.
struct Ending {
    QStringList messages;
    int ends = 0;

    ui::GameEnd hooks() {
        return {[this](QWidget*, const QString& text) { messages << text; }, [this] { ++ends; }};
    }
};

enum class Dismissal { OkButton, Escape, Enter, CloseButton, MainWindowClosed };

inline void dismiss(QMessageBox* box, Dismissal how) {
    switch (how) {
    case Dismissal::OkButton:
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        break;
    case Dismissal::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Dismissal::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Dismissal::CloseButton:
        box->close();
        break;
    case Dismissal::MainWindowClosed:
        // The desktop's request to close the game's window, behind the box, as the platform
        // hands it to the toolkit: queued, for the event loop to deliver.
        QWindowSystemInterface::handleCloseEvent(box->parentWidget()->window()->windowHandle());
        break;
    }
}

// Gives a shown window the keyboard focus as the window system does when the player brings it
// forward, and waits until it has it. QWidget::activateWindow() would do nothing where the window
// belongs to the active one, as a message box does to the game's window: it takes it for active
// already. Qt's own QApplication::setActiveWindow() would go round the platform altogether.
inline bool activate(QWidget* window) {
    QWindow* handle = window->windowHandle();
    handle->requestActivate();
    return QTest::qWaitFor([handle] { return QGuiApplication::focusWindow() == handle; });
}

// The message box on screen, modal or not; nullptr while there is none.
inline QMessageBox* shownMessageBox() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

// Bounds the wait for a box that must go now. If it is still up a few seconds later, `report` is
// told so and the box is made to go, so that whatever waits for it returns and the test ends
// with that verdict instead of hanging until the test runner kills it.
inline void mustGoSoon(QMessageBox& box, const QString& after,
                       std::function<void(const QString&)> report) {
    constexpr int kSeconds = 5;
    // The box as the timer's context: once the box is gone, the timer is too.
    QTimer::singleShot(kSeconds * 1000, &box, [&box, after, report = std::move(report)] {
        if (!box.isVisible())
            return;
        report(QStringLiteral("the final message was still up %1 s after %2")
                   .arg(kSeconds)
                   .arg(after));
        box.done(QMessageBox::Ok);
    });
}

// Runs `act` on the message box as soon as one is up. Call it before the event that brings the
// box: the box runs its own event loop, which then delivers the check. After five seconds without
// a box it gives up and `act` never runs, so the caller's own checks fail. `act` leaves the box
// dismissed; the returned text is empty unless the box stayed up all the same (mustGoSoon).
inline std::shared_ptr<QString> whenBoxShows(std::function<void(QMessageBox&)> act) {
    auto stuck = std::make_shared<QString>();
    auto* poll = new QTimer;
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, stuck, act = std::move(act)] {
        QMessageBox* box = shownMessageBox();
        if (!box && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (!box)
            return;
        QPointer<QMessageBox> watched = box;
        act(*box);
        if (watched)
            mustGoSoon(*watched, QStringLiteral("it was dismissed"),
                       [stuck](const QString& verdict) { *stuck = verdict; });
    });
    poll->start(5);
    return stuck;
}

} // namespace formtesting

Q_DECLARE_METATYPE(formtesting::Dismissal)
