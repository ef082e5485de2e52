// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The ten questions of the quiz: always the same, always in this order.
//
// Every text is shown exactly as it stands here; some full stops are followed by two spaces and
// question 10 ends with a space. Nothing is trimmed, collapsed or shuffled.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quiz {

// The three built-in pictures; the window's picture store holds one picture for each.
enum class PictureId { pic1, pic2, pic3 };

inline constexpr int kOptionCount = 4;
inline constexpr int kQuestionCount = 10;

struct Question {
    int number; // 1 to 10; also the question counter's value while it is on display
    std::string_view text;
    std::array<std::string_view, kOptionCount> options;
    int answer; // index of the right option
    std::optional<PictureId> picture;
};

inline constexpr std::array<Question, kQuestionCount> QuestionTable{{
    {1,
     "A group of six people is saying goodbye after having dinner together. Everyone in the group "
     "shakes hands with everyone else.  How many handshakes take place?",
     {"720", "15", "30", "21"},
     1,
     std::nullopt},
    {2,
     "With his Universal Law of Gravitation, he was the first to assert that the force of gravity "
     "at work among stars and planets is the same gravity at work on Earth.",
     {"Isaac Newton", "Galileo Galilei", "Nicolaus Copernicus", "Johannes Kepler"},
     0,
     std::nullopt},
    {3,
     "The 'Seven Bridges of Konigsberg' problem asked whether it was possible to walk over each of "
     "the bridges in this town just once.  In 1736 this mathematician proved that such a walk is "
     "impossible, and he invented graph theory.",
     {"Carl Friedrich Gauss", "Pierre-Simon Laplace", "Jacob Bernoulli", "Leonhard Euler"},
     3,
     PictureId::pic2},
    {4,
     "It is generally understood that Pythagoras' relationship with the Pythagorean Theorem is:",
     {"Pythagoras invented it", "Pythagoras first proved it", "Pythagoras popularized it",
      "Pythagoras applied it to projects"},
     1,
     std::nullopt},
    {5,
     "This astronomer was the first to deduce that the orbits of the planets around the Sun are "
     "ellipses.",
     {"Galileo Galilei", "Nicolaus Copernicus", "Tycho Brahe", "Johannes Kepler"},
     3,
     std::nullopt},
    {6,
     "A snowstorm begins at t = 0 and lasts pi hours.  The rate of snowfall r is given by r = 3 "
     "sin t. How many inches of snow are on the ground when the storm is over?  (requires "
     "Calculus)",
     {"2", "4", "6", "8"},
     2,
     std::nullopt},
    {7,
     "The birthday problem asks: 'How big does a group of people have to be so that the "
     "probability that two people in the group have the same birthday is greater than 50%?' How "
     "many people are needed in the group?",
     {"23", "53", "83", "183"},
     0,
     std::nullopt},
    {8,
     "This mathematician proved that there is no largest prime number.  Here is his proof: assume "
     "that the largest prime has indeed been found.  Multiply together all the prime numbers, and "
     "then add 1 to this product.  This new number is prime and is larger than any other prime.  "
     "Therefore there is no largest prime number.  Whose proof is this?",
     {"Brahmagupta", "Archimedes", "Rene Descartes", "Euclid of Alexandria"},
     3,
     std::nullopt},
    {9,
     "A French mathematician who grasped how iteration could lead to the generation of fractal "
     "images, he published in the early 20th century, before the arrival of computers.  It was "
     "only with the computational power that late-20th century computers offered that his ideas "
     "came to fruition.",
     {"Gaston Julia", "Inspector Clouseau", "Charles De Gaulle", "Julia Child"},
     0,
     PictureId::pic3},
    {10,
     "This famous fractal is called: ",
     {"A Julia Set", "The Euler Set", "The Mandelbrot Set", "A TV Set"},
     2,
     PictureId::pic1},
}};

// The entry for question `number`, or nullptr when no question has that number.
constexpr const Question* lookUpQuestion(int number) {
    if (number < 1 || number > kQuestionCount)
        return nullptr;
    return &QuestionTable[static_cast<std::size_t>(number - 1)];
}

namespace detail {
constexpr bool tableIsWellFormed() {
    int expected = 1;
    for (const Question& q : QuestionTable) {
        if (q.number != expected++ || q.answer < 0 || q.answer >= kOptionCount)
            return false;
        for (std::string_view option : q.options)
            if (option.empty())
                return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::tableIsWellFormed(), "questions are numbered 1..10 with a right index 0..3");

} // namespace quiz
