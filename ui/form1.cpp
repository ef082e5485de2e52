// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form1.h"

#include "announcer.h"
#include "keyrepeat.h"
#include "optionbutton.h"
#include "textcolour.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace ui {
namespace {

// The window is laid out in twips (1/1440 inch); 15 twips make one pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;

constexpr QRect twips(int left, int top, int width, int height) {
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
            height / kTwipsPerPixel};
}

QFont makeFont(const char* family, qreal pointSize) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    return font;
}

QFont sansSerif(qreal pointSize) {
    return makeFont("MS Sans Serif", pointSize);
}

void setTextColour(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString optionPlaceholderName(int index) {
    return QStringLiteral("Option %1").arg(index + 1);
}

// What a screen reader is told of the window before the start, after its title.
QString notStartedDescription() {
    return QStringLiteral("The quiz has not started. Shift+Tab goes to the start button, "
                          "Space presses it.");
}

// What a screen reader says of each picture. The fractals are not named: their names are the
// answers to the questions they illustrate.
QString pictureDescription(quiz::PictureId id) {
    switch (id) {
    case quiz::PictureId::pic1:
        return QStringLiteral("A fractal: a black figure fringed with round bulbs, edged by bands "
                              "of yellow, red, magenta and purple on a dark blue-violet ground");
    case quiz::PictureId::pic2:
        return QStringLiteral("An old engraved map of a town on a river with an island in its "
                              "middle; each of its seven bridges is marked by a green oval");
    case quiz::PictureId::pic3:
        return QStringLiteral("A fractal: blue and violet spirals on a white ground");
    }
    return {};
}

// Return, and Enter of either the main keyboard or the keypad, without other modifiers.
bool isEnter(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

const QColor kPurple(192, 0, 192);
const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 192);

// To assistive technology the window is a frame, as a top-level window is; a plain widget would be
// a filler, and Orca 48 would speak a named filler around radio buttons, the window's title, as the
// options' group each time the focus lands on one.
QAccessibleInterface* frameInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(Form1::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

Form1::Form1(GameEnd end, QWidget* parent)
    : QWidget(parent)
    , end_(std::move(end)) {
    QAccessible::installFactory(frameInterface); // once for the program; repeats are ignored
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("The Quarvel Math Quiz"));
    resize(10635 / kTwipsPerPixel, 7575 / kTwipsPerPixel);
    setFont(makeFont("Times New Roman", 8.25));

    // Children created later lie above earlier ones, so the controls are made from the bottom of
    // the stack up: labels and the picture first, then the options and the buttons.
    auto label = [this](const char* name, QRect geometry, Qt::Alignment alignment, QColor colour,
                        const char* text = "") {
        auto* l = new QLabel(this);
        l->setText(QString::fromLatin1(text));
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        l->setTextFormat(Qt::PlainText); // shown as typed: double spaces stay, nothing is markup
        l->setWordWrap(true);
        l->setAlignment(alignment | Qt::AlignTop);
        textColours_.emplace_back(l, colour);
        return l;
    };
    lblTop = label("lblTop", twips(600, 360, 9495, 1455), Qt::AlignHCenter, kGreen);
    lblTop->setFont(sansSerif(12));
    lblCorrect = label("lblCorrect", twips(7080, 6360, 615, 495), Qt::AlignLeft, kPurple);
    lblCorrect->setFont(sansSerif(8.25));
    lblCorrect->setAccessibleDescription(QStringLiteral("Score"));

    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setGeometry(twips(480, 1920, 5895, 4935));
    img->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img->setAccessibleName(QStringLiteral("Picture"));

    Label1 = label("Label1", twips(6840, 6120, 855, 255), Qt::AlignHCenter, kPurple, "Score");
    lblanswer = label("lblanswer", twips(8520, 6360, 855, 615), Qt::AlignLeft, kPurple);
    lblanswer->setAccessibleDescription(QStringLiteral("Last question"));
    Label2 =
        label("Label2", twips(8280, 6120, 1335, 255), Qt::AlignHCenter, kPurple, "Last question");

    optGroup = new QButtonGroup(this);
    const std::array<QRect, quiz::kOptionCount> optionGeometry{
        twips(6870, 1920, 3495, 450), twips(6870, 2745, 3495, 540), twips(6870, 3660, 3495, 525),
        twips(6870, 4560, 3495, 450)};
    for (int i = 0; i < quiz::kOptionCount; ++i) {
        auto* option = new OptionButton(this);
        option->setObjectName(QStringLiteral("opt(%1)").arg(i));
        option->setGeometry(optionGeometry[static_cast<std::size_t>(i)]);
        option->setFont(sansSerif(9.75));
        textColours_.emplace_back(option, i == 0 ? kBlue : kNavy);
        option->setAccessibleName(optionPlaceholderName(i));
        optGroup->addButton(option, i);
        opt[static_cast<std::size_t>(i)] = option;
    }
    cmdGuess = new QPushButton(QStringLiteral("That's My Guess"), this);
    cmdGuess->setObjectName(QStringLiteral("cmdGuess"));
    cmdGuess->setGeometry(twips(6960, 5280, 2895, 495));
    cmdGuess->setFont(sansSerif(12));

    announcer_ = new Announcer(this);
    announcer_->setWindowHint(notStartedDescription());

    cmdStart = new QPushButton(QStringLiteral("Let's Get This Show on the Road"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setGeometry(twips(2160, 600, 6135, 855));
    cmdStart->setFont(sansSerif(13.5));
    // The start button goes as it is pressed: a click leaves the keyboard focus where it was, where
    // a screen reader knows it to be, instead of passing it through a button about to vanish.
    cmdStart->setFocusPolicy(Qt::TabFocus);
    applyTextColours();

    // Keyboard focus follows the options from the top, then the answer button, then the start.
    setTabOrder(opt[0], opt[1]);
    setTabOrder(opt[1], opt[2]);
    setTabOrder(opt[2], opt[3]);
    setTabOrder(opt[3], cmdGuess);
    setTabOrder(cmdGuess, cmdStart);
    // A key held down acts once, wherever the focus is: no run of arrows or tabs.
    auto* keyRepeat = new KeyRepeatFilter(this);
    const std::array<QWidget*, 6> focusable{cmdStart, cmdGuess, opt[0], opt[1], opt[2], opt[3]};
    for (QWidget* control : focusable) {
        control->installEventFilter(keyRepeat);
        control->installEventFilter(this); // Enter goes to the window (eventFilter)
    }

    // The options form one tab stop; the arrow keys move within them. While a question is on
    // display, 1 to 4 pick an option and Enter answers (keyReleaseEvent). A held key acts once,
    // and neither button is the window's default: before the start Enter does nothing.
    auto shortcut = [this](QList<QKeySequence> keys, auto action) {
        auto* s = new QShortcut(this);
        s->setKeys(keys);
        s->setAutoRepeat(false);
        connect(s, &QShortcut::activated, this, [this, action] {
            if (flow_.questionOnDisplay())
                action();
        });
    };
    for (int i = 0; i < quiz::kOptionCount; ++i) {
        const auto digit = Qt::Key(Qt::Key_1 + i);
        shortcut({digit, Qt::KeypadModifier | digit}, [this, i] {
            OptionButton* option = opt[static_cast<std::size_t>(i)];
            option->setChecked(true);
            // A screen reader speaks the option that takes the focus, with its state; the one that
            // has the focus already is announced.
            if (option->hasFocus())
                announcer_->announceOption(option);
            else
                option->setFocus(Qt::ShortcutFocusReason);
        });
    }
    connect(cmdStart, &QPushButton::clicked, this, [this] {
        flow_.StartQuiz();
        presentQuestion();
    });
    connect(cmdGuess, &QPushButton::clicked, this, [this] {
        flow_.JudgeAnswer();
        presentQuestion();
    });

    flow_.InitQuiz(); // Load: the window is built and about to be shown
}

Form1::~Form1() = default;

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the window ends the game at any time. While the final message is up, the message
    // goes too, and the game then ends as after any dismissal of it.
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
    QWidget::closeEvent(event);
}

void Form1::changeEvent(QEvent* event) {
    // The desktop's theme changed: the face may have turned from light to dark or back.
    if (event->type() == QEvent::PaletteChange)
        applyTextColours();
    // A key that comes up in another window answers nothing here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        enterDown_ = 0;
    QWidget::changeEvent(event);
}

// Enter answers as the answer button does: when the key comes up, like a push button that acts on
// its release. What follows the answer, the next question or the final message, then comes while
// no key is down, and a screen reader, which stops what it is saying at every key press, speaks it
// whole. The window takes Enter from its controls (eventFilter); a held key's repeats do nothing.
void Form1::keyPressEvent(QKeyEvent* event) {
    if (!isEnter(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && flow_.questionOnDisplay())
        enterDown_ = event->key();
}

void Form1::keyReleaseEvent(QKeyEvent* event) {
    if (!isEnter(event)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (event->isAutoRepeat() || event->key() != enterDown_)
        return;
    enterDown_ = 0;
    if (flow_.questionOnDisplay())
        cmdGuess->click();
}

// The window takes Enter before the control with the focus sees it. Under GNOME's and GTK's
// platform themes Enter presses a focused button, as in GTK programs: it would press the option
// with the focus, which answers nothing, or start the game from the start button.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if ((press || event->type() == QEvent::KeyRelease) && isEnter(static_cast<QKeyEvent*>(event))) {
        if (press)
            keyPressEvent(static_cast<QKeyEvent*>(event));
        else
            keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::applyTextColours() {
    // The labels and options show the window's face behind their texts.
    const QColor face = palette().color(QPalette::Window);
    for (const auto& [control, design] : textColours_)
        setTextColour(control, textColourOn(design, face));
}

void Form1::presentQuestion() {
    enterDown_ = 0; // a key that went down for the question before answers nothing of this one
    if (!flow_.questionOnDisplay())
        return;
    // A player who does not see the window hears once what has just changed in it: the result of
    // the answer and the score, the new question and its picture; and the focus moves to the
    // options, where a screen reader speaks the option it lands on.
    QStringList news;
    if (!lblanswer->text().isEmpty())
        news << QStringLiteral("%1. Score %2.").arg(lblanswer->text(), lblCorrect->text());
    news << QStringLiteral("Question %1 of %2. %3")
                .arg(flow_.questionNumber())
                .arg(quiz::kQuestionCount)
                .arg(lblTop->text());
    if (!img->isHidden() && !img->accessibleDescription().isEmpty())
        news << QStringLiteral("Picture: %1.").arg(img->accessibleDescription());
    // The focus goes where the next keystroke is useful: the options' tab stop (none is selected
    // yet).
    announcer_->announceWithFocus(news.join(QLatin1Char(' ')), opt[0]);
}

void Form1::setQuestionText(std::string_view text) {
    lblTop->setText(toQString(text));
}

void Form1::setOptionCaption(int index, std::string_view caption) {
    OptionButton* option = opt[static_cast<std::size_t>(index)];
    option->setText(toQString(caption));
    // A screen reader reads an option by its caption, and by its place while it has none.
    const QString name = caption.empty() ? optionPlaceholderName(index) : QString();
    if (option->accessibleName() != name)
        option->setAccessibleName(name);
}

bool Form1::isOptionSelected(int index) const {
    return opt[static_cast<std::size_t>(index)]->isChecked();
}

void Form1::clearOption(int index) {
    // An exclusive group never lets its checked button go; lift the rule for this one step.
    optGroup->setExclusive(false);
    opt[static_cast<std::size_t>(index)]->setChecked(false);
    optGroup->setExclusive(true);
}

void Form1::setResultText(std::string_view text) {
    lblanswer->setText(toQString(text));
}

void Form1::setScoreText(std::string_view text) {
    lblCorrect->setText(toQString(text));
}

void Form1::hideStartButton() {
    announcer_->setWindowHint(QString());
    // A focused button that is hidden hands the focus on at once, and a screen reader would speak
    // the option it lands on before the first question is up. The focus goes to the options with
    // the question's announcement (presentQuestion).
    if (cmdStart->hasFocus())
        cmdStart->clearFocus();
    cmdStart->hide();
}

void Form1::showPicture(quiz::PictureId picture) {
    if (!pics_)
        pics_.emplace();
    const QPixmap& pixmap = pics_->picture(picture);
    // The view takes the picture's own size from its fixed top-left corner; never stretched.
    img->setPixmap(pixmap);
    img->resize(pixmap.deviceIndependentSize().toSize());
    img->setAccessibleDescription(pictureDescription(picture));
    img->show();
}

void Form1::hidePicture() {
    img->hide();
}

void Form1::showFinalMessage(std::string_view text) {
    end_.showMessage(this, toQString(text));
}

void Form1::endProgram() {
    end_.endProgram();
}

} // namespace ui
