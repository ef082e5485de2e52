# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Keys held down in a real X server, on a busy machine: a held key acts once.

    e2e_heldkeys.py --program PATH --shots DIR {default,fast} [--no-load] [--holds N]
                    [--box-games N]

The X server repeats a key that is held down, at its own rate: `default` is the server's usual
660 ms delay then 25 repeats a second, `fast` is 150 ms then 60 a second. Every key goes down and
comes up through XTEST, as the keyboard sends it, and is held well past the delay. Meanwhile two
busy processes occupy both cores (unless --no-load), started here and ended by their process ids.

Each hold is judged from the screen once the window has settled:
- Enter answers exactly one question; at question 10 it brings up the final message, which stays
  up until the key is pressed again;
- Space on the focused answer button answers once and selects nothing of the next question;
- a digit selects its option and changes nothing else;
- Down on the selected first option moves the selection one place.
Every hold is counted and a wrong one does not stop the run: the game is followed from what the
screen shows. The counts are printed per key; the test fails if any hold went wrong.
"""

import argparse
import signal
import subprocess
import sys
import time

from e2e_quiz import CMD_START, LBL_CORRECT, LBL_TOP, OPTIONS, Session, start_button_pixels
from xdriver import BOX_CAPTION, Failure, XConnection, check

RATES = {"default": (660, 25), "fast": (150, 60)}
# Well past the delay: some 8 repeats at the default rate, 20 at the fast one.
HOLD_SECONDS = {"default": 1.0, "fast": 0.5}
LOAD_SECONDS = 600  # the busy processes end by themselves after this, whatever happens here
SETTLE_SECONDS = 8  # the longest a window may take to settle after a key, also under load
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
    """Tells which question the window shows, from how each one looked in a game of taps."""

    def __init__(self, questions):
        self.questions = questions  # lblTop's pixels for questions 1 to 10

    def question(self, image):
        crop = image.crop(*LBL_TOP).data
        for number, pixels in enumerate(self.questions, start=1):
            if crop == pixels:
                return number
        return None


class GameOver(Exception):
    """The program has ended, or ends while it is being photographed."""


def settled(game, label):
    """A screenshot of the window once two taken a moment apart agree."""

    def shot():
        try:
            return game.screenshot(label)
        except Failure:
            if game.process.poll() is not None:
                raise GameOver() from None
            raise

    time.sleep(0.2)
    previous, deadline = shot(), time.monotonic() + SETTLE_SECONDS
    while True:
        time.sleep(0.15)
        image = shot()
        if image.data == previous.data:
            return image
        check(time.monotonic() < deadline,
              f"the window was still changing {SETTLE_SECONDS} s after a key ({image.path})")
        previous = image


def box_up(game):
    return bool(game.search(BOX_CAPTION))


# --- Input ----------------------------------------------------------------------------------------

class Keyboard:
    def __init__(self, x, hold_seconds):
        self.x, self.hold_seconds = x, hold_seconds

    def tap(self, name):
        self.x.key_event(name, True)
        self.x.key_event(name, False)

    def hold(self, name):
        self.x.key_event(name, True)
        time.sleep(self.hold_seconds)
        self.x.key_event(name, False)


class Tally:
    """Holds per key: how many went right and wrong, and what went wrong in which."""

    def __init__(self):
        self.counts, self.faults = {}, []

    def add(self, key, fault=None):
        right, wrong = self.counts.get(key, (0, 0))
        self.counts[key] = (right + (fault is None), wrong + (fault is not None))
        if fault:
            self.faults.append(f"{key}: {fault}")
            print(f"  wrong: {key}: {fault}", flush=True)

    def holds(self, key):
        """Holds of a key anywhere, also at question 10."""
        return sum(right + wrong for name, (right, wrong) in self.counts.items()
                   if name.split()[0] == key)


# --- Games ----------------------------------------------------------------------------------------

def start(game):
    game.click(CMD_START)
    return game.wait_shot("q01", lambda im: start_button_pixels(im) == 0,
                          "the start button should go when clicked")


def learn_questions(session, server, keys):
    """Plays one game with single key taps and keeps how each question looks."""
    with session.game(server, name=f"{session.case}-taps") as game:
        image, questions = start(game), []
        for number in range(1, 11):
            questions.append(image.crop(*LBL_TOP).data)
            keys.tap("Return")
            if number < 10:
                before = questions[-1]
                image = game.wait_shot(f"q{number + 1:02}",
                                       lambda im: im.crop(*LBL_TOP).data != before,
                                       f"a tap of Return should answer question {number}")
        game.find_window(BOX_CAPTION, timeout=5)
        keys.tap("Return")
        check(game.wait_exit(5) == 0, "the game should end when the final message is dismissed")
    check(len(set(questions)) == 10, "the ten questions should look different")
    return Screen(questions)


def answered_once(game, screen, keys, tally, key, number, how):
    """Holds `key` at question `number` and judges that it answered once.

    Returns the question now on display and the window's screenshot, or None when the game has
    ended."""
    keys.hold(key)
    label = f"{key}-q{number:02}"
    if number == 10:
        # The final message comes up; the key must leave it there until it is pressed again.
        deadline = time.monotonic() + SETTLE_SECONDS
        while not box_up(game) and game.process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.5)  # long enough for repeats still on their way to act
        if game.process.poll() is not None:
            fault = f"{how} at question 10 dismissed the final message at once"
        elif not box_up(game):
            fault = f"{how} at question 10 did not bring up the final message"
        else:
            fault = None
        tally.add(f"{key} at question 10", fault)
        return None, None
    try:
        image = settled(game, label)
    except GameOver:
        image = None
    if image is None or box_up(game) or game.process.poll() is not None:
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


def finish(game, keys):
    """Dismisses the final message if it is up, and ends the game."""
    if game.process.poll() is None:
        if box_up(game):
            keys.tap("Return")
        if game.process.poll() is None:
            try:
                game.wait_exit(3)
            except Failure:
                pass


def space_game(session, server, screen, keys, tally):
    """Tab to the answer button, hold Space: each answers once."""
    with session.game(server, name=f"{session.case}-space") as game:
        start(game)
        number = 1
        while number is not None:
            keys.tap("Tab")  # from the options to the answer button
            number, _ = answered_once(game, screen, keys, tally, "space", number,
                                      "Space held on the answer button")
        finish(game, keys)


def choice_game(session, server, screen, keys, tally):
    """At each question: hold a digit, select the first option and hold Down, hold Enter."""
    with session.game(server, name=f"{session.case}-choices") as game:
        number, before = 1, start(game)
        while number is not None:
            try:
                digit = (number - 1) % 4 + 1
                key = "digit"
                keys.hold(str(digit))
                image = settled(game, f"digit{digit}-q{number:02}")
                if screen.question(image) != number or box_up(game):
                    tally.add(key, f"{digit} held at question {number} moved the game on "
                                   f"({image.path})")
                elif selected(image) != [digit - 1]:
                    tally.add(key, f"{digit} held at question {number} selected "
                                   f"{selected(image)} ({image.path})")
                elif image.crop(*LBL_CORRECT).data != before.crop(*LBL_CORRECT).data:
                    tally.add(key, f"{digit} held at question {number} changed the score line "
                                   f"({image.path})")
                else:
                    tally.add(key)

                keys.tap("1")
                key = "Down"
                keys.hold("Down")
                image = settled(game, f"down-q{number:02}")
                if screen.question(image) != number or box_up(game):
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
            number, before = answered_once(game, screen, keys, tally, "Return", number,
                                           "Enter held")
        finish(game, keys)


def box_game(session, server, keys, tally, index):
    """Taps Enter through questions 1 to 9, then holds it at question 10."""
    with session.game(server, name=f"{session.case}-box{index}") as game:
        image = start(game)
        for number in range(1, 10):
            keys.tap("Return")
            before = image.crop(*LBL_TOP).data
            image = game.wait_shot(f"box{index}-q{number + 1:02}",
                                   lambda im: im.crop(*LBL_TOP).data != before,
                                   f"a tap of Return should answer question {number}")
        answered_once(game, None, keys, tally, "Return", 10, "Enter held")
        finish(game, keys)


# --- The run --------------------------------------------------------------------------------------

def busy_loops(count):
    """Processes that keep a core each busy until they are ended, or LOAD_SECONDS have passed."""
    code = f"import time\nend = time.monotonic() + {LOAD_SECONDS}\nwhile time.monotonic() < end: pass"
    return [subprocess.Popen([sys.executable, "-c", code], stdin=subprocess.DEVNULL)
            for _ in range(count)]


def run(args):
    session = Session(args, f"held_keys_{args.rate}")
    tally = Tally()
    load = [] if args.no_load else busy_loops(2)
    try:
        with session.server() as server:
            x = XConnection(server.display)
            try:
                x.set_auto_repeat(*RATES[args.rate])
                delay, rate = x.auto_repeat()
                print(f"auto-repeat: {delay} ms, then {rate} a second; holds of "
                      f"{HOLD_SECONDS[args.rate]} s; " +
                      ("no load" if args.no_load else f"{len(load)} busy processes"), flush=True)
                keys = Keyboard(x, HOLD_SECONDS[args.rate])
                began = time.monotonic()
                screen = learn_questions(session, server, keys)
                print(f"questions learnt from a game of taps in {time.monotonic() - began:.1f} s",
                      flush=True)
                # A hold that goes wrong may end a game early: new games follow until every
                # key has been held often enough.
                for _ in range(MAX_GAMES):
                    if min(tally.holds(k) for k in ("digit", "Down", "Return")) >= args.holds:
                        break
                    choice_game(session, server, screen, keys, tally)
                for _ in range(MAX_GAMES):
                    if tally.holds("space") >= args.holds:
                        break
                    space_game(session, server, screen, keys, tally)
                for index in range(args.box_games):
                    box_game(session, server, keys, tally, index + 1)
            finally:
                x.close()
    finally:
        for process in load:
            process.kill()
            process.wait()
    print("holds (right / wrong):")
    for key, (right, wrong) in tally.counts.items():
        print(f"  {key:20} {right:3} / {wrong}")
    check(not tally.faults, f"{len(tally.faults)} holds went wrong:\n  " +
          "\n  ".join(tally.faults))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--no-load", action="store_true", help="without the busy processes")
    parser.add_argument("--holds", type=int, default=10, help="holds of each key, at least")
    parser.add_argument("--box-games", type=int, default=3,
                        help="extra games that hold Enter at question 10")
    parser.add_argument("rate", choices=sorted(RATES))
    args = parser.parse_args()
    args.assets = None
    started = time.monotonic()

    def terminated(signum, frame):
        raise Failure(f"stopped by signal {signum}")

    signal.signal(signal.SIGTERM, terminated)
    try:
        run(args)
    except Failure as failure:
        print(f"FAIL held keys, {args.rate} rate: {failure}", file=sys.stderr)
        return 1
    print(f"PASS held keys, {args.rate} rate, in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
