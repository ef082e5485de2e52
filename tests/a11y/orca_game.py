# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a blind player hears: a whole game with the real screen reader, Orca.

    orca_game.py --program PATH --shots DIR CASE

The game runs in a private X server with Orca in a private session (driver.screenreader), played
with real keys through XTEST, each held down as long as a person holds one; in the gnome_ case,
natively on Wayland inside a private GNOME Shell, whose remote desktop types the keys the same
way, which Orca gets through the compositor as a player's. It is played in one of three ways
(the table CASES at the end):

  digits  1 to 4 and Enter, as the README tells, answering right and wrong by turns;
  arrows  Down and Up to an option, Space on it, Tab to the answer button and Space;
  first   started by a click on the start button, then option 1 and Enter every time: the pick
          never moves the focus.

After each key the test waits, with a deadline, for what Orca must say next, in order:

  at launch      the window's title; how to start (once) and the option that has the focus, in
                 the order of a question's news and option below;
  a question     once, when it comes up: from question 2 on the result and the score, then
                 "Question n of 10", its text and, on 3, 9 and 10, what the picture shows; and
                 the first option, where the focus then rests, also when it was there already.
                 Orca 43 speaks this news as a notification, with the role word before it, and
                 then the option; Orca 48 and 51 speak it as an announcement, without a role
                 word, after the option (Orca 51 speaks an option that kept the focus after the
                 news). Neither may be cut short: Orca stops what it is saying at a focus move,
                 and no such stop may come between the two;
  a pick or move the option's caption and whether it is selected, and nothing else;
  the end        the final message with its caption and button, whole: nothing stops Orca's
                 speech from the message's caption to the player's next key, Enter (Space in the
                 arrows game), which ends the program with status 0.

Last, every question's text and the final message must have been heard exactly once in the whole
game, the window's title and how to start never after the launch, no picture's description may
name its question's answer, and the game may have printed nothing of its own. Utterances are
compared by what they say, not by the full stop at their end, which Orca 51 mostly leaves out.
What Orca said after each key stays in DIR/TEST-heard.txt, beside Orca's debug output and the
program's.
"""

import os
import sys
import tempfile

from driver.cases import Case, main
from driver.desktopbus import SessionBus
from driver.layout import CMD_START
from driver.program import own_output
from driver.proc import Failure
from driver.questions import BOX_CAPTION, MAIN_CAPTION, QUESTIONS, final_message
from driver.screenreader import INTERRUPTED, Orca, meaning

STEP_SECONDS = 20  # the longest Orca may take to say what one key brings, on a busy machine

HOW_TO_START = "The quiz has not started. Shift+Tab goes to the start button, Space presses it."


def button_role():
    """The role word Orca speaks after a push button's name: the accessibility library's name
    for the role, "push button" in at-spi2-core 2.46 (Debian 12), "button" in 2.56 (Debian 13)."""
    import gi  # pylint: disable=import-outside-toplevel
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi  # pylint: disable=import-outside-toplevel
    return Atspi.role_get_name(Atspi.Role.PUSH_BUTTON)


# What each picture shows, as a few words of its description.
PICTURES = {3: "seven bridges", 9: "blue and violet spirals", 10: "bands of yellow, red"}

# --- What Orca says --------------------------------------------------------------------------
# Orca's utterances are matched in one text, one utterance a line: "\nX\n" is a whole utterance,
# a phrase without line breaks may stand anywhere in one.

def utterances(*said):
    return "\n" + "\n".join(said) + "\n"


def unbroken(phrases, said):
    """Whether Orca spoke the phrases in order without stopping its speech between the first
    and the last."""
    text = utterances(*said)
    phrases = [meaning(p) for p in phrases]
    start = at = text.find(phrases[0])
    for phrase in phrases:
        at = text.find(phrase, at)
        if at < 0:
            return False
        at += len(phrase.rstrip("\n"))
    return utterances(INTERRUPTED) not in text[start:at]


def orca_release():
    """Orca's major version: 43 on Debian 12, 48 on Debian 13, 51 on Debian testing."""
    from orca import orca_platform  # pylint: disable=import-outside-toplevel
    return int(orca_platform.version.split(".")[0])


# What this machine's accessibility library and Orca say, learnt as a game begins (learn()):
# listing the cases needs neither.
BUTTON = START_BUTTON = ANSWER_BUTTON = ORCA = NEWS_ROLE = None


def learn():
    global BUTTON, START_BUTTON, ANSWER_BUTTON, ORCA, NEWS_ROLE  # pylint: disable=global-statement
    BUTTON = button_role()
    START_BUTTON = f"Let's Get This Show on the Road {BUTTON}."
    ANSWER_BUTTON = f"That's My Guess {BUTTON}."
    ORCA = orca_release()
    # Orca 48 speaks an announcement as it is; Orca 43 speaks the notification's role before it.
    NEWS_ROLE = "" if ORCA >= 48 else "notification "


def lands_on(caption, selected):
    """The focus moves to an option: its caption and state, and nothing before them (no group,
    no window)."""
    state = "selected radio button" if selected else "not selected radio button"
    if ORCA >= 48:
        return [utterances(f"{caption} {state}.")]
    return [utterances(f"{caption}.", state)]


def news_and_option(news, option):
    """News, and the focus moving to an option, at once: the order in which each Orca speaks both
    in whole (see ui/announcer.h)."""
    return option + news if ORCA >= 48 else news + option


def picked_in_place(caption):
    """An option is picked by its digit while it has the focus already."""
    return [f"{caption}, selected"]


def news_and_option_in_place(news, caption):
    """News, and the option that keeps the focus taking a new caption. Orca 43 cannot say the
    caption from Qt 6.4's report of it, so the news ends with the option; Orca 48 speaks the
    option itself as its caption changes, before the news; Orca 51 speaks it after the news, as
    a change of name, without its role."""
    if ORCA >= 51:
        return news + [utterances(f"{caption} not selected")]
    if ORCA >= 48:
        return lands_on(caption, False) + news
    return news + [f"{caption}, not selected.\n"]


class Player:
    """Plays by keys and knows, for each key, what Orca must say next."""

    def __init__(self, game, speech, questions, transcript):
        self.game, self.speech, self.questions = game, speech, questions
        self.transcript = transcript
        self.question = 0  # on display, 1 to 10; 0 before the start
        self.focus = 0  # the option with the focus, or "guess" / "start"
        self.right = 0
        self.launched = 0  # utterances at launch
        self.final_said = None  # where the final message began to be told

    def caption(self, i):
        return self.questions[self.question - 1].options[i] if self.question else f"Option {i + 1}"

    def press(self, key, expected, what, whole=()):
        """Presses the key and waits for the expected phrases, in order; from the first phrase of
        `whole` to the last, Orca must not stop speaking."""
        self.act(lambda: self.game.type(key), key, expected, what, whole)

    def act(self, action, name, expected, what, whole=()):
        """Does what the player does (a key, a click, named `name`) and waits for the expected
        phrases as press() does."""
        mark = self.speech.mark()
        action()
        heard = self.speech.wait_for(expected, mark, STEP_SECONDS)
        said = self.speech.since(mark)
        self.transcript.append(f"{name:10} {' | '.join(said)}")
        if heard and whole and not unbroken(whole, said):
            raise Failure(f"{what}: after {name} Orca cut short its speech between "
                          f"{whole[0].strip()!r} and {whole[-1].strip()!r}:\n"
                          + "\n".join(f"    {s!r}" for s in said))
        if not heard:
            raise Failure(f"{what}: after {name} Orca should have said, in this order,\n"
                          + "\n".join(f"    {e.strip()!r}" for e in expected)
                          + f"\n  but within {STEP_SECONDS} s it said\n"
                          + "\n".join(f"    {s!r}" for s in said))

    def dismiss(self, box, key):
        """The key (Return, Space) on the final message's button, once nothing has stopped Orca's
        speech since the message came: the player heard it whole."""
        said = self.speech.since(self.final_said)
        start = next(i for i, u in enumerate(said) if u.startswith("alert"))
        if INTERRUPTED in said[start:]:
            raise Failure("Orca stopped the final message before the player's next key: "
                          + " | ".join(said))
        self.game.focus(box)
        self.game.type(key)

    def comes_up(self, number, last=None):
        """What is said once when a question comes up: the last result and score, the question,
        its picture."""
        first = f"{last[0]}. Score {last[1]}." if last else f"Question {number} of 10."
        said = ["\n" + NEWS_ROLE + first]
        if last:
            said += [f"Question {number} of 10."]
        said += [self.questions[number - 1].text]
        if number in PICTURES:
            said += ["Picture:", PICTURES[number]]
        return said

    def launch(self):
        expected = ["\n" + MAIN_CAPTION] + news_and_option([HOW_TO_START],
                                                          lands_on("Option 1", False))
        if not self.speech.wait_for(expected, 0, STEP_SECONDS):
            raise Failure("at launch Orca should have said " + repr(expected)
                          + f", in this order; it said {self.speech.since(0)}")
        said = self.speech.since(0)
        self.transcript.append(f"{'(launch)':10} {' | '.join(said)}")
        if "\n".join(said).count(meaning(HOW_TO_START)) != 1:
            raise Failure(f"at launch Orca should have said how to start once; it said {said}")
        self.launched = len(said)

    def tab(self):
        """Tab from the options to the answer button, and from there to the start button."""
        if self.focus == "guess":
            self.press("Tab", [START_BUTTON], "Tab from the answer button")
            self.focus = "start"
        else:
            self.press("Tab", [ANSWER_BUTTON], "Tab from the options")
            self.focus = "guess"

    def shift_tab_to_start(self):
        self.press("shift+Tab", [START_BUTTON], "Shift+Tab from the options")
        self.focus = "start"

    def start(self, by_mouse=False):
        """Space on the focused start button, or a click on it."""
        self.question = 1
        expected = news_and_option(self.comes_up(1), lands_on(self.caption(0), False))
        if by_mouse and self.focus == 0:  # a click leaves the focus on the first option
            expected = news_and_option_in_place(self.comes_up(1), self.caption(0))
        if by_mouse:
            self.act(lambda: self.game.click(CMD_START), "click", expected,
                     "a click on the start button", whole=expected)
        else:
            self.press("space", expected, "Space on the start button", whole=expected)
        self.focus = 0

    def digit(self, i):
        expected = (picked_in_place(self.caption(i)) if self.focus == i else
                    lands_on(self.caption(i), True))
        self.press(str(i + 1), expected, f"question {self.question}: key {i + 1}")
        self.focus = i

    def arrow(self, key):
        self.focus += 1 if key == "Down" else -1
        self.press(key, lands_on(self.caption(self.focus), False),
                   f"question {self.question}: {key}")

    def space_on_option(self):
        self.press("space", [utterances("selected")], f"question {self.question}: Space")

    def answer(self, key, choice):
        """Answers with Enter, or with Space on the answer button; `choice` is the option
        picked."""
        n = self.question
        correct = choice == self.questions[n - 1].answer
        self.right += correct
        last = ("correct" if correct else "incorrect", f"{self.right} / {n}")
        if n == 10:
            # The message is spoken whole, with its caption and its button, with nothing that
            # stops it before the player's next key.
            expected = [utterances(f"alert {BOX_CAPTION}.", final_message(self.right)),
                        f"\nOK {BUTTON}.\n"]
            self.final_said = self.speech.mark()
            self.press(key, expected, "the tenth answer", whole=expected)
            return
        self.question = n + 1
        expected = self.comes_up(n + 1, last)
        if self.focus != 0:
            expected = news_and_option(expected, lands_on(self.caption(0), False))
        else:
            expected = news_and_option_in_place(expected, self.caption(0))
        self.press(key, expected, f"answer to question {n}", whole=expected)
        self.focus = 0


def check_output(path):
    """The game printed nothing of its own while Orca followed it: no warning of the toolkit's
    accessibility bridge about an event the game sent, say."""
    lines = own_output(path)
    if lines:
        raise Failure("the game printed while Orca followed it:\n" + "\n".join(lines[:20]))


def check_whole_game(speech, questions, launched, final):
    """Each question and the final message heard once, the window's title not after the launch,
    and no picture naming its answer."""
    said = speech.since(0)
    text = "\n".join(said)
    problems = []
    titled = [u for u in said[launched:] if MAIN_CAPTION in u]
    if titled:
        problems.append(f"the window's title was heard during the game: {titled}")
    final = meaning(final)
    if text.count(final) != 1:
        problems.append(f"the final message was heard {text.count(final)} times, not once")
    if not NEWS_ROLE:
        roles = [u for u in said if u.startswith("notification")]
        if roles:
            problems.append(f"the news came with a role word: {roles}")
    hinted = [u for u in said[launched:] if meaning(HOW_TO_START) in u]
    if hinted:
        problems.append(f"how to start was heard after the launch: {hinted}")
    for n, q in enumerate(questions, 1):
        times = text.count(meaning(q.text))
        if times != 1:
            problems.append(f"question {n}'s text was heard {times} times, not once")
    for n in PICTURES:
        right = questions[n - 1].options[questions[n - 1].answer]
        # What the announcement says of the picture: from "Picture:" to the end of its sentence
        # (an option may follow it, and the options hold the answer).
        told = [u.partition("Picture:")[2].partition(". ")[0] for u in said
                if f"Question {n} of 10" in u]
        named = [w for w in right.split() if len(w) > 3 and any(w in u for u in told)]
        if named:
            problems.append(f"question {n}: the picture's description names the answer "
                            f"({named}): {told}")
    if problems:
        raise Failure("\n".join(problems))


# --- The three games ------------------------------------------------------------------------

def wrong(q):
    return (q.answer + 2) % 4


def digits_game(player, questions):
    player.shift_tab_to_start()
    player.start()
    for n, q in enumerate(questions, 1):
        choice = q.answer if n % 2 else wrong(q)
        player.digit(choice)
        player.answer("Return", choice)


def arrows_game(player, questions):
    player.tab()
    player.tab()
    player.start()
    for n, q in enumerate(questions, 1):
        choice = q.answer if n % 2 else wrong(q)
        # Down one past the option and Up back to it; the last option is reached by Down alone.
        for key in ["Down"] * (choice + 1) + ["Up"] if choice < 3 else ["Down"] * 3:
            player.arrow(key)
        player.space_on_option()
        player.tab()
        player.answer("space", choice)


def first_game(player, questions):
    player.start(by_mouse=True)
    for _ in questions:
        player.digit(0)
        player.answer("Return", 0)


def orca_game(session, play, desktop="x11", dismiss="Return"):
    """A whole game heard with Orca, played by play(player, questions), on the desktop: "x11" a
    private X server, "gnome" a private GNOME Shell; the final message dismissed by `dismiss`."""
    learn()
    transcript = []
    logs = session.logs()
    try:
        with tempfile.TemporaryDirectory(prefix="quiz-orca-") as workdir, \
                SessionBus(f"{logs}dbus-daemon.log") as bus, \
                session.display(desktop, bus=bus, x11=True) as display, \
                Orca(display, bus, os.path.join(workdir, "home"), logs) as orca, \
                session.game(display, f"{session.name}-program", bus=bus,
                             leak_check=False) as game:
            # Without a window manager the new window has no input focus until it is given one,
            # and Orca speaks nothing of it before. The game joins the accessibility bus as it
            # starts, in its own time: given the focus before, it would tell Orca nothing of it.
            bus.wait_for_application(os.path.basename(session.program))
            game.focus()
            player = Player(game, orca.speech, QUESTIONS, transcript)
            player.launch()
            play(player, QUESTIONS)
            player.dismiss(game.find_window(BOX_CAPTION, timeout=STEP_SECONDS), dismiss)
            status = game.wait_exit()
            if status != 0:
                raise Failure(f"dismissing the final message should end the program with status "
                              f"0, not {status}")
            check_whole_game(orca.speech, QUESTIONS, player.launched, final_message(player.right))
            check_output(game.log_path)
    finally:
        with open(session.logs("heard.txt"), "w") as f:
            f.write("\n".join(transcript) + "\n")
        print("\n".join(transcript))


# The games with Orca run in the normal build: the sanitizer build meets the same accessibility
# code in atspi_game.py and in the widget tests.
HEARD = {"timeout": 300, "sanitized": False}
CASES = [
    Case("digits", orca_game, needs=("x11", "orca"), play=digits_game, **HEARD),
    # Space presses the message's button as the arrows game presses every button.
    Case("arrows", orca_game, needs=("x11", "orca"), play=arrows_game, dismiss="space", **HEARD),
    Case("first", orca_game, needs=("x11", "orca"), play=first_game, **HEARD),
    # As on Debian 13's default desktop.
    Case("gnome_digits", orca_game, needs=("gnome", "orca"), play=digits_game, desktop="gnome",
         **HEARD),
]

if __name__ == "__main__":
    sys.exit(main(__doc__, "a11y_orca_", "a11y", CASES))
