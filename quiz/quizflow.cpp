#include "quiz.h"

#include <limits>
#include <stdexcept>

namespace quiz {

void CheckedIncrement(std::int16_t& counter) {
    if (counter == std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("16-bit counter overflow");
    ++counter;
}

std::string ScoreLine(std::int16_t score, std::int16_t question) {
    return std::to_string(score) + " / " + std::to_string(question);
}

std::string FinalMessage(std::int16_t score) {
    return "You got " + std::to_string(score) + " questions correct out of 10." +
           "   Thanks for playing.";
}

void QuizFlow::InitQuiz() {
    intScore = 0;
}

void QuizFlow::StartQuiz() {
    if (intQuestion != 0) // the start button is gone once the game runs
        return;
    window_.HideStartButton();
    intQuestion = 1;
    ShowQuestion(intQuestion);
    ClearOptions();
}

void QuizFlow::JudgeAnswer() {
    // Before the start there is nothing to judge, and after the last answer the game is over.
    if (!QuestionOnDisplay())
        return;
    if (window_.IsOptionSelected(intAnswer)) {
        CheckedIncrement(intScore);
        window_.SetResultText("correct");
    } else {
        window_.SetResultText("incorrect");
    }
    window_.HidePicture();
    NextQuestion();
}

void QuizFlow::NextQuestion() {
    window_.SetScoreText(ScoreLine(intScore, intQuestion));
    CheckedIncrement(intQuestion);
    SelectQuestion();
    // FinishQuiz has ended the program when no question follows: nothing more may run.
    if (QuestionOnDisplay())
        ClearOptions();
}

void QuizFlow::SelectQuestion() {
    if (intQuestion >= 2 && intQuestion <= kQuestionCount)
        ShowQuestion(intQuestion);
    else
        FinishQuiz();
}

void QuizFlow::ShowQuestion(int number) {
    const Question& question = *LookUpQuestion(number);
    if (question.picture)
        window_.ShowPicture(*question.picture);
    window_.SetQuestionText(question.text);
    for (int i = 0; i < kOptionCount; ++i)
        window_.SetOptionCaption(i, question.options[static_cast<std::size_t>(i)]);
    intAnswer = static_cast<std::int16_t>(question.answer);
}

void QuizFlow::FinishQuiz() {
    window_.ShowFinalMessage(FinalMessage(intScore));
    window_.EndProgram();
}

void QuizFlow::ClearOptions() {
    for (int i = 0; i < kOptionCount; ++i)
        window_.ClearOption(i);
}

} // namespace quiz
