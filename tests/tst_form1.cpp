// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The quiz window as a player meets it, on the offscreen platform at 96 dpi.
#include "formtesting.h"
#include "platform/closerequest.h"
#include "quiz/questiontable.h"
#include "ui/finalmessage.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/text.h"
#include "ui/textcolour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QStyleOptionButton>
#include <QTest>

namespace {

using namespace formtesting;
using ui::Form1;

int checkedOptions(const Form1& form) {
    int checked = 0;
    for (int i = 0; i < quiz::kOptionCount; ++i)
        checked += option(form, i)->isChecked() ? 1 : 0;
    return checked;
}

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ui::installFontSubstitutes();
        platform::installCloseRequestHandler();
    }
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void windowHasItsCaptionAndClientArea() {
        Ending ending;
        Form1 form(ending.hooks());
        QCOMPARE(form.windowTitle(), QStringLiteral("The Quarvel Math Quiz"));
        QCOMPARE(form.size(), QSize(709, 505));
        QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("Liberation Serif"));
    }

    void controlsAreAsDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("family"); // as resolved on this machine
        QTest::addColumn<qreal>("points");
        QTest::addColumn<QColor>("colour"); // invalid: the system's default
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment"); // 0: not a label

        const QColor none, purple(192, 0, 192), navy(0, 0, 128);
        const QString sans = QStringLiteral("Liberation Sans");
        const QString serif = QStringLiteral("Liberation Serif");
        const int centred = Qt::AlignHCenter | Qt::AlignTop, left = Qt::AlignLeft | Qt::AlignTop;
        auto row = [](const char* name, QRect r, const QString& family, qreal pt, QColor colour,
                      const char* text, int alignment) {
            QTest::newRow(name) << QString::fromLatin1(name) << r << family << pt << colour
                                << QString::fromLatin1(text) << alignment;
        };
        row("cmdStart", {144, 40, 409, 57}, sans, 13.5, none, "Let's Get This Show on the Road", 0);
        row("cmdGuess", {464, 352, 193, 33}, sans, 12, none, "That's My Guess", 0);
        row("opt(3)", {458, 304, 233, 30}, sans, 9.75, navy, "", 0);
        row("opt(2)", {458, 244, 233, 35}, sans, 9.75, navy, "", 0);
        row("opt(1)", {458, 183, 233, 36}, sans, 9.75, navy, "", 0);
        row("opt(0)", {458, 128, 233, 30}, sans, 9.75, QColor(0, 0, 192), "", 0);
        row("Label2", {552, 408, 89, 17}, serif, 8.25, purple, "Last question", centred);
        row("lblanswer", {568, 424, 57, 41}, serif, 8.25, purple, "", left);
        row("Label1", {456, 408, 57, 17}, serif, 8.25, purple, "Score", centred);
        row("lblCorrect", {472, 424, 41, 33}, sans, 8.25, purple, "", left);
        row("lblTop", {40, 24, 633, 97}, sans, 12, QColor(0, 128, 0), "", centred);
    }

    void controlsAreAsDesigned() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QFETCH(int, alignment);

        Ending ending;
        Form1 form(ending.hooks());
        auto* control = child(form, name);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->isVisibleTo(&form));

        const QFont font = control->font();
        QCOMPARE(QFontInfo(font).family(), family);
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.weight(), QFont::Normal);
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());

        if (colour.isValid())
            QCOMPARE(control->palette().color(QPalette::WindowText), colour);
        else
            QCOMPARE(control->palette().color(QPalette::ButtonText),
                     QApplication::palette(control).color(QPalette::ButtonText));

        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(int(label->alignment()), alignment);
            QVERIFY(label->wordWrap());
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        } else {
            auto* button = qobject_cast<QAbstractButton*>(control);
            QCOMPARE(button->text(), text);
            QVERIFY(button->isEnabled());
            if (auto* push = qobject_cast<QPushButton*>(button))
                QVERIFY(!push->isDefault() && !push->autoDefault());
        }
    }

    void imageViewStartsEmptyAtItsDesignSize() {
        Ending ending;
        Form1 form(ending.hooks());
        auto* img = child<QLabel>(form, "img");
        QCOMPARE(img->geometry(), QRect(32, 128, 393, 329));
        QVERIFY(img->pixmap().isNull());
        QVERIFY(img->isVisibleTo(&form));
        QVERIFY(!img->hasScaledContents());
    }

    // Buttons and options lie above the labels and the picture; the start button covers the
    // question text until it goes; tab order runs opt(0)..opt(3), cmdGuess, cmdStart.
    void stackingAndTabOrder() {
        Ending ending;
        Form1 form(ending.hooks());
        const char* bottomUp[] = {"lblTop",    "lblCorrect", "img",      "Label1",
                                  "lblanswer", "Label2",     "opt(0)",   "opt(1)",
                                  "opt(2)",    "opt(3)",     "cmdGuess", "cmdStart"};
        QList<QObject*> stack = form.children();
        for (std::size_t i = 1; i < std::size(bottomUp); ++i)
            QVERIFY2(stack.indexOf(child(form, bottomUp[i - 1])) <
                         stack.indexOf(child(form, bottomUp[i])),
                     bottomUp[i]);

        const char* tabs[] = {"opt(0)", "opt(1)", "opt(2)", "opt(3)", "cmdGuess", "cmdStart"};
        for (std::size_t i = 1; i < std::size(tabs); ++i) {
            QWidget* next = child(form, tabs[i - 1])->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus)
                next = next->nextInFocusChain();
            QCOMPARE(next, child(form, tabs[i]));
        }
    }

    // Every text the window can ever show fits its control with the fonts that resolve here.
    void everyTextFitsItsControl() {
        Ending ending;
        Form1 form(ending.hooks());
        auto fitsLabel = [&](const char* name, const QString& text) {
            auto* label = child<QLabel>(form, name);
            const QRect box = label->contentsRect();
            const QRect need = QFontMetrics(label->font())
                                   .boundingRect(QRect(0, 0, box.width(), 10000),
                                                 int(label->alignment()) | Qt::TextWordWrap, text);
            if (need.width() > box.width() || need.height() > box.height())
                QFAIL(qPrintable(QStringLiteral("%1 needs %2x%3 for \"%4\"")
                                     .arg(QString::fromLatin1(name))
                                     .arg(need.width())
                                     .arg(need.height())
                                     .arg(text)));
        };
        auto fitsButton = [&](QAbstractButton* button, const QString& text) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
            const QRect box = radio ? button->style()->subElementRect(
                                          QStyle::SE_RadioButtonContents, &option, button)
                                    : button->style()->subElementRect(QStyle::SE_PushButtonContents,
                                                                      &option, button);
            const QFontMetrics metrics(button->font());
            QVERIFY2(metrics.horizontalAdvance(text) <= box.width() &&
                         metrics.height() <= box.height(),
                     qPrintable(button->objectName() + QStringLiteral(": ") + text));
        };

        for (const quiz::Question& q : quiz::QuestionTable) {
            fitsLabel("lblTop", ui::toQString(q.text));
            for (int i = 0; i < quiz::kOptionCount; ++i) {
                const std::string_view caption = q.options[std::size_t(i)];
                fitsButton(option(form, i), ui::toQString(caption));
            }
        }
        fitsButton(child<QPushButton>(form, "cmdStart"),
                   QStringLiteral("Let's Get This Show on the Road"));
        fitsButton(child<QPushButton>(form, "cmdGuess"), QStringLiteral("That's My Guess"));
        fitsLabel("Label1", QStringLiteral("Score"));
        fitsLabel("Label2", QStringLiteral("Last question"));
        fitsLabel("lblanswer", QStringLiteral("incorrect"));
        fitsLabel("lblanswer", QStringLiteral("correct"));
        fitsLabel("lblCorrect", QStringLiteral("10 / 10"));
    }

    // A whole game with the mouse: right answers on even questions, a click in the empty part of
    // a wrong option's box on odd ones.
    void wholeGameByMouse() {
        Ending ending;
        Form1 form(ending.hooks());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* img = child<QLabel>(form, "img");
        auto* cmdStart = child<QPushButton>(form, "cmdStart");

        QTest::mouseClick(cmdStart, Qt::LeftButton);
        QVERIFY(!cmdStart->isVisible());
        QCOMPARE(labelText(form, "lblTop"), ui::toQString(quiz::QuestionTable[0].text));

        int score = 0;
        for (int n = 1; n <= quiz::kQuestionCount; ++n) {
            const quiz::Question& q = quiz::QuestionTable[std::size_t(n - 1)];
            QCOMPARE(checkedOptions(form), 0);
            for (int i = 0; i < quiz::kOptionCount; ++i)
                QCOMPARE(option(form, i)->text(), ui::toQString(q.options[std::size_t(i)]));
            // The store exists from question 3 on and holds only the pictures asked for.
            QCOMPARE(form.pictures() != nullptr, n >= 3);
            if (n >= 3)
                QCOMPARE(form.pictures()->decoded(quiz::PictureId::pic1) != nullptr, n == 10);

            const QSize natural = n == 3    ? QSize(302, 238)
                                  : n == 9  ? QSize(256, 192)
                                  : n == 10 ? QSize(400, 303)
                                            : QSize();
            QCOMPARE(img->isVisible(), n == 1 || natural.isValid());
            if (natural.isValid()) {
                QCOMPARE(img->geometry(), QRect(QPoint(32, 128), natural));
                QCOMPARE(img->pixmap().size(), natural);
                const auto id = *q.picture;
                QCOMPARE(img->pixmap().cacheKey(), form.pictures()->decoded(id)->cacheKey());
            }

            const bool right = n % 2 == 0;
            QRadioButton* pick = option(form, right ? q.answer : (q.answer + 1) % 4);
            // Far right in the box, beyond any caption.
            QTest::mouseClick(pick, Qt::LeftButton, {},
                              QPoint(pick->width() - 3, pick->height() / 2));
            QVERIFY(pick->isChecked());
            score += right ? 1 : 0;
            QTest::mouseClick(child(form, "cmdGuess"), Qt::LeftButton);

            QCOMPARE(labelText(form, "lblanswer"),
                     right ? QStringLiteral("correct") : QStringLiteral("incorrect"));
            QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("%1 / %2").arg(score).arg(n));
        }
        QCOMPARE(ending.messages,
                 QStringList{QStringLiteral(
                     "You got 5 questions correct out of 10.   Thanks for playing.")});
        QCOMPARE(ending.ends, 1);
        QVERIFY(!cmdStart->isVisible());
    }

    // One picture per identifier, decoded on its first request and handed over as it is at every
    // later one: not copied, and not decoded again, also after the toolkit has emptied its own
    // cache of loaded pictures. A picture's cache key names its pixel data.
    void pictureStoreDecodesOnFirstRequestOnly() {
        ui::PictureStore store;
        using quiz::PictureId;
        const PictureId ids[] = {PictureId::pic1, PictureId::pic2, PictureId::pic3};
        for (PictureId id : ids)
            QVERIFY(!store.decoded(id));
        const qint64 pic2 = store.picture(PictureId::pic2).cacheKey();
        QVERIFY(!store.picture(PictureId::pic2).isNull());
        QVERIFY(!store.decoded(PictureId::pic1) && !store.decoded(PictureId::pic3));

        QPixmapCache::clear();
        QSet<qint64> keys;
        for (PictureId id : ids) {
            keys << store.picture(id).cacheKey();
            QCOMPARE(store.decoded(id)->cacheKey(), store.picture(id).cacheKey());
        }
        QCOMPARE(store.picture(PictureId::pic2).cacheKey(), pic2);
        QCOMPARE(keys.size(), 3);
    }

    void answerBeforeTheStartIsIgnored() {
        Ending ending;
        Form1 form(ending.hooks());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* cmdGuess = child<QPushButton>(form, "cmdGuess");
        QTest::mouseClick(option(form, 0), Qt::LeftButton);
        QVERIFY(option(form, 0)->isChecked());
        QTest::mouseClick(cmdGuess, Qt::LeftButton);
        QTest::mouseClick(cmdGuess, Qt::LeftButton);

        QCOMPARE(labelText(form, "lblanswer"), QString());
        QCOMPARE(labelText(form, "lblCorrect"), QString());
        QVERIFY(ending.messages.isEmpty());
        QCOMPARE(ending.ends, 0);
        QVERIFY(child(form, "cmdStart")->isVisible());
        QVERIFY(cmdGuess->isEnabled());

        QTest::mouseClick(child(form, "cmdStart"), Qt::LeftButton);
        QCOMPARE(checkedOptions(form), 0);
        QTest::mouseClick(option(form, 1), Qt::LeftButton); // question 1's right answer
        QTest::mouseClick(cmdGuess, Qt::LeftButton);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("1 / 1"));
    }

    void resizingMovesNothing() {
        Ending ending;
        Form1 form(ending.hooks());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QList<QRect> before;
        const auto controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : controls)
            before << w->geometry();
        for (QSize size : {QSize(300, 200), QSize(1200, 900), QSize(709, 505)}) {
            form.resize(size);
            QTRY_COMPARE(form.size(), size);
            for (qsizetype i = 0; i < controls.size(); ++i)
                QCOMPARE(controls[i]->geometry(), before[i]);
        }
    }

    // The desktop turns dark in the middle of a game and light again: every text follows the face.
    // Each is drawn in its design colour made to read on the window's face, which the labels and
    // the options' captions show behind them; the dark palette's button face is much lighter than
    // its window face, so a colour worked out for the wrong face shows.
    void textsFollowTheWindowFace() {
        Ending ending;
        Form1 form(ending.hooks());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child(form, "cmdStart"), Qt::LeftButton);
        QTest::mouseClick(option(form, 1), Qt::LeftButton);
        QTest::mouseClick(child(form, "cmdGuess"), Qt::LeftButton);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("1 / 1"));

        const QColor green(0, 128, 0), blue(0, 0, 192), navy(0, 0, 128), purple(192, 0, 192);
        const std::pair<const char*, QColor> texts[] = {
            {"lblTop", green},  {"opt(0)", blue},       {"opt(1)", navy},
            {"opt(2)", navy},   {"opt(3)", navy},       {"Label1", purple},
            {"Label2", purple}, {"lblCorrect", purple}, {"lblanswer", purple}};
        auto colour = [&](const char* name) {
            return child(form, name)->palette().color(QPalette::WindowText);
        };
        // How many pixels of the control, as it draws itself, are of exactly this colour. It is
        // drawn at four times the size, where even the thin strokes of the small serif texts are
        // wider than a pixel and show their full colour.
        auto drawnIn = [&](const char* name, QColor ink) {
            QWidget* control = child(form, name);
            QImage image(control->size() * 4, QImage::Format_RGB32);
            image.setDevicePixelRatio(4);
            image.fill(form.palette().color(QPalette::Window));
            control->render(&image);
            int pixels = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    pixels += image.pixel(x, y) == ink.rgb() ? 1 : 0;
            return pixels;
        };
        auto checkTexts = [&](QColor face) {
            for (const auto& [name, design] : texts) {
                const QColor wanted = ui::textColourOn(design, face);
                const QByteArray what = QByteArray(name) + " in " + colour(name).name().toLatin1() +
                                        ", wanted " + wanted.name().toLatin1();
                QVERIFY2(colour(name) == wanted, what);
                QVERIFY2(drawnIn(name, wanted) >= 20, what + " as drawn");
            }
        };

        const QPalette light = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        QPalette dark = light;
        const QColor face(50, 50, 50);
        dark.setColor(QPalette::Window, face);
        dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
        dark.setColor(QPalette::Button, QColor(100, 100, 100));
        dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
        QApplication::setPalette(dark);
        QTRY_COMPARE(form.palette().color(QPalette::Window), face);
        checkTexts(face);
        for (const auto& [name, design] : texts) {
            const QColor shown = colour(name);
            const QByteArray what = QByteArray(name) + " in " + shown.name().toLatin1();
            QVERIFY2(ui::contrastRatio(shown, face) >= 4.5, what);
            QVERIFY2(qAbs(shown.hslHue() - design.hslHue()) <= 2, what);
        }
        for (const char* other : {"opt(1)", "opt(2)", "opt(3)"})
            QVERIFY(colour("opt(0)").lightness() > colour(other).lightness());

        // The game goes on, and the light face brings back the design's colours exactly.
        QTest::mouseClick(option(form, 0), Qt::LeftButton); // question 2's right answer
        QTest::mouseClick(child(form, "cmdGuess"), Qt::LeftButton);
        QCOMPARE(labelText(form, "lblCorrect"), QStringLiteral("2 / 2"));
        QApplication::setPalette(light);
        QTRY_COMPARE(form.palette().color(QPalette::Window), light.color(QPalette::Window));
        for (const auto& [name, design] : texts)
            QCOMPARE(ui::textColourOn(design, light.color(QPalette::Window)), design);
        checkTexts(light.color(QPalette::Window));
    }

    // A desktop's theme gives each kind of control a palette of its own (Qt's GTK theme fills an
    // option's indicator lighter than its window's face): the options take the one for options,
    // never that of another kind they also are, whatever the order the toolkit keeps them in.
    void optionsTakeTheThemesPaletteForOptions() {
        const QPalette light = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        const QColor forOptions(246, 245, 244);
        int shade = 0;
        for (const char* kind : {"QObject", "QWidget", "QAbstractButton", "QRadioButton"}) {
            QPalette palette = light;
            palette.setColor(QPalette::Base, qstrcmp(kind, "QRadioButton") == 0
                                                 ? forOptions
                                                 : QColor(250, 249, 248 - shade++));
            QApplication::setPalette(palette, kind);
        }
        Ending ending;
        Form1 form(ending.hooks());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(option(form, i)->palette().color(QPalette::Base), forOptions);
    }

    // The real message box, dismissed in each of the ways a player can.
    void finalMessageBox_data() {
        QTest::addColumn<Dismissal>("how");
        QTest::newRow("OK button") << Dismissal::OkButton;
        QTest::newRow("Escape") << Dismissal::Escape;
        QTest::newRow("Enter") << Dismissal::Enter;
        QTest::newRow("closed") << Dismissal::CloseButton;
        QTest::newRow("game window closed by the desktop") << Dismissal::MainWindowClosed;
    }

    void finalMessageBox() {
        QFETCH(Dismissal, how);
        int ends = 0;
        QString caption, text;
        bool plainNoIconOk = false;
        // As the program binds it: the box is built, hidden, as the game starts.
        Form1 form(
            ui::GameEnd{ui::showFinalMessageBox, [&] { ++ends; }, ui::prepareFinalMessageBox});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child(form, "cmdStart"), Qt::LeftButton);
        const QPointer<QMessageBox> prepared = form.findChild<QMessageBox*>();
        QVERIFY(prepared);
        const QMessageBox* const preparedBox = prepared.data();
        for (int n = 1; n < quiz::kQuestionCount; ++n)
            QTest::mouseClick(child(form, "cmdGuess"), Qt::LeftButton);
        QVERIFY(!prepared->isVisible());
        QCOMPARE(form.findChildren<QMessageBox*>().size(), 1);

        const QMessageBox* shown = nullptr;
        const auto stuck = whenBoxShows([&](QMessageBox& box) {
            shown = &box;
            caption = box.windowTitle();
            text = box.text();
            plainNoIconOk = box.textFormat() == Qt::PlainText &&
                            box.icon() == QMessageBox::NoIcon &&
                            box.standardButtons() == QMessageBox::Ok &&
                            box.button(QMessageBox::Ok)->icon().isNull() && box.isModal();
            // The last answer's result stays visible behind the box.
            if (labelText(form, "lblCorrect") != QStringLiteral("0 / 10"))
                plainNoIconOk = false;
            dismiss(&box, how);
        });
        QTest::mouseClick(child(form, "cmdGuess"), Qt::LeftButton);

        QVERIFY2(stuck->isEmpty(), qPrintable(*stuck));
        QCOMPARE(caption, QStringLiteral("rorezeviredavir"));
        QCOMPARE(text,
                 QStringLiteral("You got 0 questions correct out of 10.   Thanks for playing."));
        QVERIFY(plainNoIconOk);
        // The box shown is the one built at the start, and it is gone once dismissed.
        QVERIFY(shown == preparedBox); // compared as addresses: the box is gone by now
        QVERIFY(prepared.isNull());
        QCOMPARE(ends, 1);
        QCOMPARE(labelText(form, "lblanswer"), QStringLiteral("incorrect"));
        // Closed behind the box, the game's window goes with it.
        QCOMPARE(form.isVisible(), how != Dismissal::MainWindowClosed);
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
