# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the tests expect the game to ask and show, written from the game's design texts and not
from the program's own table: the ten questions with their options, right answers and pictures,
the captions of the windows and buttons, the headings, the result words, the score line and the
final message. Every text here is exact, character for character: the tests compare what the
running program shows with it."""

from typing import NamedTuple, Optional

MAIN_CAPTION = "The Quarvel Math Quiz"
BOX_CAPTION = "rorezeviredavir"
START_CAPTION = "Let's Get This Show on the Road"
GUESS_CAPTION = "That's My Guess"
BOX_BUTTONS = ("OK",)  # the final message's only button
SCORE_HEADING = "Score"  # Label1, above the score line
RESULT_HEADING = "Last question"  # Label2, above the result of the last answer
RIGHT, WRONG = "correct", "incorrect"  # the result of an answer


class Picture(NamedTuple):
    file: str  # in assets/
    width: int
    height: int


class Question(NamedTuple):
    number: int
    text: str
    options: tuple
    answer: int  # index of the right option
    picture: Optional[Picture]


PIC1 = Picture("pic1.jpg", 400, 303)
PIC2 = Picture("pic2.bmp", 302, 238)
PIC3 = Picture("pic3.bmp", 256, 192)

# Every text exactly as the window shows it: some full stops are followed by two spaces, and
# question 10 ends with a space; question 1 has one space after "together.", question 6 one after
# "sin t." and question 7 one after the closing quotation mark.
QUESTIONS = (
    Question(1, "A group of six people is saying goodbye after having dinner together. Everyone in "
                "the group shakes hands with everyone else.  How many handshakes take place?",
             ("720", "15", "30", "21"), 1, None),
    Question(2, "With his Universal Law of Gravitation, he was the first to assert that the force "
                "of gravity at work among stars and planets is the same gravity at work on Earth.",
             ("Isaac Newton", "Galileo Galilei", "Nicolaus Copernicus", "Johannes Kepler"), 0,
             None),
    Question(3, "The 'Seven Bridges of Konigsberg' problem asked whether it was possible to walk "
                "over each of the bridges in this town just once.  In 1736 this mathematician "
                "proved that such a walk is impossible, and he invented graph theory.",
             ("Carl Friedrich Gauss", "Pierre-Simon Laplace", "Jacob Bernoulli",
              "Leonhard Euler"), 3, PIC2),
    Question(4, "It is generally understood that Pythagoras' relationship with the Pythagorean "
                "Theorem is:",
             ("Pythagoras invented it", "Pythagoras first proved it", "Pythagoras popularized it",
              "Pythagoras applied it to projects"), 1, None),
    Question(5, "This astronomer was the first to deduce that the orbits of the planets around the "
                "Sun are ellipses.",
             ("Galileo Galilei", "Nicolaus Copernicus", "Tycho Brahe", "Johannes Kepler"), 3, None),
    Question(6, "A snowstorm begins at t = 0 and lasts pi hours.  The rate of snowfall r is given "
                "by r = 3 sin t. How many inches of snow are on the ground when the storm is "
                "over?  (requires Calculus)",
             ("2", "4", "6", "8"), 2, None),
    Question(7, "The birthday problem asks: 'How big does a group of people have to be so that the "
                "probability that two people in the group have the same birthday is greater than "
                "50%?' How many people are needed in the group?",
             ("23", "53", "83", "183"), 0, None),
    Question(8, "This mathematician proved that there is no largest prime number.  Here is his "
                "proof: assume that the largest prime has indeed been found.  Multiply together "
                "all the prime numbers, and then add 1 to this product.  This new number is prime "
                "and is larger than any other prime.  Therefore there is no largest prime number.  "
                "Whose proof is this?",
             ("Brahmagupta", "Archimedes", "Rene Descartes", "Euclid of Alexandria"), 3, None),
    Question(9, "A French mathematician who grasped how iteration could lead to the generation of "
                "fractal images, he published in the early 20th century, before the arrival of "
                "computers.  It was only with the computational power that late-20th century "
                "computers offered that his ideas came to fruition.",
             ("Gaston Julia", "Inspector Clouseau", "Charles De Gaulle", "Julia Child"), 0, PIC3),
    Question(10, "This famous fractal is called: ",
             ("A Julia Set", "The Euler Set", "The Mandelbrot Set", "A TV Set"), 2, PIC1),
)

RIGHT_ANSWERS = tuple(q.answer for q in QUESTIONS)


def question(number):
    """Question `number`, 1 to 10."""
    return QUESTIONS[number - 1]


def score_line(right, answered):
    """The score after `answered` questions, `right` of them right: "3 / 4"."""
    return f"{right} / {answered}"


def final_message(score):
    """The final message for `score` right answers: "questions" also for one, three spaces before
    "Thanks"."""
    return f"You got {score} questions correct out of 10.   Thanks for playing."
