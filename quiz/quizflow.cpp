// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "quiz.h"

#include <limits>
#include <stdexcept>

namespace quiz {

void checkedIncrement(std::int16_t& counter) {
    if (counter == std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("16-bit counter overflow");
    ++counter;
}

std::string scoreLine(std::int16_t score, std::int16_t question) {
    return std::to_string(score) + " / " + std::to_string(question);
}

std::string finalMessage(std::int16_t score) {
    return "You got " + std::to_string(score) + " questions correct out of 10." +
           "   Thanks for playing.";
}

void QuizFlow::InitQuiz() {
    intScore = 0;
}

void QuizFlow::StartQuiz() {
    if (intQuestion != 0) // the start button is gone once the game runs
        return;
    window_.hideStartButton();
    intQuestion = 1;
    ShowQuestion(intQuestion);
    ClearOptions();
    window_.questionCameUp(*lookUpQuestion(intQuestion), {}, {});
}

void QuizFlow::JudgeAnswer() {
    // The answer button is on the window from the start, before any question is. Pressed then,
    // the rules as first written would judge the empty options against question 1's answer index,
    // score "0 / 0" or "1 / 0" and end the game at once with "You got 1 questions correct", before
    // the player has seen a question: a stray click ending the game with a false score. Such a
    // press does nothing instead, and after the last answer the game is over.
    if (!questionOnDisplay())
        return;
    std::string_view result = "incorrect";
    if (window_.isOptionSelected(intAnswer)) {
        checkedIncrement(intScore);
        result = "correct";
    }
    window_.setResultText(result);
    window_.hidePicture();
    NextQuestion(result);
}

void QuizFlow::NextQuestion(std::string_view result) {
    const std::string score = scoreLine(intScore, intQuestion);
    window_.setScoreText(score);
    checkedIncrement(intQuestion);
    SelectQuestion();
    // FinishQuiz has ended the program when no question follows: nothing more may run.
    if (!questionOnDisplay())
        return;
    ClearOptions();
    window_.questionCameUp(*lookUpQuestion(intQuestion), result, score);
}

void QuizFlow::SelectQuestion() {
    if (intQuestion >= 2 && intQuestion <= kQuestionCount)
        ShowQuestion(intQuestion);
    else
        FinishQuiz();
}

void QuizFlow::ShowQuestion(int number) {
    const Question& question = *lookUpQuestion(number);
    if (question.picture)
        window_.showPicture(*question.picture);
    window_.setQuestionText(question.text);
    for (int i = 0; i < kOptionCount; ++i)
        window_.setOptionCaption(i, question.options[static_cast<std::size_t>(i)]);
    intAnswer = static_cast<std::int16_t>(question.answer);
}

void QuizFlow::FinishQuiz() {
    window_.showFinalMessage(finalMessage(intScore));
    window_.endProgram();
}

void QuizFlow::ClearOptions() {
    for (int i = 0; i < kOptionCount; ++i)
        window_.clearOption(i);
}

} // namespace quiz
