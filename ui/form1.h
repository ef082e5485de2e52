// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "picturestore.h"
#include "quiz/quiz.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace ui {

class Announcer;
class OptionButton;

// How a game ends. main() binds the real message box and the real end of the program; tests bind
// recorders so that a finished game does not end the test.
struct GameEnd {
    std::function<void(QWidget* parent, const QString& text)> showMessage;
    std::function<void()> endProgram;
};

// The quiz window. It builds its controls at fixed places, hands its Load and the clicks of
// cmdStart and cmdGuess to the quiz flow, and carries out the flow's window operations. Nothing is
// moved, resized or re-fonted after construction; only captions, selections, visibility and the
// picture of img change. The texts keep their design colours on a light window face; on a dark
// one they take lighter tints of the same hues, and they follow the face when the desktop's
// theme changes (textcolour.h).
class Form1 final : public QWidget, private quiz::QuizWindow {
    Q_OBJECT
public:
    explicit Form1(GameEnd end, QWidget* parent = nullptr);
    ~Form1() override;

    // Null until the first question with a picture asks for one. The game itself never asks;
    // tests use it to see that the store is made late and holds only what was shown.
    const PictureStore* pictures() const { return pics_ ? &*pics_ : nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTextColours();
    void presentQuestion();

    void setQuestionText(std::string_view text) override;
    void setOptionCaption(int index, std::string_view caption) override;
    bool isOptionSelected(int index) const override;
    void clearOption(int index) override;
    void setResultText(std::string_view text) override;
    void setScoreText(std::string_view text) override;
    void hideStartButton() override;
    void showPicture(quiz::PictureId picture) override;
    void hidePicture() override;
    void showFinalMessage(std::string_view text) override;
    void endProgram() override;

    GameEnd end_;
    quiz::QuizFlow flow_{*this};
    std::optional<PictureStore> pics_;
    // The labels and options with their design colours.
    std::vector<std::pair<QWidget*, QColor>> textColours_;
    // The Enter key that went down while the question on display was up, until it comes up and
    // answers; 0 while there is none.
    int enterDown_ = 0;

    QLabel* lblTop;
    QLabel* lblCorrect;
    QLabel* img;
    QLabel* Label1;
    QLabel* lblanswer;
    QLabel* Label2;
    std::array<OptionButton*, quiz::kOptionCount> opt;
    QButtonGroup* optGroup;
    QPushButton* cmdGuess;
    QPushButton* cmdStart; // lies over lblTop until the game starts
    Announcer* announcer_; // speaks to assistive technology only; never shown
};

} // namespace ui
