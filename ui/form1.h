// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "picturestore.h"
#include "quiz/quiz.h"

#include <array>
#include <functional>
#include <optional>

#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace ui {

class Announcer;
class GameKeys;
class OptionButton;

// How a game ends. main() binds the real message box and the real end of the program; tests bind
// recorders so that a finished game does not end the test.
struct GameEnd {
    std::function<void(QWidget* parent, const QString& text)> showMessage;
    std::function<void()> endProgram;
    // Called as the game starts, long before showMessage: the real box is built then (see
    // finalmessage.h). May be left empty.
    std::function<void(QWidget* parent)> prepareMessage = nullptr;
};

// The quiz window. It builds its controls at fixed places, hands its Load and the clicks of
// cmdStart and cmdGuess to the quiz flow, and carries out the flow's window operations. Nothing is
// moved, resized or re-fonted after construction; only captions, selections, visibility and the
// picture of img change. Beside it: its keys (GameKeys), what it tells a screen reader
// (Announcer), its texts' colours on the window's face (TextTints).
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

private:
    void pickOption(int index);

    void setQuestionText(std::string_view text) override;
    void setOptionCaption(int index, std::string_view caption) override;
    bool isOptionSelected(int index) const override;
    void clearOption(int index) override;
    void setResultText(std::string_view text) override;
    void setScoreText(std::string_view text) override;
    void hideStartButton() override;
    void showPicture(quiz::PictureId picture) override;
    void hidePicture() override;
    void questionCameUp(const quiz::Question& question, std::string_view lastResult,
                        std::string_view lastScore) override;
    void showFinalMessage(std::string_view text) override;
    void endProgram() override;

    GameEnd end_;
    quiz::QuizFlow flow_{*this};
    std::optional<PictureStore> pics_;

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
    GameKeys* keys_;
};

} // namespace ui
