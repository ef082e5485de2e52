// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The quiz: one game of ten questions, judged and scored, then the final message and the end.
//
// Map of the program
//   quiz/   QuizFlow (this header) holds the three counters and runs the game; it knows the window
//           only through QuizWindow. QuestionTable (questiontable.h) is the constant question data.
//           Nothing in quiz/ includes a Qt header.
//   ui/     Form1 owns a QuizFlow, builds the controls at their places, implements QuizWindow and
//           forwards its Load and the two button clicks to InitQuiz, StartQuiz and JudgeAnswer.
//           Beside it, each with one job: GameKeys (the game's keys: digits, Enter on release, a
//           held key acts once), Announcer (what a screen reader is told as a question comes up),
//           TextTints (the texts' colours on the window's face), PictureStore (decodes the
//           built-in pictures on first request), the final message box. main.cpp binds the real
//           message box and the real end of the program.
//   platform/  what the program mends in the toolkit, each where the toolkit needs it: held keys
//           on X11 (x11autorepeat.h), the close request of a window behind the final message
//           (closerequest.h).
//
// A typical event: the answer button is pressed while question 4 is on display. JudgeAnswer reads
// whether option intAnswer is selected, scores it, writes "correct" or "incorrect", hides the
// picture; NextQuestion writes the score line "s / 4", counts on to 5 and SelectQuestion shows
// question 5; last, all four options are cleared and the window is told that question 5 has
// come up, after a right or wrong answer and with what score. After question 10 the same path
// ends in FinishQuiz: the final message, then the end of the program.
#pragma once

#include "questiontable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quiz {

// The operations the flow needs of the main window and of the platform, in the window's terms.
class QuizWindow {
public:
    virtual void setQuestionText(std::string_view text) = 0;                // lblTop
    virtual void setOptionCaption(int index, std::string_view caption) = 0; // opt(index)
    virtual bool isOptionSelected(int index) const = 0;                     // opt(index) Value
    virtual void clearOption(int index) = 0;               // afterwards opt(index) is not selected
    virtual void setResultText(std::string_view text) = 0; // lblanswer: "correct" / "incorrect"
    virtual void setScoreText(std::string_view text) = 0;  // lblCorrect: the score line
    virtual void hideStartButton() = 0;                    // cmdStart, for good
    // Fetches the picture from the picture store, puts it into img and shows img.
    virtual void showPicture(PictureId picture) = 0;
    // Hides img; the picture it holds stays assigned.
    virtual void hidePicture() = 0;
    // A question has come up: its texts are set and its options cleared. From the second question
    // on, lastResult and lastScore are what lblanswer and lblCorrect now show of the answer
    // before it; for the first they are empty.
    virtual void questionCameUp(const Question& question, std::string_view lastResult,
                                std::string_view lastScore) = 0;
    // Modal box with the text, one OK button, no icon; returns however it is dismissed.
    virtual void showFinalMessage(std::string_view text) = 0;
    // Closes every window and ends the process with status 0.
    virtual void endProgram() = 0;

protected:
    // Not copyable: a copy made through the interface would slice the window.
    QuizWindow() = default;
    QuizWindow(const QuizWindow&) = delete;
    QuizWindow& operator=(const QuizWindow&) = delete;
    ~QuizWindow() = default;
};

// Adds 1 to a 16-bit counter; throws std::overflow_error instead of wrapping round.
void checkedIncrement(std::int16_t& counter);

// "s / k": right answers so far, then questions answered.
std::string scoreLine(std::int16_t score, std::int16_t question);

// The text of the final message box; "10" is the length of the quiz, not computed.
std::string finalMessage(std::int16_t score);

class QuizFlow {
public:
    explicit QuizFlow(QuizWindow& window)
        : window_(window) {}
    QuizFlow(const QuizFlow&) = delete;
    QuizFlow& operator=(const QuizFlow&) = delete;

    // Entry points, one per event of the main window.
    void InitQuiz();    // Load of Form1
    void StartQuiz();   // Click of cmdStart
    void JudgeAnswer(); // Click of cmdGuess

    // True from the start until the tenth answer: a question waits for its answer.
    bool questionOnDisplay() const { return intQuestion >= 1 && intQuestion <= kQuestionCount; }

    std::int16_t questionNumber() const { return intQuestion; }

private:
    void ShowQuestion(int number);
    void NextQuestion(std::string_view result);
    void SelectQuestion();
    void FinishQuiz();
    void ClearOptions();

    QuizWindow& window_;
    std::int16_t intAnswer = 0;   // right option of the question on display
    std::int16_t intScore = 0;    // questions answered right so far
    std::int16_t intQuestion = 0; // question on display, 1 to 10; 0 before the start, 11 at the end
};

} // namespace quiz
