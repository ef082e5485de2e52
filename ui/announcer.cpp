// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "announcer.h"

#include "objectsmet.h"
#include "picturestore.h"
#include "text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>

namespace ui {
namespace {

// The one place where the toolkits differ: Qt 6.8 has an announcement event, and tells assistive
// technology a changed name with the name (Qt 6.4 sends the object in its place).
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
constexpr bool kNewsFollowsFocus = true;
constexpr bool kHintAnnounced = true;
constexpr bool kCaptionChangeTold = true;

void tell(QWidget* announcer, const QString& text) {
    QAccessibleAnnouncementEvent event(announcer, text);
    QAccessible::updateAccessibility(&event);
}
#else
constexpr bool kNewsFollowsFocus = false;
constexpr bool kHintAnnounced = false;
constexpr bool kCaptionChangeTold = false;

void tell(QWidget* announcer, const QString& /*text: the announcer's name*/) {
    QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
#endif

} // namespace

Announcer::Announcer(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("announcer"));
    hide();
    window()->installEventFilter(this);
}

void Announcer::setWindowHint(const QString& hint) {
    hint_ = hint;
    if (!kHintAnnounced)
        window()->setAccessibleDescription(hint);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    // A screen reader follows the window once it is active: it meets all its controls at once.
    if (event->type() == QEvent::WindowActivate && !objectsTold_) {
        objectsTold_ = true;
        tellObjectsMet(window());
    }
    // The window takes the focus into one of its controls right after it is activated; the hint
    // follows that focus move, which it would otherwise come before.
    if (kHintAnnounced && event->type() == QEvent::WindowActivate && !hint_.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!hint_.isEmpty())
                    announce(hint_);
            },
            Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void Announcer::announce(const QString& text) {
    setAccessibleName(text); // what the notification says; kept for a later look
    tell(this, text);
    emit announced(text);
}

namespace {

QString optionWords(const QAbstractButton* option) {
    return QStringLiteral("%1, %2").arg(option->text(), option->isChecked()
                                                            ? QStringLiteral("selected")
                                                            : QStringLiteral("not selected"));
}

} // namespace

void Announcer::announceOption(const QAbstractButton* option) {
    announce(optionWords(option));
}

void Announcer::questionCameUp(const quiz::Question& question, std::string_view lastResult,
                               std::string_view lastScore, QAbstractButton* next) {
    QStringList news;
    if (!lastResult.empty())
        news << QStringLiteral("%1. Score %2.").arg(toQString(lastResult), toQString(lastScore));
    news << QStringLiteral("Question %1 of %2. %3")
                .arg(question.number)
                .arg(quiz::kQuestionCount)
                .arg(toQString(question.text));
    if (question.picture)
        news << QStringLiteral("Picture: %1.").arg(pictureDescription(*question.picture));
    announceWithFocus(news.join(QLatin1Char(' ')), next);
}

void Announcer::announceWithFocus(const QString& text, QAbstractButton* next) {
    if (next->hasFocus() && !kCaptionChangeTold) {
        announce(QStringLiteral("%1 %2.").arg(text, optionWords(next)));
        return;
    }
    if (kNewsFollowsFocus)
        next->setFocus(Qt::OtherFocusReason);
    announce(text);
    if (!kNewsFollowsFocus)
        next->setFocus(Qt::OtherFocusReason);
}

} // namespace ui
