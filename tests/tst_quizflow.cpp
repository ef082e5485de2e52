// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The quiz rules against a window stand-in that records every operation in order.
//
// GoogleTest registers each test through an object made before main(), which clazy's check of
// non-POD statics would report at every TEST; a test program's start-up is not worth that check.
// clazy:excludeall=non-pod-global-static
#include "quiz/quiz.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quiz::PictureId;
using quiz::QuestionTable;

// Drives quiz::QuizFlow without a real window and compares what it tells the window, line by line,
// with expected text. RecordingWindow turns calls into log lines and feeds back the selected
// option; questionLines(), kClearAll and concat() build the lines a step should leave, with the
// texts taken from the quiz's own table. WholeGame plays the complete games in kGames this way,
// and the QuizFlow tests cover calls that come too early, too late or twice. The remaining tests
// pin the counter limit and the question table itself.
std::string name(PictureId id) {
    return id == PictureId::pic1 ? "pic1" : id == PictureId::pic2 ? "pic2" : "pic3";
}

// Records the operations as short lines ("lblTop=...", "clear 2", ...); a test sets the option
// the player has selected before each answer. That the real window's options end up cleared is
// the window tests' business.
class RecordingWindow final : public quiz::QuizWindow {
public:
    std::vector<std::string> log;
    // clearOption() only logs and leaves this alone, so a selection stays until the test changes
    // it.
    int selected = -1; // the option the player has selected, -1 for none
    int messages = 0;
    int ends = 0;

    void setQuestionText(std::string_view text) override { add("lblTop=", text); }
    void setOptionCaption(int i, std::string_view caption) override {
        add("opt(" + std::to_string(i) + ")=", caption);
    }
    bool isOptionSelected(int i) const override {
        reads.push_back(i);
        return selected == i;
    }
    void clearOption(int i) override { add("clear ", std::to_string(i)); }
    void setResultText(std::string_view text) override { add("lblanswer=", text); }
    void setScoreText(std::string_view text) override { add("lblCorrect=", text); }
    void hideStartButton() override { add("hide cmdStart", ""); }
    void showPicture(PictureId id) override { add("img=", name(id)); }
    void hidePicture() override { add("hide img", ""); }
    void questionCameUp(const quiz::Question& question, std::string_view lastResult,
                        std::string_view lastScore) override {
        // Question 1 has no earlier answer, so both texts are empty and the line is just "came up
        // 1". After a right first answer it reads "came up 2 after correct, 1 / 1".
        add("came up " + std::to_string(question.number),
            lastResult.empty() && lastScore.empty()
                ? std::string()
                : " after " + std::string(lastResult) + ", " + std::string(lastScore));
    }
    void showFinalMessage(std::string_view text) override {
        ++messages;
        add("message=", text);
    }
    void endProgram() override {
        ++ends;
        add("end", "");
    }

    // Kept apart from log, so that reads do not turn up among the compared lines; mutable because
    // isOptionSelected() is const.
    mutable std::vector<int> reads; // indexes of the options whose state was read

    // The lines recorded since the mark, and a new mark.
    std::vector<std::string> since(std::size_t& mark) const {
        // The mark must not exceed the log size, which holds because log only grows. A second call
        // with nothing new recorded returns an empty list.
        std::vector<std::string> lines(log.begin() + static_cast<std::ptrdiff_t>(mark), log.end());
        mark = log.size();
        return lines;
    }

private:
    void add(const std::string& what, std::string_view value) {
        log.push_back(what + std::string(value));
    }
};

std::string line(const char* what, std::string_view value) {
    return what + std::string(value);
}

// What ShowQuestion writes for question n, in order.
std::vector<std::string> questionLines(int n) {
    // Dereferenced unchecked, so n has to be from 1 to kQuestionCount; lookUpQuestion() gives null
    // for 0 and 11.
    const quiz::Question& q = *quiz::lookUpQuestion(n);
    std::vector<std::string> lines;
    if (q.picture)
        lines.push_back("img=" + name(*q.picture));
    lines.push_back(line("lblTop=", q.text));
    for (int i = 0; i < quiz::kOptionCount; ++i)
        lines.push_back("opt(" + std::to_string(i) + ")=" + std::string(q.options[std::size_t(i)]));
    return lines;
}

const std::vector<std::string> kClearAll{"clear 0", "clear 1", "clear 2", "clear 3"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// How the player answers each of the ten questions.
enum class Pick { Right, Wrong, Nothing };

// One full game and what it should show. The three lists run in step, entry n - 1 belonging to
// question n, and WholeGame indexes them unchecked, so each needs kQuestionCount entries.
struct Game {
    const char* name;
    std::vector<Pick> picks;
    std::vector<std::string> results; // lblanswer after each answer
    std::vector<std::string> scores;  // lblCorrect after each answer
    std::string message;
};

constexpr auto R = Pick::Right;
constexpr auto W = Pick::Wrong;
constexpr auto N = Pick::Nothing;
const char* const C = "correct";
const char* const I = "incorrect";

// Scores are written out rather than computed, so a counting error in the flow cannot repeat
// itself here. In Mixed, leaving question 4 unanswered moves 2 / 3 to 2 / 4: the total grows, the
// score does not.
const Game kGames[] = {
    {"AllRight",
     {R, R, R, R, R, R, R, R, R, R},
     {C, C, C, C, C, C, C, C, C, C},
     {"1 / 1", "2 / 2", "3 / 3", "4 / 4", "5 / 5", "6 / 6", "7 / 7", "8 / 8", "9 / 9", "10 / 10"},
     "You got 10 questions correct out of 10.   Thanks for playing."},
    {"AllWrong",
     {W, W, W, W, W, W, W, W, W, W},
     {I, I, I, I, I, I, I, I, I, I},
     {"0 / 1", "0 / 2", "0 / 3", "0 / 4", "0 / 5", "0 / 6", "0 / 7", "0 / 8", "0 / 9", "0 / 10"},
     "You got 0 questions correct out of 10.   Thanks for playing."},
    {"NothingSelected",
     {N, N, N, N, N, N, N, N, N, N},
     {I, I, I, I, I, I, I, I, I, I},
     {"0 / 1", "0 / 2", "0 / 3", "0 / 4", "0 / 5", "0 / 6", "0 / 7", "0 / 8", "0 / 9", "0 / 10"},
     "You got 0 questions correct out of 10.   Thanks for playing."},
    {"OnlyTheLastRight",
     {N, W, N, W, N, W, N, W, N, R},
     {I, I, I, I, I, I, I, I, I, C},
     {"0 / 1", "0 / 2", "0 / 3", "0 / 4", "0 / 5", "0 / 6", "0 / 7", "0 / 8", "0 / 9", "1 / 10"},
     "You got 1 questions correct out of 10.   Thanks for playing."},
    {"Mixed",
     {R, W, R, N, R, R, W, R, N, R},
     {C, I, C, I, C, C, I, C, I, C},
     {"1 / 1", "1 / 2", "2 / 3", "2 / 4", "3 / 5", "4 / 6", "4 / 7", "5 / 8", "5 / 9", "6 / 10"},
     "You got 6 questions correct out of 10.   Thanks for playing."},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Game;
// a failure then shows the game's name instead of raw bytes.
void PrintTo(const Game& game, std::ostream* out) {
    *out << game.name;
}

class WholeGame : public testing::TestWithParam<Game> {};

// Plays a game and checks, answer by answer, every operation the flow performs in its order.
TEST_P(WholeGame, EveryAnswerShowsResultScoreAndNextQuestion) {
    const Game& game = GetParam();
    RecordingWindow window;
    quiz::QuizFlow flow(window);
    std::size_t mark = 0;

    flow.InitQuiz();
    EXPECT_TRUE(window.since(mark).empty()) << "Load only resets the score";

    flow.StartQuiz();
    EXPECT_EQ(window.since(mark),
              concat({{"hide cmdStart"}, questionLines(1), kClearAll, {"came up 1"}}));

    for (int n = 1; n <= quiz::kQuestionCount; ++n) {
        const quiz::Question& q = QuestionTable[std::size_t(n - 1)];
        const Pick pick = game.picks[std::size_t(n - 1)];
        // A wrong pick is the option after the right one, wrapping round: answer 1 gives 2, and
        // answer 3 gives 0. Nothing becomes -1, which matches no option.
        window.selected = pick == R ? q.answer : pick == W ? (q.answer + 1) % 4 : -1;
        // Emptied for each answer, or the check below would also see the reads of earlier ones.
        window.reads.clear();

        flow.JudgeAnswer();

        EXPECT_EQ(window.reads, std::vector<int>{q.answer}) << "only the right option is read";
        // The old picture is hidden before the next question is shown. With the order reversed,
        // question 3's picture would vanish as soon as it came up.
        const auto head = std::vector<std::string>{
            line("lblanswer=", game.results[std::size_t(n - 1)]), "hide img",
            line("lblCorrect=", game.scores[std::size_t(n - 1)])};
        const std::string cameUp = "came up " + std::to_string(n + 1) + " after " +
                                   game.results[std::size_t(n - 1)] + ", " +
                                   game.scores[std::size_t(n - 1)];
        const auto tail = n < quiz::kQuestionCount
                              ? concat({questionLines(n + 1), kClearAll, {cameUp}})
                              : std::vector<std::string>{line("message=", game.message), "end"};
        EXPECT_EQ(window.since(mark), concat({head, tail})) << "answer to question " << n;
    }
    EXPECT_EQ(window.messages, 1);
    EXPECT_EQ(window.ends, 1);
    EXPECT_FALSE(flow.questionOnDisplay());
}

// The last argument makes each game's name the suffix of its test, so the names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Patterns, WholeGame, testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuizFlow, AnswerBeforeTheStartIsIgnoredAndAGameCanFollow) {
    RecordingWindow window;
    quiz::QuizFlow flow(window);
    flow.InitQuiz();
    for (int selected : {0, -1, 3}) {
        window.selected = selected;
        flow.JudgeAnswer();
    }
    EXPECT_TRUE(window.log.empty());
    EXPECT_TRUE(window.reads.empty());

    flow.StartQuiz();
    window.selected = 1; // question 1's right option
    flow.JudgeAnswer();
    EXPECT_EQ(window.log.back(), "came up 2 after correct, 1 / 1");
    // Searched for rather than expected at the end, because the lines of question 2 follow the
    // score. A total of 1 shows that the three early answers were not counted.
    EXPECT_NE(std::find(window.log.begin(), window.log.end(), "lblCorrect=1 / 1"),
              window.log.end());
    EXPECT_EQ(flow.questionNumber(), 2);
}

TEST(QuizFlow, NothingRunsAfterTheEndOfTheGame) {
    RecordingWindow window;
    quiz::QuizFlow flow(window);
    flow.InitQuiz();
    flow.StartQuiz();
    for (int n = 0; n < quiz::kQuestionCount; ++n)
        flow.JudgeAnswer();
    const auto logged = window.log.size();

    flow.JudgeAnswer();
    flow.StartQuiz();
    EXPECT_EQ(window.log.size(), logged);
    EXPECT_EQ(window.ends, 1);
    // One past the last question: the number stays there once the game is over, and StartQuiz()
    // does not set it back to 1.
    EXPECT_EQ(flow.questionNumber(), 11);
}

TEST(QuizFlow, StartingTwiceDoesNotRestartTheGame) {
    RecordingWindow window;
    quiz::QuizFlow flow(window);
    flow.InitQuiz();
    flow.StartQuiz();
    flow.JudgeAnswer();
    const auto logged = window.log.size();
    // Were this taken as a new start, the log would gain the lines of question 1 and the number
    // would drop back to 1.
    flow.StartQuiz();
    EXPECT_EQ(window.log.size(), logged);
    EXPECT_EQ(flow.questionNumber(), 2);
}

TEST(Counters, IncrementStopsAtTheTopOfTheRangeInsteadOfWrapping) {
    // One below the limit: the first increment reaches 32767, and the second has to throw and
    // leave that value in place.
    std::int16_t counter = std::numeric_limits<std::int16_t>::max() - 1;
    quiz::checkedIncrement(counter);
    EXPECT_EQ(counter, std::numeric_limits<std::int16_t>::max());
    EXPECT_THROW(quiz::checkedIncrement(counter), std::overflow_error);
    EXPECT_EQ(counter, std::numeric_limits<std::int16_t>::max());
}

TEST(QuestionTable, RightAnswersAndPicturesAreThoseOfTheQuiz) {
    const int answers[] = {1, 0, 3, 1, 3, 2, 0, 3, 0, 2};
    for (int n = 1; n <= quiz::kQuestionCount; ++n) {
        const quiz::Question* q = quiz::lookUpQuestion(n);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->answer, answers[n - 1]) << "question " << n;
    }
    // picture is optional, and an empty one compares unequal, so a missing picture fails the check
    // without being dereferenced.
    EXPECT_EQ(quiz::lookUpQuestion(3)->picture, PictureId::pic2);
    EXPECT_EQ(quiz::lookUpQuestion(9)->picture, PictureId::pic3);
    EXPECT_EQ(quiz::lookUpQuestion(10)->picture, PictureId::pic1);
    int withPicture = 0;
    for (const auto& q : QuestionTable)
        withPicture += q.picture ? 1 : 0;
    // Together with the three checks above, this rules out a picture on any other question.
    EXPECT_EQ(withPicture, 3);
    EXPECT_EQ(quiz::lookUpQuestion(0), nullptr);
    EXPECT_EQ(quiz::lookUpQuestion(11), nullptr);
}

// Spacing is part of the text: double spaces after some full stops and a trailing space stay.
TEST(QuestionTable, TextsKeepTheirSpacing) {
    struct Case {
        int question;
        const char* excerpt;
    } const cases[] = {
        {1, "together. Everyone"},
        {1, "else.  How"},
        {3, "once.  In 1736"},
        {6, "sin t. How"},
        {6, "over?  (requires Calculus)"},
        {7, "50%?' How"},
        {8, "prime.  Therefore"},
        {9, "computers.  It was"},
        {10, "is called: "},
    };
    for (const auto& c : cases)
        EXPECT_NE(quiz::lookUpQuestion(c.question)->text.find(c.excerpt), std::string_view::npos)
            << "question " << c.question << ": " << c.excerpt;
    // The search above would accept the excerpt anywhere; this ties the trailing space to the very
    // end.
    EXPECT_EQ(quiz::lookUpQuestion(10)->text.back(), ' ');
    // The same answer stands in several questions with its own right index.
    EXPECT_EQ(quiz::lookUpQuestion(2)->options[3], "Johannes Kepler");
    // Option 3 is right for question 5 but not for question 2, whose right index is 0, so the text
    // alone does not tell whether an option is right.
    EXPECT_EQ(quiz::lookUpQuestion(5)->options[3], "Johannes Kepler");
}

} // namespace
