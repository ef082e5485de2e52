// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game without a mouse: keyboard play, and what a screen reader is told.
#include "formtesting.h"
#include "quiz/questiontable.h"
#include "ui/announcer.h"
#include "ui/finalmessage.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/text.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QTest>

namespace {

using namespace formtesting;
using ui::Form1;

QString accessibleText(QWidget* widget, QAccessible::Text what) {
    return QAccessible::queryAccessibleInterface(widget)->text(what);
}

// Sends a key to whatever has the keyboard focus, as the keyboard would, maybe auto-repeated.
void key(Qt::Key key, bool autoRepeat = false, const QString& text = {}) {
    auto target = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : QApplication::activeWindow();
    };
    QTest::simulateEvent(target(), true, key, {}, text, autoRepeat);
    if (QWidget* afterPress = target()) // the press may have closed the window that had focus
        QTest::simulateEvent(afterPress, false, key, {}, text, autoRepeat);
}

void digit(int digit, bool autoRepeat = false) {
    key(Qt::Key(Qt::Key_0 + digit), autoRepeat, QString::number(digit));
}

// Counts the firings of a window's shortcuts (the digits): none may fire while a modal box is
// up, whatever they would do then.
struct ShortcutWitness {
    int fired = 0;
    QObject listening; // the connections end with the witness

    explicit ShortcutWitness(const QWidget& window) {
        const QList<QShortcut*> shortcuts = window.findChildren<QShortcut*>();
        for (QShortcut* shortcut : shortcuts) {
            QObject::connect(shortcut, &QShortcut::activated, &listening, [this] { ++fired; });
            QObject::connect(shortcut, &QShortcut::activatedAmbiguously, &listening,
                             [this] { ++fired; });
        }
    }
};

// What the window announces to a screen reader of its own accord, in order.
struct Announcements : QStringList {
    QObject listening; // the connection ends with the list

    explicit Announcements(const Form1& form) {
        QObject::connect(form.findChild<ui::Announcer*>(), &ui::Announcer::announced, &listening,
                         [this](const QString& text) { append(text); });
    }
};

struct Shown : Ending {
    Form1 form{hooks()};

    bool open() {
        form.show();
        return activate(&form);
    }
};

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::installFontSubstitutes(); }
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // A whole game by keyboard: Tab to the start button, Space, then digits, arrows and Enter.
    void wholeGameByKeyboard() {
        Shown shown;
        QVERIFY(shown.open());
        const Form1& form = shown.form;
        QCOMPARE(QApplication::focusWidget(), option(form, 0));

        key(Qt::Key_Return); // before the start Enter does nothing
        digit(1);
        QCOMPARE(labelText(form, "lblCorrect"), QString());
        QVERIFY(!option(form, 0)->isChecked());

        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child(form, QStringLiteral("cmdGuess")));
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child(form, QStringLiteral("cmdStart")));
        key(Qt::Key_Space, false, QStringLiteral(" "));
        QVERIFY(!child(form, QStringLiteral("cmdStart"))->isVisible());
        QCOMPARE(QApplication::focusWidget(), option(form, 0));

        for (int n = 1; n <= quiz::kQuestionCount; ++n) {
            const int answer = quiz::QuestionTable[std::size_t(n - 1)].answer;
            if (n % 2) {
                digit(answer + 1);
            } else { // arrows move the focus within the options, Space selects
                for (int i = 0; i < answer; ++i)
                    key(Qt::Key_Down);
                key(Qt::Key_Space, false, QStringLiteral(" "));
            }
            QVERIFY(option(form, answer)->isChecked());
            QCOMPARE(QApplication::focusWidget(), option(form, answer));
            key(Qt::Key_Return);
            QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("%1 / %1").arg(n));
            if (n < quiz::kQuestionCount)
                QCOMPARE(QApplication::focusWidget(), option(form, 0));
        }
        QCOMPARE(shown.messages.size(), 1);
        QCOMPARE(shown.ends, 1);
    }

    void heldKeyActsOnce() {
        Shown shown;
        QVERIFY(shown.open());
        const Form1& form = shown.form;
        QTest::mouseClick(child(form, QStringLiteral("cmdStart")), Qt::LeftButton);
        digit(2);
        key(Qt::Key_Return);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("1 / 1"));
        for (int i = 0; i < 5; ++i) {
            key(Qt::Key_Return, true);
            digit(3, true);
        }
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("1 / 1"));
        QVERIFY(!option(form, 2)->isChecked());
    }

    // Enter answers as the answer button does, when it comes up, so that what follows comes while
    // no key is down. It answers once for a press the window saw: not for a release alone, nor
    // when the window lost the focus in between (the key may come up in another window), nor
    // for a press made before the question on display came up.
    void enterAnswersAsItComesUp() {
        Shown shown;
        QVERIFY(shown.open());
        const Form1& form = shown.form;
        QTest::mouseClick(child(form, QStringLiteral("cmdStart")), Qt::LeftButton);
        auto enter = [](bool down) {
            QTest::simulateEvent(QApplication::focusWidget(), down, Qt::Key_Return, {},
                                 QStringLiteral("\r"), false);
        };
        enter(true);
        QCOMPARE(labelText(form, "lblCorrect"), QString());
        enter(false);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("0 / 1"));
        enter(false);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("0 / 1"));

        enter(true);
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(activate(&elsewhere));
        QVERIFY(activate(&shown.form));
        enter(false);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("0 / 1"));

        enter(true);
        QTest::mouseClick(child(form, QStringLiteral("cmdGuess")), Qt::LeftButton);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("0 / 2"));
        enter(false);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("0 / 2"));
        key(Qt::Key_Return);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("0 / 3"));
    }

    // Keys while the final message is up reach the box only, and a held Enter does not close it.
    // A player who brings the game's window forward and types there reaches none of its keys:
    // none of its shortcuts fires, whatever it would do after the last answer.
    void keysDuringTheFinalMessageActOnTheBox() {
        int ends = 0;
        Form1 form(ui::GameEnd{ui::showFinalMessageBox, [&] { ++ends; }});
        form.show();
        QVERIFY(activate(&form));
        QTest::mouseClick(child(form, QStringLiteral("cmdStart")), Qt::LeftButton);
        for (int n = 1; n < quiz::kQuestionCount; ++n)
            key(Qt::Key_Return);

        ShortcutWitness witness(form);
        bool stayedUp = false;
        int firedBehind = -1;
        QString scoreBehind;
        const auto stuck = whenBoxShows([&](QMessageBox& shown) {
            QPointer<QWidget> box = &shown;
            if (!activate(box))
                return;
            witness.fired = 0;
            key(Qt::Key_Return, true);
            digit(1, true);
            digit(1);
            if (activate(&form))
                digit(4);
            stayedUp = box && box->isVisible();
            firedBehind = witness.fired;
            scoreBehind = labelText(form, "lblCorrect");
            if (!box)
                return;
            if (activate(box))
                key(Qt::Key_Escape);
        });
        key(Qt::Key_Return);
        QVERIFY2(stuck->isEmpty(), qPrintable(*stuck));
        QVERIFY(stayedUp);
        QCOMPARE(firedBehind, 0);
        QCOMPARE(scoreBehind, QStringLiteral("0 / 10"));
        QVERIFY(!option(form, 0)->isChecked());
        QCOMPARE(ends, 1);
    }

    void screenReaderNamesAndAnnouncements() {
        Shown shown;
        Announcements atLaunch(shown.form);
        QVERIFY(shown.open());
        const Form1& form = shown.form;
        for (int i = 0; i < quiz::kOptionCount; ++i)
            QCOMPARE(accessibleText(option(form, i), QAccessible::Name),
                     QStringLiteral("Option %1").arg(i + 1));
        QCOMPARE(accessibleText(&shown.form, QAccessible::Name),
                 QStringLiteral("The Quarvel Math Quiz"));
        // A frame, as windows are: a screen reader takes no named filler around the options for
        // their group, which it would speak with each option.
        QCOMPARE(QAccessible::queryAccessibleInterface(&shown.form)->role(), QAccessible::Window);
        QCOMPARE(accessibleText(child(form, QStringLiteral("Label1")), QAccessible::Name),
                 QStringLiteral("Score"));

        // Before the start the window says how to start, in its description or, where the news is
        // an announcement, in one as it comes up; and that way leads there.
        const QLatin1String hint("Shift+Tab goes to the start button");
        QTRY_VERIFY(accessibleText(&shown.form, QAccessible::Description).contains(hint) ||
                    atLaunch.join(QLatin1Char(' ')).contains(hint));
        key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), child(form, QStringLiteral("cmdStart")));

        Announcements told(form);
        key(Qt::Key_Space, false, QStringLiteral(" "));
        QCOMPARE(told, QStringList{QStringLiteral("Question 1 of 10. ") +
                                   ui::toQString(quiz::QuestionTable[0].text)});
        QCOMPARE(accessibleText(&shown.form, QAccessible::Description), QString());
        QCOMPARE(QApplication::focusWidget(), option(form, 0));
        QCOMPARE(accessibleText(option(form, 0), QAccessible::Name), QStringLiteral("720"));
        QCOMPARE(accessibleText(option(form, 3), QAccessible::Description), QString());
        QCOMPARE(accessibleText(child(form, QStringLiteral("lblTop")), QAccessible::Name),
                 ui::toQString(quiz::QuestionTable[0].text));
        // What is announced is a notification, which a screen reader speaks when it is shown.
        QAccessibleInterface* notification =
            QAccessible::queryAccessibleInterface(form.findChild<ui::Announcer*>());
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->text(QAccessible::Name), told.last());

        digit(2);
        key(Qt::Key_Return);
        QCOMPARE(accessibleText(child(form, QStringLiteral("cmdGuess")), QAccessible::Description),
                 QString());
        key(Qt::Key_Return); // on to question 3 and its picture, described without its name
        auto* img = child<QLabel>(form, QStringLiteral("img"));
        QCOMPARE(accessibleText(img, QAccessible::Name), QStringLiteral("Picture"));
        QVERIFY(
            accessibleText(img, QAccessible::Description).contains(QLatin1String("seven bridges")));
    }

    // Each picture is described, and the description does not give the answer away: it names no
    // word of the right option (articles and the like aside).
    void picturesAreDescribedWithoutTheirAnswers() {
        Shown shown;
        QVERIFY(shown.open());
        const Form1& form = shown.form;
        auto* img = child<QLabel>(form, QStringLiteral("img"));
        QTest::mouseClick(child(form, QStringLiteral("cmdStart")), Qt::LeftButton);
        int described = 0;
        for (const quiz::Question& q : quiz::QuestionTable) {
            if (q.picture) {
                const QString description = accessibleText(img, QAccessible::Description);
                QVERIFY2(!description.isEmpty(), qPrintable(QString::number(q.number)));
                const QString answer = ui::toQString(q.options[std::size_t(q.answer)]);
                const QStringList words = answer.split(QLatin1Char(' '));
                for (const QString& word : words)
                    if (word.size() >= 4)
                        QVERIFY2(!description.contains(word, Qt::CaseInsensitive),
                                 qPrintable(QStringLiteral("question %1: \"%2\" names %3")
                                                .arg(q.number)
                                                .arg(description, word)));
                ++described;
            }
            key(Qt::Key_Return);
        }
        QCOMPARE(described, 3);
    }

    // Over a whole game answered by digits, right and wrong by turns: one announcement as each
    // question comes up, with the result and the score before it and the picture after it, and
    // one for a pick that leaves the focus where it is. A pick that moves the focus is spoken
    // by the screen reader as the focus lands; the last answer is told by the final message.
    // Where the focus stays on the first option as the next question comes up, Qt 6.4 tells a
    // screen reader of its new caption without the caption: the announcement ends with it there.
    void announcementsOverAWholeGame() {
        Shown shown;
        QVERIFY(shown.open());
        const Form1& form = shown.form;
        Announcements told(form);
        int focusMoves = 0;
        const auto counting =
            QObject::connect(qApp, &QApplication::focusChanged, [&focusMoves] { ++focusMoves; });
        QTest::mouseClick(child(form, QStringLiteral("cmdStart")), Qt::LeftButton);
        QObject::disconnect(counting);
        QCOMPARE(focusMoves, 0);
        QString result;
        int right = 0;
        // The focus rests on the first option from the last question to this one; the click on
        // the start button left it there.
        bool focusStayed = true;
        for (int n = 1; n <= quiz::kQuestionCount; ++n) {
            const quiz::Question& q = quiz::QuestionTable[std::size_t(n - 1)];
            QString comesUp =
                QStringLiteral("Question %1 of 10. %2").arg(n).arg(ui::toQString(q.text));
            if (n > 1)
                comesUp = QStringLiteral("%1. Score %2 / %3. ").arg(result).arg(right).arg(n - 1) +
                          comesUp;
            if (q.picture) {
                const QString picture =
                    accessibleText(child(form, QStringLiteral("img")), QAccessible::Description);
                comesUp += QStringLiteral(" Picture: %1.").arg(picture);
            }
            if (focusStayed && QT_VERSION < QT_VERSION_CHECK(6, 8, 0))
                comesUp += QStringLiteral(" %1, not selected.").arg(ui::toQString(q.options[0]));
            QCOMPARE(told, QStringList{comesUp});
            told.clear();

            const int choice = n % 2 ? q.answer : (q.answer + 2) % 4;
            digit(choice + 1); // the focus is on the first option
            const QString caption = ui::toQString(q.options[std::size_t(choice)]);
            QCOMPARE(told, choice == 0 ? QStringList{caption + QStringLiteral(", selected")}
                                       : QStringList{});
            told.clear();
            key(Qt::Key_Return);
            focusStayed = choice == 0; // a pick moves the focus to its option
            result = choice == q.answer ? QStringLiteral("correct") : QStringLiteral("incorrect");
            right += choice == q.answer;
        }
        QCOMPARE(told, QStringList{});
        QCOMPARE(shown.messages.size(), 1);
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
