// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Random play: thousands of random event sequences against the real window. After every event the
// window must show what a small model of the game predicts. The model is written here from the
// rules of the game; it takes only the texts and right answers from the question table. Where the
// keyboard focus goes when the player tabs or uses the arrows is the toolkit's business: the model
// follows the window there, and checks the focus only where the game itself puts it.
//
// Every sequence has its own seed, so any failure replays:
//   QUIZ_RANDOM_SEED=<n>          plays sequence n alone
//   QUIZ_RANDOM_SEQUENCES=<n>     how many sequences to play (seeds 1..n)
// A failure prints the seed, every event of the sequence and what differed.
#include "formtesting.h"
#include "quiz/questiontable.h"
#include "ui/finalmessage.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/text.h"

#include <array>
#include <random>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using quiz::kOptionCount;
using quiz::kQuestionCount;

// Sanitizers make every event several times slower; the sequences stay the same, fewer of them.
#if defined(QUIZ_SANITIZED_BUILD)
constexpr int kDefaultSequences = 300;
#else
constexpr int kDefaultSequences = 1000;
#endif

// The design places of the controls that react to the mouse.
constexpr QRect kStartBox(144, 40, 409, 57);
constexpr QRect kGuessBox(464, 352, 193, 33);
constexpr std::array<QRect, kOptionCount> kOptionBox{
    {{458, 128, 233, 30}, {458, 183, 233, 36}, {458, 244, 233, 35}, {458, 304, 233, 30}}};
// Boxes a random click aims at besides those: the labels, the picture and the window itself.
constexpr std::array<QRect, 7> kOtherBox{{{40, 24, 633, 97},
                                          {472, 424, 41, 33},
                                          {568, 424, 57, 41},
                                          {456, 408, 57, 17},
                                          {552, 408, 89, 17},
                                          {32, 128, 393, 329},
                                          {0, 0, 709, 505}}};
constexpr QSize kClientArea(709, 505);

// Where the keyboard focus can be: an option (0-3), one of the buttons, or elsewhere.
enum Focus { kNoFocus = -1, kGuess = kOptionCount, kStart };

QString focusName(int focus) {
    if (focus >= 0 && focus < kOptionCount)
        return QStringLiteral("opt(%1)").arg(focus);
    return focus == kGuess   ? QStringLiteral("cmdGuess")
           : focus == kStart ? QStringLiteral("cmdStart")
                             : QStringLiteral("(elsewhere)");
}

bool isNavigation(Qt::Key key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

const quiz::Question& questionNo(int n) {
    return quiz::QuestionTable[std::size_t(n - 1)];
}

// The picture a question shows, at its own size; invalid for a question without one.
QSize pictureOf(int question) {
    switch (question) {
    case 3:
        return {302, 238};
    case 9:
        return {256, 192};
    case 10:
        return {400, 303};
    default:
        return {};
    }
}

struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;

    QString name() const {
        QString name = QKeySequence(key).toString();
        if (modifiers & Qt::KeypadModifier)
            name.prepend(QStringLiteral("Keypad "));
        return name;
    }
};

// The game, as the player sees it. Auto-repeated keys do nothing at all, so a held key acts once.
// After the end nothing of the game changes any more; the options are still radio buttons (the
// real program has closed the window by then), so the model keeps following them.
struct Model {
    int question = 0; // on display 1..10; 0 before the start; 11 after the last answer
    int score = 0;
    int checked = -1; // the option last selected; -1 for none
    // Where the game itself has just put the keyboard focus (the first option, after the start and
    // after each answer), until that has been checked; kNoFocus when the game has not moved it.
    int focusSetByGame = kNoFocus;
    QString result, scoreLine;
    bool imgVisible = true;
    QSize picture; // the picture img holds; invalid while it holds none
    QStringList messages;
    int ends = 0;

    bool onDisplay() const { return question >= 1 && question <= kQuestionCount; }
    bool startVisible() const { return question == 0; }

    void showQuestion() {
        if (pictureOf(question).isValid()) {
            picture = pictureOf(question);
            imgVisible = true;
        }
        checked = -1;
        focusSetByGame = 0;
    }

    void start() {
        if (question != 0)
            return;
        question = 1;
        showQuestion();
    }

    void answer() {
        if (!onDisplay())
            return;
        const bool right = checked == questionNo(question).answer;
        score += right ? 1 : 0;
        result = right ? QStringLiteral("correct") : QStringLiteral("incorrect");
        imgVisible = false;
        scoreLine = QStringLiteral("%1 / %2").arg(score).arg(question);
        if (++question <= kQuestionCount) {
            showQuestion();
        } else {
            messages << QStringLiteral("You got %1 questions correct out of 10.   Thanks for "
                                       "playing.")
                            .arg(score);
            ++ends;
        }
    }

    // A press of the left button at p in the window.
    void click(QPoint p) {
        if (startVisible() && kStartBox.contains(p)) {
            start();
        } else if (kGuessBox.contains(p)) {
            answer();
        } else {
            for (int i = 0; i < kOptionCount; ++i)
                if (kOptionBox[std::size_t(i)].contains(p))
                    checked = i;
        }
    }

    // A key pressed and released once, or held, with the focus where it was when it went down.
    // Tab and the arrows move the focus as the toolkit does it: the caller follows the window.
    void key(const KeyStroke& k, int focus) {
        switch (k.key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            answer();
            break;
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
        case Qt::Key_4:
            if (onDisplay()) {
                checked = k.key - Qt::Key_1;
                focusSetByGame = checked;
            }
            break;
        case Qt::Key_Space: // presses the focused control
            if (focus >= 0 && focus < kOptionCount)
                checked = focus;
            else if (focus == kGuess)
                answer();
            else if (focus == kStart)
                start();
            break;
        default:
            break;
        }
    }
};

// Silences two warnings that would otherwise flood the log: QTest's for every key nobody takes
// (Escape, a letter), and the offscreen platform's for every message box it shows.
QtMessageHandler previousHandler = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("Keyboard event not accepted by receiving widget") ||
        message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    previousHandler(type, context, message);
}

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// One random sequence against a fresh window.
class Sequence {
public:
    explicit Sequence(unsigned seed)
        : rng_(seed)
        , realBox_(chance(1, 8))
        , form_(ui::GameEnd{[this](QWidget* parent, const QString& text) { message(parent, text); },
                            [this] { ++ends_; }}) {
        auto label = [this](const char* name) {
            return form_.findChild<QLabel*>(QString::fromLatin1(name));
        };
        lblTop_ = label("lblTop");
        lblanswer_ = label("lblanswer");
        lblCorrect_ = label("lblCorrect");
        img_ = label("img");
        cmdStart_ = form_.findChild<QPushButton*>(QStringLiteral("cmdStart"));
        cmdGuess_ = form_.findChild<QPushButton*>(QStringLiteral("cmdGuess"));
        for (int i = 0; i < kOptionCount; ++i)
            opt_[std::size_t(i)] = form_.findChild<QRadioButton*>(QStringLiteral("opt(%1)").arg(i));
        const QWidgetList controls = form_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : controls)
            if (w != img_)
                designed_ << qMakePair(QPointer<QWidget>(w), w->geometry());
    }

    // Plays the sequence; returns an empty string, or what went wrong.
    QString play() {
        form_.show();
        if (!formtesting::activate(&form_))
            return QStringLiteral("the window did not become active");
        if (QString d = differences(); !d.isEmpty())
            return QStringLiteral("when shown: ") + d;

        const int length = between(40, 250);
        int afterEnd = -1; // events still to come once the game has ended
        while (int(events_.size()) < length && afterEnd != 0) {
            if (model_.ends > 0 && afterEnd < 0)
                afterEnd = between(1, 12);
            else if (afterEnd > 0)
                --afterEnd;
            if (chance(1, 300)) {
                events_ << QStringLiteral("close the window");
                form_.close();
                return model_.messages == messages_ && ends_ == model_.ends && !form_.isVisible()
                           ? QString()
                           : QStringLiteral("closing the window changed the game's end");
            }
            randomEvent();
            QCoreApplication::processEvents();
            if (!problem_.isEmpty())
                return problem_;
            if (!form_.isActiveWindow()) { // the final box has gone; the window is active again
                if (!formtesting::activate(&form_))
                    return QStringLiteral("the window did not become active again");
            }
            if (QString d = differences(); !d.isEmpty())
                return d;
        }
        form_.close();
        return {};
    }

    const QStringList& events() const { return events_; }
    bool finished() const { return model_.ends > 0; }
    bool realBox() const { return realBox_; }

private:
    int between(int low, int high) { return std::uniform_int_distribution(low, high)(rng_); }
    bool chance(int times, int outOf) { return between(1, outOf) <= times; }
    QPoint pointIn(QRect r) { return {between(r.left(), r.right()), between(r.top(), r.bottom())}; }

    void randomEvent() {
        // Weights: enough answers that most games reach their end.
        enum Kind {
            kClickOption,
            kClickGuess,
            kClickStart,
            kClickElsewhere,
            kDigit,
            kEnter,
            kSpace,
            kTab,
            kArrow,
            kOtherKey,
            kHeldKey,
            kStrayRepeat,
            kResize,
            kToggle
        };
        std::array<int, 14> weights{14, 10, 4, 6, 10, 8, 5, 5, 8, 3, 6, 2, 2, 3};
        if (model_.startVisible())
            weights[kClickStart] = 12;
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        switch (Kind(pick(rng_))) {
        case kClickOption: {
            QRect box = kOptionBox[std::size_t(between(0, kOptionCount - 1))];
            if (chance(1, 3)) // right of any caption
                box.setLeft(box.right() - 40);
            click(pointIn(box));
            break;
        }
        case kClickGuess:
            click(pointIn(kGuessBox));
            break;
        case kClickStart:
            click(pointIn(kStartBox));
            break;
        case kClickElsewhere:
            click(pointIn(kOtherBox[std::size_t(between(0, int(kOtherBox.size()) - 1))]));
            break;
        case kDigit: {
            const int digit = between(0, 5);
            const Qt::KeyboardModifiers keypad = chance(1, 4) ? Qt::KeypadModifier : Qt::NoModifier;
            key({Qt::Key(Qt::Key_0 + digit), keypad, QString::number(digit)});
            break;
        }
        case kEnter: {
            static const std::array<KeyStroke, 3> enters{
                {{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
                 {Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r")},
                 {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")}}};
            key(enters[std::size_t(between(0, 2))]);
            break;
        }
        case kSpace:
            key({Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")});
            break;
        case kTab:
            key(chance(1, 2) ? KeyStroke{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")}
                             : KeyStroke{Qt::Key_Backtab, Qt::ShiftModifier, {}});
            break;
        case kArrow: {
            static const std::array<Qt::Key, 4> arrows{Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                                                       Qt::Key_Right};
            key({arrows[std::size_t(between(0, 3))], Qt::NoModifier, {}});
            break;
        }
        case kOtherKey:
            key(otherKey());
            break;
        case kHeldKey: {
            // One draw after the other: the order in which arguments are evaluated differs
            // between compilers, and a seed must replay the same sequence in every build.
            const KeyStroke held = anyKey();
            key(held, between(1, 4));
            break;
        }
        case kStrayRepeat:
            key(anyKey(), 0);
            break;
        case kResize:
            resize();
            break;
        case kToggle: {
            const int i = between(0, kOptionCount - 1);
            // What a click or an accessibility action does; the group stays exclusive either way.
            if (chance(1, 2)) {
                events_ << QStringLiteral("opt(%1)->click()").arg(i);
                opt_[std::size_t(i)]->click();
            } else {
                events_ << QStringLiteral("opt(%1)->toggle()").arg(i);
                opt_[std::size_t(i)]->toggle();
            }
            model_.checked = i;
            break;
        }
        }
    }

    KeyStroke otherKey() {
        if (chance(1, 2))
            return {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
        const char letter = char('a' + between(0, 25));
        return {Qt::Key(Qt::Key_A + (letter - 'a')), Qt::NoModifier, QString(QChar(letter))};
    }

    KeyStroke anyKey() {
        static const std::array<KeyStroke, 8> keys{
            {{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
             {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")},
             {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")},
             {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")},
             {Qt::Key_Down, Qt::NoModifier, {}},
             {Qt::Key_Up, Qt::NoModifier, {}},
             {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")},
             {Qt::Key_A, Qt::NoModifier, QStringLiteral("a")}}};
        if (chance(1, 3)) {
            const int digit = between(1, 4);
            return {Qt::Key(Qt::Key_0 + digit), Qt::NoModifier, QString::number(digit)};
        }
        return keys[std::size_t(between(0, int(keys.size()) - 1))];
    }

    void click(QPoint p) {
        events_ << QStringLiteral("click at %1,%2").arg(p.x()).arg(p.y());
        // Through the window, so that the click lands on whatever lies there.
        QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, {}, p);
        model_.click(p);
    }

    static QWidget* keyTarget() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : QApplication::activeWindow();
    }

    static void send(const KeyStroke& k, bool press, bool autoRepeat) {
        if (QWidget* target = keyTarget())
            QTest::simulateEvent(target, press, k.key, k.modifiers, k.text, autoRepeat);
    }

    // repeats < 0: pressed and released once. repeats == 0: a lone auto-repeated press and
    // release. Otherwise the key is held: pressed, auto-repeated `repeats` times, released.
    void key(const KeyStroke& k, int repeats = -1) {
        if (repeats < 0) {
            events_ << QStringLiteral("key %1").arg(k.name());
        } else if (repeats == 0) {
            events_ << QStringLiteral("auto-repeated key %1").arg(k.name());
            send(k, true, true);
            send(k, false, true);
            return;
        } else {
            events_ << QStringLiteral("key %1 held, %2 repeats").arg(k.name()).arg(repeats);
        }
        const int focusBefore = focusIndex();
        const int checkedBefore = checkedIndex();
        send(k, true, false);
        for (int i = 0; i < repeats; ++i) {
            send(k, true, true);
            send(k, false, true);
        }
        send(k, false, false);
        model_.key(k, focusBefore); // the auto-repeats do nothing
        if (isNavigation(k.key))
            followNavigation(focusBefore, checkedBefore);
    }

    // The option or button that has the keyboard focus.
    int focusIndex() const {
        QWidget* focus = QApplication::focusWidget();
        for (int i = 0; i < kOptionCount; ++i)
            if (focus == opt_[std::size_t(i)])
                return i;
        return focus == cmdGuess_ ? kGuess : focus == cmdStart_ ? kStart : kNoFocus;
    }

    int checkedIndex() const {
        for (int i = 0; i < kOptionCount; ++i)
            if (opt_[std::size_t(i)]->isChecked())
                return i;
        return -1;
    }

    // Tab and the arrows move the focus by the toolkit's rules, and an arrow within the options
    // takes the selection along. The model follows, as long as the key acted once and selected
    // nothing but the option it moved to.
    void followNavigation(int focusBefore, int checkedBefore) {
        const int focus = focusIndex();
        const int checked = checkedIndex();
        if (checked != checkedBefore && (checked < 0 || checked != focus))
            problem_ = QStringLiteral("%1 left opt(%2) selected, not the option it moved to")
                           .arg(events_.last())
                           .arg(checked);
        const bool withinOptions =
            focusBefore >= 0 && focusBefore < kOptionCount && focus >= 0 && focus < kOptionCount;
        if (withinOptions && std::abs(focus - focusBefore) > 1)
            problem_ = QStringLiteral("%1 moved the focus from %2 to %3")
                           .arg(events_.last(), focusName(focusBefore), focusName(focus));
        model_.checked = checked;
    }

    void resize() {
        const QSize size(between(120, 1400), between(90, 1000));
        events_ << QStringLiteral("resize to %1x%2 and back").arg(size.width()).arg(size.height());
        for (QSize s : {size, kClientArea}) {
            form_.resize(s);
            if (!QTest::qWaitFor([&] { return form_.size() == s; }, 2000))
                problem_ = QStringLiteral("the window did not take the size %1x%2")
                               .arg(s.width())
                               .arg(s.height());
            else if (QString d = differences(); !d.isEmpty())
                problem_ = QStringLiteral("at %1x%2: %3").arg(s.width()).arg(s.height()).arg(d);
        }
    }

    // The window's final message: recorded, and in some sequences also shown in the real box,
    // which a timer then dismisses the way a player might.
    void message(QWidget* parent, const QString& text) {
        messages_ << text;
        if (!realBox_)
            return;
        const int way = between(0, 3);
        const int strayKeys = between(0, 2);
        static const char* const ways[] = {"OK clicked", "Escape", "Enter", "closed"};
        events_.last() += QStringLiteral(" -> final box: %1 stray auto-repeated keys, then %2")
                              .arg(strayKeys)
                              .arg(QLatin1String(ways[way]));
        QPointer<QTimer> poll = new QTimer(&form_);
        int tries = 0;
        QObject::connect(poll, &QTimer::timeout, poll, [=, this]() mutable {
            QPointer<QMessageBox> box =
                qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                if (++tries < 400)
                    return;
                problem_ = QStringLiteral("the final box did not come up");
                const QWidgetList windows = QApplication::topLevelWidgets();
                for (QWidget* w : windows)
                    if (qobject_cast<QMessageBox*>(w))
                        w->close();
                poll->deleteLater();
                return;
            }
            poll->stop();
            poll->deleteLater();
            if (box->windowTitle() != QLatin1String("rorezeviredavir") || box->text() != text)
                problem_ =
                    QStringLiteral("final box \"%1\": \"%2\"").arg(box->windowTitle(), box->text());
            static const std::array<KeyStroke, 3> held{
                {{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
                 {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")},
                 {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")}}};
            for (int i = 0; i < strayKeys; ++i) {
                const KeyStroke& k = held[std::size_t(i)];
                QWidget* target = box->focusWidget() ? box->focusWidget() : box.data();
                QTest::simulateEvent(target, true, k.key, k.modifiers, k.text, true);
                if (box)
                    QTest::simulateEvent(target, false, k.key, k.modifiers, k.text, true);
            }
            if (!box || !box->isVisible()) {
                problem_ = QStringLiteral("an auto-repeated key closed the final box");
                return;
            }
            formtesting::dismiss(box, formtesting::Dismissal(way));
            if (box)
                formtesting::mustGoSoon(*box, QLatin1String(ways[way]),
                                        [this](const QString& verdict) { problem_ = verdict; });
        });
        poll->start(5);
        ui::showFinalMessageBox(parent, text);
        if (poll && poll->isActive()) { // the box went without the timer
            problem_ = QStringLiteral("the final box closed by itself");
            poll->stop();
        }
    }

    // What the window shows and the model does not predict, or empty.
    QString differences() {
        QStringList d;
        auto expect = [&d](const QString& what, const auto& window, const auto& model) {
            if (window != model) {
                QString w, m;
                QDebug(&w).nospace() << window;
                QDebug(&m).nospace() << model;
                d << QStringLiteral("%1: window %2, model %3").arg(what, w, m);
            }
        };
        const int n = model_.question;
        const quiz::Question* shown = n >= 1 ? &questionNo(std::min(n, kQuestionCount)) : nullptr;
        expect(QStringLiteral("lblTop"), lblTop_->text(),
               shown ? ui::toQString(shown->text) : QString());
        for (int i = 0; i < kOptionCount; ++i) {
            QRadioButton* o = opt_[std::size_t(i)];
            expect(o->objectName(), o->text(),
                   shown ? ui::toQString(shown->options[std::size_t(i)]) : QString());
            expect(o->objectName() + QStringLiteral(" checked"), o->isChecked(),
                   model_.checked == i);
        }
        expect(QStringLiteral("lblanswer"), lblanswer_->text(), model_.result);
        expect(QStringLiteral("lblCorrect"), lblCorrect_->text(), model_.scoreLine);
        expect(QStringLiteral("cmdStart visible"), cmdStart_->isVisible(), model_.startVisible());
        expect(QStringLiteral("img visible"), img_->isVisible(), model_.imgVisible);
        expect(QStringLiteral("img picture"),
               img_->pixmap().isNull() ? QSize() : img_->pixmap().size(), model_.picture);
        expect(QStringLiteral("img geometry"), img_->geometry(),
               model_.picture.isValid() ? QRect(QPoint(32, 128), model_.picture)
                                        : QRect(32, 128, 393, 329));
        expect(QStringLiteral("messages"), messages_, model_.messages);
        expect(QStringLiteral("ends"), ends_, model_.ends);
        if (model_.focusSetByGame != kNoFocus) {
            expect(QStringLiteral("focus"), focusName(focusIndex()),
                   focusName(model_.focusSetByGame));
            model_.focusSetByGame = kNoFocus;
        }
        for (const auto& [widget, geometry] : std::as_const(designed_))
            if (widget)
                expect(widget->objectName() + QStringLiteral(" geometry"), widget->geometry(),
                       geometry);
        return d.join(QStringLiteral("; "));
    }

    std::mt19937 rng_;
    bool realBox_;
    Model model_;
    QStringList events_;
    QStringList messages_;
    int ends_ = 0;
    QString problem_;
    ui::Form1 form_;
    QLabel *lblTop_, *lblanswer_, *lblCorrect_, *img_;
    QPushButton *cmdStart_, *cmdGuess_;
    std::array<QRadioButton*, kOptionCount> opt_;
    QList<QPair<QPointer<QWidget>, QRect>> designed_;
};

} // namespace

class TestRandomPlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ui::installFontSubstitutes();
        previousHandler = qInstallMessageHandler(filterMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void randomEventSequences() {
        const int one = envInt("QUIZ_RANDOM_SEED", -1);
        const bool replay = one >= 0;
        const int count = replay ? 1 : envInt("QUIZ_RANDOM_SEQUENCES", kDefaultSequences);
        QElapsedTimer clock;
        clock.start();
        qint64 events = 0;
        int finished = 0, realBoxes = 0;
        for (int i = 0; i < count; ++i) {
            const unsigned seed = replay ? unsigned(one) : unsigned(i + 1);
            Sequence sequence(seed);
            const QString fault = sequence.play();
            events += sequence.events().size();
            finished += sequence.finished() ? 1 : 0;
            realBoxes += sequence.finished() && sequence.realBox() ? 1 : 0;
            if (!fault.isEmpty() || replay) {
                QString log;
                for (qsizetype e = 0; e < sequence.events().size(); ++e)
                    log += QStringLiteral("\n  %1. %2").arg(e + 1).arg(sequence.events()[e]);
                qInfo().noquote() << QStringLiteral("seed %1 (replay: QUIZ_RANDOM_SEED=%1), "
                                                    "%2 events:%3")
                                         .arg(seed)
                                         .arg(sequence.events().size())
                                         .arg(log);
            }
            if (!fault.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1, after event %2: %3")
                                     .arg(seed)
                                     .arg(sequence.events().size())
                                     .arg(fault)));
        }
        qInfo("random play: %d sequences, %lld events, %d games to the end (%d with the real "
              "box), %.1f s",
              count, events, finished, realBoxes, double(clock.elapsed()) / 1000.0);
    }
};

QTEST_MAIN(TestRandomPlay)
#include "tst_randomplay.moc"
