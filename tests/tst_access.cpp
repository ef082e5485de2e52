// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game without a mouse: keyboard play, and what a screen reader is told.
#include "formtesting.h"
#include "quiz/questiontable.h"
#include "ui/finalmessage.h"
#include "ui/fonts.h"
#include "ui/form1.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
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

struct Shown : Ending {
    Form1 form{hooks()};

    bool open() {
        form.show();
        QApplication::setActiveWindow(&form);
        return QTest::qWaitForWindowActive(&form);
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

    // Keys while the final message is up reach the box only, and a held Enter does not close it.
    void keysDuringTheFinalMessageActOnTheBox() {
        int ends = 0;
        Form1 form(ui::GameEnd{ui::showFinalMessageBox, [&] { ++ends; }});
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(child(form, QStringLiteral("cmdStart")), Qt::LeftButton);
        for (int n = 1; n < quiz::kQuestionCount; ++n)
            key(Qt::Key_Return);

        bool stayedUp = false;
        QString scoreBehind;
        whenBoxShows([&](QMessageBox& shown) {
            QPointer<QWidget> box = &shown;
            QApplication::setActiveWindow(box);
            if (!QTest::qWaitForWindowActive(box))
                return;
            key(Qt::Key_Return, true);
            digit(1, true);
            digit(1);
            stayedUp = box && box->isVisible();
            scoreBehind = labelText(form, "lblCorrect");
            key(Qt::Key_Escape);
        });
        key(Qt::Key_Return);
        QVERIFY(stayedUp);
        QCOMPARE(scoreBehind, QStringLiteral("0 / 10"));
        QVERIFY(!option(form, 0)->isChecked());
        QCOMPARE(ends, 1);
    }

    void screenReaderNamesAndAnnouncements() {
        Shown shown;
        QVERIFY(shown.open());
        const Form1& form = shown.form;
        for (int i = 0; i < quiz::kOptionCount; ++i)
            QCOMPARE(accessibleText(option(form, i), QAccessible::Name),
                     QStringLiteral("Option %1").arg(i + 1));
        QCOMPARE(accessibleText(&shown.form, QAccessible::Name),
                 QStringLiteral("The Quarvel Math Quiz"));
        QCOMPARE(accessibleText(child(form, QStringLiteral("Label1")), QAccessible::Name),
                 QStringLiteral("Score"));

        QTest::mouseClick(child(form, QStringLiteral("cmdStart")), Qt::LeftButton);
        QCOMPARE(accessibleText(option(form, 0), QAccessible::Name), QStringLiteral("720"));
        QCOMPARE(accessibleText(option(form, 3), QAccessible::Description),
                 QStringLiteral("Question 1 of 10. ") +
                     QString::fromLatin1(quiz::QuestionTable[0].text.data()));
        QCOMPARE(accessibleText(child(form, QStringLiteral("lblTop")), QAccessible::Name),
                 QString::fromLatin1(quiz::QuestionTable[0].text.data()));

        digit(2);
        key(Qt::Key_Return);
        QCOMPARE(accessibleText(child(form, QStringLiteral("cmdGuess")), QAccessible::Description),
                 QStringLiteral("correct. Score 1 / 1"));
        // Focus lands on the options, which tell the result, the score and the next question.
        QCOMPARE(accessibleText(QApplication::focusWidget(), QAccessible::Description),
                 QStringLiteral("correct. Score 1 / 1. Question 2 of 10. ") +
                     QString::fromLatin1(quiz::QuestionTable[1].text.data()));
        key(Qt::Key_Return);
        QCOMPARE(accessibleText(child(form, QStringLiteral("cmdGuess")), QAccessible::Description),
                 QStringLiteral("incorrect. Score 1 / 2"));

        key(Qt::Key_Return); // on to question 3 and its picture, described without its name
        auto* img = child<QLabel>(form, QStringLiteral("img"));
        QCOMPARE(accessibleText(img, QAccessible::Name), QStringLiteral("Picture"));
        QVERIFY(
            accessibleText(img, QAccessible::Description).contains(QLatin1String("seven bridges")));
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
