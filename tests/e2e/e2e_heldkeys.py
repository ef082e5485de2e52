# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Keys held down in a real X server, on a busy machine: a held key acts once.

    e2e_heldkeys.py --program PATH --shots DIR [--no-load] [--holds N] [--box-games N]
                    {default,fast}

The X server repeats a key that is held down, at its own rate: `default` is the server's usual
660 ms delay then 25 repeats a second, `fast` is 150 ms then 60 a second. Every key goes down and
comes up through XTEST, as the keyboard sends it, and is held well past the delay. Meanwhile two
busy processes occupy both cores (unless --no-load), started here and ended by their process ids.

After each hold one more key marks the moment by which every repeat of the held key has been
handled, since the program takes its keys in order: Tab, which moves the focus to the answer
button, or at the final message Space, which shows its button pressed. Once the window shows
the mark, the hold is judged:
- Enter answers exactly one question; at question 10 it brings up the final message, which stays
  up until the key is pressed again;
- Space on the focused answer button answers once and selects nothing of the next question;
- a digit selects its option and changes nothing else;
- Down on the selected first option moves the selection one place;
- Enter held down while another window has the focus, and still down after the game's window
  has taken it, does nothing in the game (a digit is the mark there); tapped again, it answers.
Every hold is counted and a wrong one does not stop the run: the game is followed from what the
screen shows. The counts are printed per key; the test fails naming every hold that went wrong.
"""

import sys
import time

from driver.cases import Case, main
from driver.games import start_game
from driver.layout import CMD_GUESS, LBL_CORRECT, LBL_TOP, OPTIONS
from driver.proc import BusyLoops, Failure, check
from driver.questions import BOX_CAPTION
from driver.screen import changed
from driver.xdisplay import XConnection

LOAD_SECONDS = 600  # the busy processes end by themselves after this, whatever happens here
MARK_SECONDS = 20  # the longest the window may take to show the mark after a hold, under load
MAX_GAMES = 10  # games of one kind, at most, to collect the holds


# --- What the screen shows ------------------------------------------------------------------------

def indicator_checked(image, rect):
    """A selected option's round indicator has a dark dot at its centre."""
    x, y, _, h = rect
    cx, cy = x + 7, y + h // 2
    return sum(max(image.pixel(cx + dx, cy + dy)) < 120 for dx in (-1, 0, 1)
               for dy in (-1, 0, 1)) >= 5


def selected(image):
    return [i for i, rect in enumerate(OPTIONS) if indicator_checked(image, rect)]


class Screen:
    """Tells which question the window shows, and whether the answer button has the focus, from
    how they looked in a game of taps."""

    def __init__(self, questions, guess_unfocused):
        self.questions = questions  # lblTop's pixels for questions 1 to 10
        self.guess_unfocused = guess_unfocused  # the answer button's pixels without the focus

    def question(self, image):
        crop = image.crop(*LBL_TOP).data
        for number, pixels in enumerate(self.questions, start=1):
            if crop == pixels:
                return number
        return None

    def guess_focused(self, image):
        return image.crop(*CMD_GUESS).data != self.guess_unfocused


class GameOver(Exception):
    """The program has ended, or ends while it is being photographed."""


def wait_mark(game, label, condition, what):
    """The first shot that shows the mark; GameOver when the program ends meanwhile."""
    try:
        return game.wait_shot(label, condition, what, timeout=MARK_SECONDS)
    except Failure:
        if not game.running() or game.search(BOX_CAPTION):
            raise GameOver() from None
        raise


# --- The holds ------------------------------------------------------------------------------------

class Tally:
    """Holds per key: how many went right and wrong; what went wrong in which is a fault of the
    run (faults, a driver.proc.Faults)."""

    def __init__(self, faults):
        self.counts, self.faults = {}, faults

    def add(self, key, fault=None):
        right, wrong = self.counts.get(key, (0, 0))
        self.counts[key] = (right + (fault is None), wrong + (fault is not None))
        self.faults.check(fault is None, f"{key}: {fault}")

    def holds(self, key):
        """Holds of a key anywhere, also at question 10."""
        return sum(right + wrong for name, (right, wrong) in self.counts.items()
                   if name.split()[0] == key)


def learn_screen(session, server):
    """Plays one game with single key taps and keeps how each question looks."""
    with session.game(server, name=f"{session.name}-taps") as game:
        image = start_game(game)
        questions, guess_unfocused = [], image.crop(*CMD_GUESS).data
        for number in range(1, 11):
            questions.append(image.crop(*LBL_TOP).data)
            game.tap("Return")
            if number < 10:
                image = game.wait_shot(f"q{number + 1:02}", changed(image, LBL_TOP),
                                       f"a tap of Return should answer question {number}")
        # The box has the keyboard once it is mapped and focused; without a window manager the
        # toolkit focuses it a moment after mapping it, and a key before that would go nowhere.
        game.focus(game.find_window(BOX_CAPTION))
        game.tap("Return")
        check(game.wait_exit() == 0, "the game should end when the final message is dismissed")
    check(len(set(questions)) == 10, "the ten questions should look different")
    return Screen(questions, guess_unfocused)


def held_at_last_question(game, tally, key, how, seconds):
    """Holds `key` at question 10: the final message comes up and stays up until a key is pressed
    again. Space then presses its button down, which must show before anything else has ended
    the game; letting go of it ends the game."""
    game.hold(key, seconds)
    label, fault, pressed = f"{key}-q10", None, False
    try:
        box = game.find_window(BOX_CAPTION)
        message = game.wait_shot(label, lambda im: im.count(
            (0, 0, im.width, im.height), lambda p: max(p) < 60) > 50,
            "the final message should show black text", window=box)
        game.key_down("space")
        pressed = True
        game.wait_shot(f"{label}-pressed", changed(message, (0, 0, message.width, message.height)),
                       "Space should press the final message's button", timeout=MARK_SECONDS,
                       window=box)
        check(game.search(BOX_CAPTION), "the final message went")
        game.key_up("space")
        pressed = False
        check(game.wait_exit() == 0, "Space on the final message should end the game")
    except Failure as failure:
        fault = (f"{how} at question 10 dismissed the final message at once" if not game.running()
                 else f"{how} at question 10: {failure}")
    finally:
        if pressed:
            game.key_up("space")
    tally.add(f"{key} at question 10", fault)


def answered_once(game, screen, tally, key, number, how, seconds):
    """Holds `key` at question `number` and judges that it answered once, with the focus moved on
    by Tab to the answer button.

    Returns the question now on display and the window's screenshot, or None when the game has
    ended."""
    if number == 10:
        held_at_last_question(game, tally, key, how, seconds)
        return None, None
    game.hold(key, seconds)
    game.tap("Tab")
    label = f"{key}-q{number:02}"
    try:
        image = wait_mark(game, label, lambda im: screen.question(im) not in (None, number) and
                          screen.guess_focused(im),
                          f"after {how} at question {number}, Tab should move the focus to the "
                          f"answer button of another question")
    except GameOver:
        tally.add(key, f"{how} at question {number} ended the game")
        return None, None
    shown = screen.question(image)
    if shown != number + 1:
        tally.add(key, f"{how} at question {number} went to question {shown} ({image.path})")
    elif selected(image):
        tally.add(key, f"{how} at question {number} selected {selected(image)} of question "
                       f"{shown} ({image.path})")
    else:
        tally.add(key)
    return shown, image


def space_game(session, server, screen, tally, seconds):
    """Tab to the answer button, hold Space: each answers once."""
    with session.game(server, name=f"{session.name}-space") as game:
        start_game(game)
        game.tap("Tab")  # from the options to the answer button
        number = 1
        while number is not None:
            number, _ = answered_once(game, screen, tally, "space", number,
                                      "Space held on the answer button", seconds)


def choice_game(session, server, screen, tally, seconds):
    """At each question: hold a digit, select the first option and hold Down, hold Enter."""
    with session.game(server, name=f"{session.name}-choices") as game:
        number, before = 1, start_game(game)
        while number is not None:
            try:
                digit = (number - 1) % 4 + 1
                key = "digit"
                game.hold(str(digit), seconds)
                image = wait_mark(game, f"digit{digit}-q{number:02}",
                                  lambda im: selected(im) == [digit - 1],
                                  f"{digit} held at question {number} should select "
                                  f"opt({digit - 1})")
                if screen.question(image) != number:
                    tally.add(key, f"{digit} held at question {number} moved the game on "
                                   f"({image.path})")
                elif image.crop(*LBL_CORRECT).data != before.crop(*LBL_CORRECT).data:
                    tally.add(key, f"{digit} held at question {number} changed the score line "
                                   f"({image.path})")
                else:
                    tally.add(key)

                game.tap("1")
                key = "Down"
                game.hold("Down", seconds)
                game.tap("Tab")
                image = wait_mark(game, f"down-q{number:02}", screen.guess_focused,
                                  f"after Down held at question {number}, Tab should move the "
                                  f"focus to the answer button")
                if screen.question(image) != number:
                    tally.add(key, f"Down held at question {number} moved the game on "
                                   f"({image.path})")
                elif selected(image) != [1]:
                    tally.add(key, f"Down held on the first option at question {number} "
                                   f"selected {selected(image)}, not the second ({image.path})")
                else:
                    tally.add(key)
            except GameOver:
                tally.add(key, f"held at question {number}, it ended the game")
                break
            number, before = answered_once(game, screen, tally, "Return", number, "Enter held",
                                           seconds)


def focus_game(session, server, screen, tally, seconds):
    """At questions 1 to 9: Enter goes down while another window has the focus, the game's
    window then gets the focus and the key stays down there, repeating. That hold began before
    the game saw the key and must not act: once a digit has marked the moment (it selects its
    option), the same question is still on display. Released and tapped again, Enter answers
    once."""
    with session.game(server, name=f"{session.name}-focus") as game:
        other = game.x.other_window()
        image = start_game(game)
        for number in range(1, 10):
            key = "Return across a focus change"
            how = f"Enter held into the window at question {number}"
            game.focus(other)
            game.key_down("Return")
            try:
                time.sleep(seconds)
                game.focus()
                time.sleep(seconds)
            finally:
                game.key_up("Return")
            digit = (number - 1) % 4 + 1
            game.tap(str(digit))
            try:
                image = wait_mark(game, f"q{number:02}-marked",
                                  lambda im: selected(im) == [digit - 1],
                                  f"after {how}, {digit} should select opt({digit - 1})")
            except GameOver:
                tally.add(key, f"{how} ended the game")
                return
            shown = screen.question(image)
            tally.add(key, None if shown == number else
                      f"{how} went on to question {shown} ({image.path})")
            if shown != number:
                return
            game.tap("Return")
            image = game.wait_shot(f"q{number + 1:02}",
                                   lambda im: screen.question(im) not in (None, number),
                                   f"Enter tapped after {how} should answer it",
                                   timeout=MARK_SECONDS)
            if screen.question(image) != number + 1:
                tally.add(key, f"Enter tapped after {how} went to question "
                               f"{screen.question(image)} ({image.path})")
                return


def box_game(session, server, tally, index, seconds):
    """Taps Enter through questions 1 to 9, then holds it at question 10."""
    with session.game(server, name=f"{session.name}-box{index}") as game:
        image = start_game(game)
        for number in range(1, 10):
            game.tap("Return")
            image = game.wait_shot(f"box{index}-q{number + 1:02}", changed(image, LBL_TOP),
                                   f"a tap of Return should answer question {number}")
        held_at_last_question(game, tally, "Return", "Enter held", seconds)


# --- The run --------------------------------------------------------------------------------------

def held_keys(session, repeat, seconds):
    """The holds at the server's auto-repeat `repeat` (delay in ms, repeats a second), each key
    held `seconds`, well past the delay."""
    args = session.args
    tally = Tally(session.faults)
    with session.server() as server, BusyLoops(0 if args.no_load else 2, LOAD_SECONDS) as load:
        x = XConnection(server.display)
        try:
            x.set_auto_repeat(*repeat)
            delay, rate = x.auto_repeat()
        finally:
            x.close()
        print(f"auto-repeat: {delay} ms, then {rate} a second; holds of {seconds} s; " +
              ("no load" if args.no_load else f"{load.count} busy processes"), flush=True)
        began = time.monotonic()
        screen = learn_screen(session, server)
        print(f"questions learnt from a game of taps in {time.monotonic() - began:.1f} s",
              flush=True)
        # A hold that goes wrong may end a game early: new games follow until every key has
        # been held often enough.
        for _ in range(MAX_GAMES):
            if min(tally.holds(k) for k in ("digit", "Down", "Return")) >= args.holds:
                break
            choice_game(session, server, screen, tally, seconds)
        for _ in range(MAX_GAMES):
            if tally.holds("space") >= args.holds:
                break
            space_game(session, server, screen, tally, seconds)
        focus_game(session, server, screen, tally, seconds)
        for index in range(args.box_games):
            box_game(session, server, tally, index + 1, seconds)
    print("holds (right / wrong):")
    for key, (right, wrong) in tally.counts.items():
        print(f"  {key:20} {right:3} / {wrong}")


def options(parser):
    parser.add_argument("--no-load", action="store_true", help="without the busy processes")
    parser.add_argument("--holds", type=int, default=10, help="holds of each key, at least")
    parser.add_argument("--box-games", type=int, default=3,
                        help="extra games that hold Enter at question 10")


# They measure the program against the server's timing, so they run in the normal build only and
# one at a time; the sanitizer build runs the same key handling in every game of e2e_quiz.py.
# A hold lasts well past the delay: some 8 repeats at the default rate, 20 at the fast one.
HELD = {"timeout": 300, "serial": True, "sanitized": False}
CASES = [
    Case("default", held_keys, repeat=(660, 25), seconds=1.0, **HELD),
    Case("fast", held_keys, repeat=(150, 60), seconds=0.5, **HELD),
]

if __name__ == "__main__":
    sys.exit(main(__doc__, "e2e_held_keys_", "e2e", CASES, options))
