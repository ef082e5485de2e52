// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "quiz/questiontable.h"

#include <string_view>

#include <QWidget>

class QAbstractButton;

namespace ui {

// What the window tells a screen reader of its own accord: as a question comes up, the result of
// the answer before it, the score and the question with its picture; an option picked without the
// focus moving; and, until the game starts, how to start. It is told by the quiz flow's own
// events (Form1 passes them on), never from what the labels show.
//
// A screen reader speaks what takes the keyboard focus; it does not speak labels that change
// elsewhere in the window, and Orca 43 does not speak the name- and description-changed events
// of Qt 6.4 at all. Where the toolkit has an announcement event (Qt 6.8 on), the news is sent as
// one, and a screen reader speaks it as it is, without a role word. Where it has not (Qt 6.4), the
// announcer is a notification for assistive technology only: a child widget that is never shown
// on the screen, whose accessible name is the text and which is announced as shown each time it
// has something to say; Orca speaks it with the role word "notification" before it.
class Announcer final : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    // A question has come up after an answer judged `lastResult` with the score line `lastScore`
    // (both empty for the first question): tells the result and the score, "Question n of 10",
    // the question and what its picture shows, and gives the option `next` the keyboard focus, in
    // the order in which a screen reader speaks both whole. Orca 43 (with Qt 6.4) speaks events as
    // they come and lets a focus move follow the speech before it, so the news goes first. Orca 48
    // (with Qt 6.8) speaks a focus move before any other event that waits, and a focus move from
    // one option to another stops what is being spoken; news sent before the move would be cut
    // short, so it follows the move. Where `next` has the focus already, no focus moves: a screen
    // reader then speaks the option as its caption changes, which Qt 6.4 reports without the
    // caption (it sends the option itself where the new name belongs), so there the news ends
    // with the option.
    void questionCameUp(const quiz::Question& question, std::string_view lastResult,
                        std::string_view lastScore, QAbstractButton* next);
    // Tells what an option that keeps the focus now is, as a screen reader says it of an option
    // that takes the focus: its caption and whether it is selected ("23, selected"). A screen
    // reader speaks what takes the focus, not what changes where the focus already is.
    void announceOption(const QAbstractButton* option);
    // What a screen reader is to say of the window as it comes up, after its title, until this is
    // set to nothing: how to start. Orca 43 speaks the window's description as the window is
    // activated, Orca 48 no description of it; where the news is an announcement (Qt 6.8), the
    // hint is announced each time the window is activated, after the focus has landed in it.
    void setWindowHint(const QString& hint);

signals:
    void announced(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announce(const QString& text); // where the focus stays
    void announceWithFocus(const QString& text, QAbstractButton* next);

    QString hint_;
    bool objectsTold_ = false; // a screen reader was told of every control (objectsmet.h)
};

} // namespace ui
