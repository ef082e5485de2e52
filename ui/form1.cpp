// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form1.h"

#include "accessibleroles.h"
#include "announcer.h"
#include "gamekeys.h"
#include "optionbutton.h"
#include "text.h"
#include "textcolour.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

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

QString optionPlaceholderName(int index) {
    return QStringLiteral("Option %1").arg(index + 1);
}

// What a screen reader is told of the window before the start, after its title.
QString notStartedDescription() {
    return QStringLiteral("The quiz has not started. Shift+Tab goes to the start button, "
                          "Space presses it.");
}

const QColor kPurple(192, 0, 192);
const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 192);

} // namespace

Form1::Form1(GameEnd end, QWidget* parent)
    : QWidget(parent)
    , end_(std::move(end)) {
    installAccessibleRoles();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("The Quarvel Math Quiz"));
    resize(10635 / kTwipsPerPixel, 7575 / kTwipsPerPixel);
    setFont(makeFont("Times New Roman", 8.25));
    auto* tints = new TextTints(this);

    // Children created later lie above earlier ones, so the controls are made from the bottom of
    // the stack up: labels and the picture first, then the options and the buttons.
    auto label = [this, tints](const char* name, QRect geometry, Qt::Alignment alignment,
                               QColor colour, const char* text = "") {
        auto* l = new QLabel(this);
        l->setText(QString::fromLatin1(text));
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        l->setTextFormat(Qt::PlainText); // shown as typed: double spaces stay, nothing is markup
        l->setWordWrap(true);
        l->setAlignment(alignment | Qt::AlignTop);
        tints->add(l, colour);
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
        tints->add(option, i == 0 ? kBlue : kNavy);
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

    // Keyboard focus follows the options from the top, then the answer button, then the start.
    setTabOrder(opt[0], opt[1]);
    setTabOrder(opt[1], opt[2]);
    setTabOrder(opt[2], opt[3]);
    setTabOrder(opt[3], cmdGuess);
    setTabOrder(cmdGuess, cmdStart);

    keys_ = new GameKeys(this, [this] { return flow_.questionOnDisplay(); });
    connect(keys_, &GameKeys::optionPicked, this, &Form1::pickOption);
    connect(keys_, &GameKeys::answered, cmdGuess, &QPushButton::click);
    connect(cmdStart, &QPushButton::clicked, this, [this] {
        if (end_.prepareMessage)
            end_.prepareMessage(this);
        flow_.StartQuiz();
    });
    connect(cmdGuess, &QPushButton::clicked, this, [this] { flow_.JudgeAnswer(); });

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

void Form1::pickOption(int index) {
    OptionButton* option = opt[static_cast<std::size_t>(index)];
    option->setChecked(true);
    // A screen reader speaks the option that takes the focus, with its state; the one that has
    // the focus already is announced.
    if (option->hasFocus())
        announcer_->announceOption(option);
    else
        option->setFocus(Qt::ShortcutFocusReason);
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
    // the option it lands on before the first question is up. The focus goes to the options as
    // the question comes up (questionCameUp).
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

void Form1::questionCameUp(const quiz::Question& question, std::string_view lastResult,
                           std::string_view lastScore) {
    keys_->questionCameUp();
    // A player who does not see the window hears once what has just changed in it, and the focus
    // goes where the next keystroke is useful: the options' tab stop (none is selected yet).
    announcer_->questionCameUp(question, lastResult, lastScore, opt[0]);
}

void Form1::showFinalMessage(std::string_view text) {
    end_.showMessage(this, toQString(text));
}

void Form1::endProgram() {
    end_.endProgram();
}

} // namespace ui
