# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""End-to-end tests of quarvel-quiz: the real program on a real display server, driven by real input.

    e2e_quiz.py --program PATH --assets DIR --shots DIR CASE

Each case starts its own Xvfb (or, for the wayland cases, a headless compositor) and the program,
plays through real input (pointer moves and clicks at the centres of the controls, key presses)
and judges what the display server shows: window sizes, colours inside the controls' rectangles
and the picture's place and pixels. The screenshots stay in the shots folder, named
<case>-<moment>.png, for a person to look at.

Where a key or a click must do nothing, the case does something after it that must change the
window, waits for that change, and then checks that the earlier input left no trace: the program
handles its input in order, so what it did not show by then it never will.
"""

import argparse
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

from driver.image import (contrast, decode_file, differs_from, hue, ink_and_ground, neutral_grey,
                          relative_luminance, text_colours, text_of)
from driver.layout import (BLUE, CLIENT_SIZE, CMD_GUESS, CMD_START, GREEN, LABEL1, LABEL2,
                           LBL_ANSWER, LBL_CORRECT, LBL_TOP, NAVY, OPTION_COLOURS, OPTIONS,
                           PICTURE_AREA, PICTURE_ORIGIN, PURPLE, scaled)
from driver.proc import Failure, check
from driver.program import clear_shots
from driver.questions import BOX_CAPTION, MAIN_CAPTION, RIGHT_ANSWERS, question
from driver.wayland import Compositor, WaylandGame
from driver.xdisplay import WindowManager, XGame, XServer


def grown(rect, by):
    x, y, w, h = rect
    return x - by, y - by, w + 2 * by, h + 2 * by


class Session:
    """What one case needs: the program, the assets, where shots go."""

    def __init__(self, args, case):
        self.program, self.assets, self.shots, self.case = args.program, args.assets, args.shots, case
        self.text_colour_tool = args.text_colour_tool
        clear_shots(self.shots, case)
        self._assets = {}

    def server(self, width=1280, height=1024):
        return XServer(width, height, os.path.join(self.shots, f"{self.case}-xvfb.log"))

    def game(self, server, scale=None, name=None, env=None):
        return XGame(self.program, server, self.shots, name or self.case, scale, env)

    def window_manager(self, server, name):
        return WindowManager(name, server, os.path.join(self.shots, f"{self.case}-{name}.log"))

    def compositor(self):
        return Compositor(os.path.join(self.shots, f"{self.case}-sway.log"))

    def wayland_game(self, compositor):
        return WaylandGame(self.program, compositor, self.shots, self.case)

    def asset(self, name):
        if name not in self._assets:
            self._assets[name] = decode_file(os.path.join(self.assets, name))
        return self._assets[name]


# --- What the window shows ------------------------------------------------------------------------


def background(image):
    return image.pixel(3, 3)  # the top-left corner is always plain window


def text_pixels(image, rect, colour, least=0.85):
    return image.count(rect, text_of(image.shaded(colour), background(image), least))


def check_client_size(game, expected):
    _, _, w, h = game.geometry()
    check((w, h) == expected, f"client area is {w} x {h}, expected {expected[0]} x {expected[1]}")


def check_labels(image):
    for name, rect in (("Label1", LABEL1), ("Label2", LABEL2)):
        n = text_pixels(image, rect, PURPLE, 0.5)
        check(n >= 10, f"{name}: expected purple {PURPLE} text inside {rect}, found {n} pixels "
                       f"(screenshot {image.path})")


def start_button_pixels(image):
    # The button's frame, face and black caption are greys; the question's green text is not.
    return image.count(CMD_START, neutral_grey(background(image)))


def check_no_result(image, when):
    """Nothing has been answered yet: the score line and the result are empty."""
    for name, rect in (("lblCorrect", LBL_CORRECT), ("lblanswer", LBL_ANSWER)):
        n = text_pixels(image, rect, PURPLE, 0.5)
        check(n == 0, f"{name} should be empty {when}, found {n} pixels of {PURPLE} in {rect} "
                      f"(screenshot {image.path})")


def check_before_start(image):
    check_labels(image)
    n = start_button_pixels(image)
    check(n > 2000, f"cmdStart: expected the start button inside {CMD_START}, found only {n} "
                    f"grey pixels (screenshot {image.path})")
    n = text_pixels(image, LBL_TOP, GREEN, 0.5)
    check(n == 0, f"lblTop should be empty before the start, found {n} pixels of {GREEN} in "
                  f"{LBL_TOP} (screenshot {image.path})")
    check_no_result(image, "before the start")
    for i, rect in enumerate(OPTIONS):
        n = sum(text_pixels(image, rect, c, 0.5) for c in (NAVY, BLUE))
        check(n == 0, f"opt({i}) should have no caption before the start, found {n} caption "
                      f"pixels in {rect} (screenshot {image.path})")
    check_picture(image, None, "before the start")


def check_question(image, number):
    where = f"question {number} (screenshot {image.path})"
    check_labels(image)
    n = start_button_pixels(image)
    check(n == 0, f"cmdStart should be gone after the start, found {n} grey pixels in "
                  f"{CMD_START} during {where}")
    n = text_pixels(image, LBL_TOP, GREEN)
    check(n >= 200, f"lblTop: expected the question in green {GREEN} inside {LBL_TOP}, found "
                    f"{n} pixels during {where}")
    for i, (rect, colour) in enumerate(zip(OPTIONS, OPTION_COLOURS)):
        other = NAVY if colour == BLUE else BLUE
        n, wrong = text_pixels(image, rect, colour), text_pixels(image, rect, other)
        check(n >= 5 and wrong == 0,
              f"opt({i}): expected a caption in {colour} inside {rect}, found {n} pixels of it "
              f"and {wrong} of {other} during {where}")


def picture_box(image):
    return image.bbox(PICTURE_AREA, differs_from(background(image), 0))


def check_picture(image, expected, when, session=None):
    """expected: None (plain window background) or the question's Picture."""
    box = picture_box(image)
    if expected is None:
        check(box is None, f"expected no picture {when}, but the area {PICTURE_AREA} is not "
                           f"plain background: drawn at {box} (screenshot {image.path})")
        return
    want = (*PICTURE_ORIGIN, expected.width, expected.height)
    check(box == want, f"expected {expected.file} at {want} (x, y, width, height) {when}, found "
                       f"{box} (screenshot {image.path})")
    # Its own pixels at their natural size: neither stretched nor recoloured.
    shown, asset = image.crop(*want), session.asset(expected.file)
    check((asset.width, asset.height) == (expected.width, expected.height),
          f"{expected.file} is {asset.width} x {asset.height}")
    if shown.data == asset.data:
        return
    diffs = [abs(a - b) for a, b in zip(shown.data, asset.data)]
    mean = sum(diffs) / len(diffs)
    check(mean <= 2.0, f"{expected.file} shown {when} differs from the file: mean difference "
                       f"{mean:.2f} per channel, largest {max(diffs)} (screenshot {image.path})")


def changed(before, rect):
    reference = before.crop(*rect).data
    return lambda image: image.crop(*rect).data != reference


def unchanged(before, image, rects, what):
    """Fails, naming `what`, when the window looks different in any of these rectangles."""
    moved = [rect for rect in rects if image.crop(*rect).data != before.crop(*rect).data]
    check(not moved, f"{what}: the window changed in {moved} from {before.path} to {image.path}")


# --- Playing --------------------------------------------------------------------------------------

# How the start button is pressed: by mouse, or by keys from the options, where the focus is
# first: Tab, Tab (over the answer button) or Shift+Tab (backwards), then Space.
START_KEYS = {"mouse": None, "tab": ("Tab", "Tab", "space"), "backtab": ("shift+Tab", "space")}


def start_game(game, how="mouse"):
    """Starts the game and returns the shot of question 1, which must show nothing of any answer
    given before the start."""
    if how == "mouse":
        game.click(CMD_START)
    else:
        game.key(*START_KEYS[how])
    image = game.wait_shot("q01", lambda im: start_button_pixels(im) == 0,
                           f"the start button should go when pressed ({how})")
    check_no_result(image, "at question 1")
    return image


def started(game):
    """Waits for the window at its size with the start button, starts; the shot of question 1."""
    check_client_size(game, CLIENT_SIZE)
    game.wait_shot("start", lambda im: start_button_pixels(im) > 2000,
                   f"the start button inside {CMD_START}")
    return start_game(game)


# The ways of answering a question:
#   mouse            click the option and the answer button
#   keys             type the option's digit and Enter
#   held             type the digit and hold Enter down well past the key repeat delay
#   tab              type the digit, Tab to the answer button, Space
#   backtab          type the digit, Shift+Tab to the answer button (the start button is gone), Space
#   tab-around       Tab, Tab (past the answer button back to the options), Space on the first
#                    option, then Enter: the choice must be option 0
#   keypad           Num Lock on: the keypad's digit and Enter
#   keypad-unlocked  Num Lock off: the keypad key of the option's digit (End, Down, Page Down or
#                    Left) and the keypad's Enter: no option is picked
WAYS = ("mouse", "keys", "held", "tab", "backtab", "tab-around", "keypad", "keypad-unlocked")


def picks(way):
    """Whether answering this way picks the chosen option."""
    return way != "keypad-unlocked"


def answer(game, number, choice, way, before, marker=None):
    """Answers question `number` with option `choice` (None: no option) and waits for the next.

    After a held Enter, `marker` is an option of the next question: its digit must select it,
    and by then the window must still show the next question and the same score, the question
    answered once."""
    check(way in WAYS, f"no way {way!r} of answering")
    if choice is not None and way in ("keys", "held", "tab", "backtab"):
        game.key(str(choice + 1))
    if way == "mouse":
        if choice is not None:
            game.click(OPTIONS[choice])
        game.click(CMD_GUESS)
    elif way == "keys":
        game.key("Return")
    elif way == "held":
        held = game.hold("Return")
    elif way in ("tab", "backtab"):
        game.key("Tab" if way == "tab" else "shift+Tab", "space")
    elif way == "tab-around":
        check(choice == 0, "tab-around picks the first option")
        game.key("Tab", "Tab", "space")
        image = game.wait_shot(f"q{number:02}-picked", changed(before, OPTIONS[0]),
                               f"Tab, Tab and Space at question {number} should select opt(0)")
        unchanged(before, image, (LBL_TOP, LBL_CORRECT),
                  f"Tab, Tab and Space at question {number} should only select opt(0)")
        game.key("Return")
    else:
        game.set_num_lock(way == "keypad")
        if choice is not None:
            game.tap(f"KP_{choice + 1}")
        game.tap("KP_Enter")

    score_changed, question_changed = changed(before, LBL_CORRECT), changed(before, LBL_TOP)
    label = f"q{number + 1:02}" if number < 10 else "answered"
    if number < 10:
        image = game.wait_shot(label, lambda im: score_changed(im) and question_changed(im),
                               f"answering question {number} ({way}) should show question "
                               f"{number + 1} and a new score line in {LBL_CORRECT}")
    else:
        image = game.wait_shot(label, score_changed,
                               f"answering question 10 ({way}) should show the final score in "
                               f"{LBL_CORRECT}")
    if way == "held" and number < 10:
        check(marker is not None, "after a held Enter the next question needs a choice")
        game.key(str(marker + 1))
        marked = game.wait_shot(f"{label}-marked", changed(image, OPTIONS[marker]),
                                f"after Enter held at question {number}, key {marker + 1} should "
                                f"select opt({marker}) of question {number + 1}")
        unchanged(image, marked, (LBL_TOP, LBL_CORRECT),
                  f"Enter held down for {held:.2f} s should answer question {number} only")
    return image


def play(session, game, choices, ways, start="mouse", look=None):
    """Plays a game with these choices (None: none), as many questions as there are choices,
    each answered one of these ways (one for all, or one a question; see WAYS); returns the shot
    after the last answer.

    Before the start, the answer button is pressed the first question's way (clicked, or Enter),
    and must do nothing. look(moment, image), where given, is shown the start screen ("start") and
    each question as it comes up (its number), the next one too when fewer than 10 are played; it
    returns the shot to go on with.
    """
    ways = [ways] * len(choices) if isinstance(ways, str) else ways
    look = look or (lambda moment, image: image)
    check_client_size(game, CLIENT_SIZE)
    image = game.wait_shot("start", lambda im: start_button_pixels(im) > 2000,
                           f"the start button inside {CMD_START}")
    check_before_start(image)
    game.focus()  # as a window manager gives a new window the keyboard

    # Answering before the start does nothing: after the start, no result or score shows of it.
    if ways[0] == "mouse":
        game.click(CMD_GUESS)
    else:
        game.key("Return")
    image = look("start", image)
    image = start_game(game, start)

    results = {True: [], False: []}
    for number in range(1, len(choices) + 1):
        image = look(number, image)
        check_question(image, number)
        check_picture(image, question(number).picture, f"during question {number}", session)
        choice, way = choices[number - 1], ways[number - 1]
        marker = choices[number] if number < len(choices) else None
        image = answer(game, number, choice, way, image, marker)
        right = picks(way) and choice == RIGHT_ANSWERS[number - 1]
        results[right].append((number, image.crop(*LBL_ANSWER),
                               text_pixels(image, LBL_ANSWER, PURPLE, 0.5), image.path))
        if number < 10:
            check_picture(image, question(number + 1).picture,
                          f"after answering question {number}", session)
    if len(choices) < 10:
        image = look(len(choices) + 1, image)

    # "correct" and "incorrect" are drawn the same way each time, and differently from each other:
    # a click or key that did not choose the option shows here.
    for right, shots in results.items():
        word = "right" if right else "wrong"
        first, reference, _, _ = shots[0] if shots else (0, None, 0, None)
        for number, crop, purple, path in shots:
            check(purple > 10, f"lblanswer should show a purple result inside {LBL_ANSWER} "
                               f"after question {number} (screenshot {path})")
            # (where the desktop darkens the window behind the final message, darker)
            check(crop.shade != reference.shade or crop.data == reference.data,
                  f"lblanswer {LBL_ANSWER} after question {number} ({path}) should look as after "
                  f"question {first}: both answers were {word}")
    if results[True] and results[False]:
        check(results[True][0][1].data != results[False][0][1].data,
              "lblanswer should look different after right and wrong answers")
    return image


def check_ends(game, how):
    """The program ends with status 0 after `how`, within the driver's bound."""
    try:
        status = game.wait_exit()
    except Failure as failure:
        raise Failure(f"{how} should end the program, but {failure}") from None
    check(status == 0, f"{how} should end the program with status 0, not {status}")


def wait_final_message(game):
    """The final message, up over the game's window, which still shows the last result; returns
    the message's window and the shot of the game's window behind it."""
    box = game.find_window(BOX_CAPTION)
    parent = game.parent_caption(box)
    check(parent == MAIN_CAPTION,
          f"the final message should be a dialog of the game's window, not of {parent!r}")
    bx, by, bw, bh = game.geometry(box)
    mx, my, mw, mh = game.geometry()
    check(mx <= bx + bw // 2 <= mx + mw and my <= by + bh // 2 <= my + mh,
          f"the final message at {(bx, by, bw, bh)} should show over the game window at "
          f"{(mx, my, mw, mh)}")
    game.wait_shot("message", lambda im: im.count(
        (0, 0, im.width, im.height), lambda p: max(p) < 60) > 50,
        "the final message should show black text", window=box)
    image = game.screenshot("final")
    for name, rect in (("lblCorrect", LBL_CORRECT), ("lblanswer", LBL_ANSWER)):
        check(text_pixels(image, rect, PURPLE, 0.5) > 10,
              f"{name} should show the final result in purple inside {rect} behind the final "
              f"message (screenshot {image.path})")
    return box, image


def message_button(image):
    """Where the final message's only button is, (x, y, w, h) in its window: the lowest band of
    rows with anything drawn on them."""
    bg = background(image)
    rows = sorted({y for _, y in image.matches((0, 0, image.width, image.height),
                                               differs_from(bg))})
    check(rows, f"the final message shows nothing (screenshot {image.path})")
    top = rows[-1]
    while top - 1 in rows:
        top -= 1
    box = image.bbox((0, top, image.width, rows[-1] - top + 1), differs_from(bg))
    check(box[2] >= 40, f"no button found at the bottom of the final message: {box} "
                        f"(screenshot {image.path})")
    return box


def click_behind_message(game, box, behind):
    """Clicks the game's options and answer button where the message does not cover them, then
    presses the message's button down: once the message shows it pressed, the clicks before it
    must have left the game's window as it was. Releasing the button must end the program."""
    bx, by, bw, bh = game.frame(box)  # with the title bar the toolkit draws it in GNOME Shell
    mx, my, _, _ = game.geometry()

    def covered(rect):
        x, y, w, h = rect
        cx, cy = mx + x + w // 2, my + y + h // 2
        return bx <= cx < bx + bw and by <= cy < by + bh

    def overlapped(rect):
        x, y, w, h = rect
        return mx + x < bx + bw and bx < mx + x + w and my + y < by + bh and by < my + y + h

    targets = [rect for rect in (*OPTIONS, CMD_GUESS) if not covered(rect)]
    check(any(rect in OPTIONS for rect in targets),
          f"the final message at {(bx, by, bw, bh)} covers every option")
    for rect in targets:
        game.click(rect)
    message = game.screenshot("message-before-press", box)
    button = message_button(message)
    game.press(button, window=box)
    game.wait_shot("message-pressed", changed(message, button),
                   f"the final message's button {button} should show that it is pressed",
                   window=box)
    # Where the message lies over the window, the picture shows the message, its button pressed.
    unchanged(behind, game.screenshot("final-clicked"),
              [r for r in (*OPTIONS, LBL_TOP, LBL_CORRECT, LBL_ANSWER) if not overlapped(r)],
              f"clicks on {targets} of the game's window behind the final message")
    game.release()


# The mouse game: 6 right, on questions 1, 2, 3, 5, 8 and 10.
MOUSE_CHOICES = [a if i not in (3, 5, 6, 8) else (a + 1) % 4 for i, a in enumerate(RIGHT_ANSWERS)]


def mouse_game(session, game, look=None, message=None):
    """A whole game by mouse with right and wrong answers. Clicks on the game's window while the
    final message is up change nothing; a click on its button ends the program. message(box),
    where given, is shown the final message's window once it is up."""
    play(session, game, MOUSE_CHOICES, "mouse", look=look)
    box, behind = wait_final_message(game)
    if message:
        message(box)
    click_behind_message(game, box, behind)
    check_ends(game, "a click on the final message's button")


def case_mouse_game(session):
    with session.server() as server, session.game(server) as game:
        mouse_game(session, game)


# The keyboard game: one question left unanswered (2), one wrong by Tab, Tab and Space (5), one
# wrong by its digit (7).
KEYBOARD_CHOICES = [None if i == 1 else 0 if i == 4 else (a + 2) % 4 if i == 6 else a
                    for i, a in enumerate(RIGHT_ANSWERS)]
KEYBOARD_WAYS = ["keys", "keys", "tab", "backtab", "tab-around", "keys", "keys", "keys",
                 "tab-around", "keys"]


def keyboard_game(session, game, message=None):
    """A whole game by keys: started by Tab, Tab and Space, one question left unanswered, the
    answer button reached by Tab and by Shift+Tab, the options by Tab past it; Escape
    dismisses the final message. message(box) as for mouse_game."""
    play(session, game, KEYBOARD_CHOICES, KEYBOARD_WAYS, start="tab")
    box, _ = wait_final_message(game)
    if message:
        message(box)
    game.key("Escape")
    check_ends(game, "Escape on the final message")


def case_keyboard_game(session):
    """The keyboard game as in a GNOME session on X, whose platform theme lets Enter press the
    focused button, an option among them: Enter must still answer (the keypad game has the
    toolkit's own theme)."""
    with session.server() as server, \
            session.game(server, env={"XDG_CURRENT_DESKTOP": "GNOME"}) as game:
        keyboard_game(session, game)


def case_keypad_game(session):
    """A whole game by the keypad through the server's keymap, started by Shift+Tab and Space.
    With Num Lock on its digits pick and its Enter answers; with Num Lock off the same keys are
    End, Down, Page Down and Left, which pick nothing, and Enter still answers. The final
    message's close button (the WM_DELETE_WINDOW message a window manager sends for it) ends the
    program."""
    choices = list(RIGHT_ANSWERS)
    choices[3] = (RIGHT_ANSWERS[3] + 1) % 4
    ways = ["keypad"] * 5 + ["keypad-unlocked"] * 5
    with session.server() as server, session.game(server) as game:
        play(session, game, choices, ways, start="backtab")
        box, _ = wait_final_message(game)
        game.request_close(box)
        check_ends(game, "closing the final message")


def close_without_window(game, when):
    """Closes the game's window: the program ends with status 0 and maps no window."""
    game.x.watch_maps()
    game.request_close()
    try:
        status = game.wait_exit()
    except Failure as failure:
        raise Failure(f"closing the window {when} should end the program, but {failure}") from None
    finally:
        mapped = game.x.mapped_windows()
        check(not mapped, f"no window should appear when the game window is closed {when}, "
                          f"but {[hex(w) for w in mapped]} were mapped")
    check(status == 0, f"closing the window {when} should end the program with status 0, "
                       f"not {status}")


def case_close_before_start(session):
    """Closing the game window before the start ends the program at once, without a message."""
    with session.server() as server, session.game(server) as game:
        check_client_size(game, CLIENT_SIZE)
        game.wait_shot("start", lambda im: start_button_pixels(im) > 2000,
                       f"the start button inside {CMD_START}")
        close_without_window(game, "before the start")


def case_close_mid_game(session):
    """Closing the game window during question 5 ends the program at once, without a message."""
    with session.server() as server, session.game(server) as game:
        image = started(game)
        for number in range(1, 5):
            image = answer(game, number, RIGHT_ANSWERS[number - 1],
                           "keys" if number % 2 == 0 else "mouse", image)
        check_question(image, 5)
        close_without_window(game, "during question 5")


def case_close_behind_final_message(session):
    """Closing the game window while the final message is up ends the program, the message
    with it, with status 0: on X, and natively on Wayland (the wayland_ case), whatever the
    toolkit's platform does with a close request for a window that a modal box blocks."""
    wayland = session.case.startswith("wayland_")
    with (session.compositor() if wayland else session.server()) as display, \
            (session.wayland_game(display) if wayland else session.game(display)) as game:
        image = started(game)
        for number in range(1, 11):
            image = answer(game, number, None, "keys", image)
        wait_final_message(game)
        game.request_close()
        check_ends(game, "closing the game window behind the final message"
                   + (" on Wayland" if wayland else ""))


def case_window_manager_close(session):
    """Under a real window manager (openbox, xfwm4; the case's name says which) the close button
    of the game window's frame, pressed while the final message is up, ends the program with
    status 0; so does Alt+F4, which the window manager sends to the active window, the message.
    The message is a dialog of the game's window, kept over it."""
    name = session.case.partition("_")[0]
    with session.server() as server, session.window_manager(server, name) as manager:
        for way in ("close button", "Alt+F4"):
            with session.game(server, name=f"{session.case}-{way.replace(' ', '-')}") as game:
                image = started(game)
                for number in range(1, 11):
                    image = answer(game, number, None, "keys", image)
                wait_final_message(game)
                if way == "close button":
                    game.click_screen(manager.close_button(game))
                else:
                    game.key("alt+F4")
                check_ends(game, f"{name}: the {way} at the final message")


def case_no_display(session):
    """Started with no display to open its window on, the program says so in one line on
    standard error and exits with status 1."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    try:
        done = subprocess.run([session.program], env=env, capture_output=True, text=True,
                              timeout=60, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise Failure("the program was still running 60 s after it started without a display")
    said = done.stderr.splitlines()
    check(done.returncode == 1 and len(said) == 1 and "no display" in said[0] and not done.stdout,
          f"without a display the program should say so in one line and exit with status 1; "
          f"it exited with {done.returncode}, saying {done.stderr!r} and {done.stdout!r}")


# --- Scaling --------------------------------------------------------------------------------------

# Features whose outline must scale with the window: each is the box around everything drawn
# near a control (its frame, indicator or text).
FEATURES = {"cmdStart": CMD_START, "cmdGuess": CMD_GUESS, "Label1": LABEL1, "Label2": LABEL2,
            **{f"opt({i})": rect for i, rect in enumerate(OPTIONS)}}
QUESTION_FEATURES = {"lblTop": LBL_TOP, "cmdGuess": CMD_GUESS, "lblCorrect": LBL_CORRECT,
                     "lblanswer": LBL_ANSWER, **{f"opt({i})": r for i, r in enumerate(OPTIONS)}}


def outlines(image, features, factor):
    bg = background(image)
    return {name: image.bbox(scaled(grown(rect, 2), factor), differs_from(bg))
            for name, rect in features.items()}


def compare_outlines(reference, image, factor, when):
    """Every outline at the scale factor is the 96 dpi outline scaled (text may differ by 3 px)."""
    faults = []
    for name, box in reference.items():
        got = image[name]
        want = scaled(box, factor) if box else None
        if want is None or got is None:
            if want != got:
                faults.append(f"{name}: expected {want}, found {got}")
        elif max(abs(a - b) for a, b in zip(got, want)) > 3:
            faults.append(f"{name}: expected about {want}, found {got}")
    check(not faults, f"at scale {factor} {when}, the controls do not scale with the window "
                      f"(x, y, width, height in physical pixels): " + "; ".join(faults))


def play_to_question_3(game, factor):
    """Starts and answers questions 1 and 2 by mouse; returns shots of question 1 and 3."""
    game.wait_shot("start", lambda im: im.bbox(scaled(CMD_START, factor),
                                               differs_from(background(im))) is not None,
                   "the start button")
    start = game.screenshot("start")
    game.click(CMD_START)
    q1 = game.wait_shot("q01", changed(start, scaled(LBL_TOP, factor)),
                        f"the first question inside {scaled(LBL_TOP, factor)}")
    image = q1
    for number in (1, 2):
        game.click(OPTIONS[RIGHT_ANSWERS[number - 1]])
        game.click(CMD_GUESS)
        image = game.wait_shot(f"q{number + 1:02}", changed(image, scaled(LBL_TOP, factor)),
                               f"question {number + 1} after clicking cmdGuess")
    q3 = game.wait_shot("q03", lambda im: picture_box_at(im, factor) is not None,
                        "the picture of question 3")
    return start, q1, q3


def picture_box_at(image, factor):
    return image.bbox(scaled(PICTURE_AREA, factor), differs_from(background(image), 0))


def check_scaled_window(session, factor, expected_size, server):
    with session.game(server, name=f"{session.case}-1x") as game:
        ref_start, ref_q1, _ = play_to_question_3(game, 1)
    with session.game(server, scale=factor) as game:
        check_client_size(game, expected_size)
        start, q1, q3 = play_to_question_3(game, factor)
        compare_outlines(outlines(ref_start, FEATURES, 1), outlines(start, FEATURES, factor),
                         factor, f"before the start (screenshot {start.path})")
        compare_outlines(outlines(ref_q1, QUESTION_FEATURES, 1),
                         outlines(q1, QUESTION_FEATURES, factor), factor,
                         f"on question 1 (screenshot {q1.path})")
        pic = question(3).picture
        want = (*scaled(PICTURE_ORIGIN, factor), *scaled((pic.width, pic.height), factor))
        got = picture_box_at(q3, factor)
        check(got == want, f"at scale {factor} the picture of question 3 should cover {want}, "
                           f"found {got} (screenshot {q3.path})")
        if factor == 2:
            game.park()
            check_drawn_colours(session, game.settled_shot("q03-rested"), factor, True,
                                "on the light face")


# A window 2x as large as the design is wider than 1280 px: these servers have a larger screen.
def case_scale_2x(session):
    with session.server(1920, 1200) as server:
        check_scaled_window(session, 2, (1418, 1010), server)


def case_scale_1_5x(session):
    # 709 x 505 at 1.5 is 1063.5 x 757.5; Qt rounds the window up to whole pixels.
    with session.server(1920, 1200) as server:
        check_scaled_window(session, 1.5, (1064, 758), server)


# --- Natively on Wayland --------------------------------------------------------------------------

# Every kind of input, right and wrong answers and one answer with no option chosen. Enter is held
# down to answer questions 6 and 8; the digit of the next question's choice then marks the moment
# by which a second answer would have shown.
WAYLAND_CHOICES = [1, 0, 0, 1, None, 1, 0, 3, 1, 2]
WAYLAND_WAYS = ["mouse", "keys", "keys", "mouse", "keys", "held", "keys", "held", "mouse", "keys"]
# The moments that must look on Wayland exactly as on X, reached there by the same input: the
# answer button clicked before the start, the start button clicked, question 1 answered by mouse
# and question 2 by keys.
SAME_AS_X = ("start", 3)
X_WAYS = WAYLAND_WAYS[:2]


def moment_label(moment):
    return f"{moment}-rested" if moment == "start" else f"q{moment:02}-rested"


def difference(image, reference):
    """How many pixels differ between two pictures of one size, and the box around them."""
    xs, ys = [], []
    for i in range(0, len(image.data), 3):
        if image.data[i:i + 3] != reference.data[i:i + 3]:
            xs.append(i // 3 % image.width)
            ys.append(i // 3 // image.width)
    if not xs:
        return 0, None
    return len(xs), (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def x_reference(session, choices, ways, bus=None, env=None):
    """The moments of SAME_AS_X on X at 96 dpi, at rest, reached by these first answers; the
    game on this session bus (a desktop's, whose settings it reads), with these variables."""
    reference = {}
    with session.server() as server, \
            XGame(session.program, server, session.shots, f"{session.case}-x11", env=env,
                  bus=bus) as game:

        def keep(moment, image):
            if moment in SAME_AS_X:
                game.park()
                image = reference[moment] = game.settled_shot(moment_label(moment))
            return image

        play(session, game, choices[:len(ways)], ways, look=keep)
    return reference


def same_as_x(game, reference, where):
    """A look() for play(): at each moment of the reference, the window (the pointer at rest)
    must come to be the reference's pixels exactly."""

    def compare(moment, image):
        if moment not in reference:
            return image
        game.park()
        want = reference[moment]
        try:
            return game.wait_shot(moment_label(moment), lambda im: im.data == want.data,
                                  f"{moment_label(moment)} should be as on X")
        except Failure:
            image = game.screenshot(moment_label(moment))
            count, box = difference(image, want)
            raise Failure(f"at {moment_label(moment)} the window {where} ({image.path}) differs "
                          f"from X ({want.path}) in {count} pixels, within {box} (x, y, width, "
                          "height)") from None

    return compare


def case_wayland_game(session):
    """A whole game on Wayland, natively, under a private headless compositor: by mouse and keys,
    Enter held down twice, the final message a dialog of the game's window, dismissed by Enter;
    status 0. The start screen and question 3 must be, pixel for pixel, what X at 96 dpi shows of
    them in this same run."""
    reference = x_reference(session, WAYLAND_CHOICES, X_WAYS)
    with session.compositor() as compositor, session.wayland_game(compositor) as game:
        rate, delay = compositor.repeat
        print(f"the compositor repeats held keys {rate} times a second after {delay} ms")
        play(session, game, WAYLAND_CHOICES, WAYLAND_WAYS,
             look=same_as_x(game, reference, "on Wayland"))
        wait_final_message(game)
        game.key("Return")
        check_ends(game, "Enter on the final message")


def case_wayland_close(session):
    """Closing the game window on Wayland (the compositor's close request) during question 3,
    with the picture store made, ends the program with status 0."""
    with session.compositor() as compositor, session.wayland_game(compositor) as game:
        image = started(game)
        for number in (1, 2):
            image = answer(game, number, RIGHT_ANSWERS[number - 1], "mouse", image)
        check_picture(image, question(3).picture, "during question 3", session)
        game.request_close()
        check_ends(game, "closing the game window on Wayland")


# --- Dark desktop themes --------------------------------------------------------------------------
#
# The face of the window is the theme's; every text must stand out from what is behind it by at
# least 4.5 : 1, measured as the contrast between the text's ink and its background in a screenshot.


# What the window shows after one answer, each text's rectangle (an option's without its round
# indicator) and the colour it is designed in.
OPTION_CAPTIONS = [(x + 22, y, w - 22, h) for x, y, w, h in OPTIONS]
TEXTS = [("lblTop", LBL_TOP, GREEN),
         *((f"opt({i})", rect, colour)
           for i, (rect, colour) in enumerate(zip(OPTION_CAPTIONS, OPTION_COLOURS))),
         ("Label1", LABEL1, PURPLE), ("Label2", LABEL2, PURPLE),
         ("lblCorrect", LBL_CORRECT, PURPLE), ("lblanswer", LBL_ANSWER, PURPLE)]
# A desktop's own colour scheme for Qt programs in qt6ct, the Qt configuration tool that desktops
# without a Qt theme of their own use: dark, and its buttons' face much lighter than its windows'.
QT6CT_CONFIG = """[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
"""
# Variables of a dark desktop, and whether the style draws the options' captions in the colours
# the program gives them. Adwaita draws them in its own text colour, on light faces as on dark.
DARK_THEMES = {
    # Qt's GTK platform theme, with GTK's dark Adwaita (what GNOME's dark style gives GTK).
    "dark_gtk": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}, True),
    # The Adwaita-Dark Qt style, whose palette is dark.
    "dark_adwaita_style": ({"QT_STYLE_OVERRIDE": "Adwaita-Dark"}, False),
    # qt6ct's "darker" colour scheme (its settings are written below XDG_CONFIG_HOME).
    "dark_qt6ct": ({"QT_QPA_PLATFORMTHEME": "qt6ct"}, True),
}


def check_drawn_colours(session, image, factor, captions_coloured, when):
    """Every text is drawn in exactly the colour the game gives its design colour on the window's
    face (on a light face the design colour itself). At twice the size or more even the thin
    strokes of the small serif texts cover whole pixels, so the ink is the text's full colour."""
    check(session.text_colour_tool, "this case needs --text-colour-tool")
    face = background(image)
    wanted = text_colours(session.text_colour_tool, face, sorted({c for _, _, c in TEXTS}))
    faults = []
    for name, rect, design in TEXTS:
        if name.startswith("opt") and not captions_coloured:
            continue
        ink, ground, pixels = ink_and_ground(image, scaled(rect, factor))
        if ink != wanted[design] or ground != face:
            faults.append(f"{name}: ink {ink} on {ground} ({pixels} pixels), wanted "
                          f"{wanted[design]} (designed {design})")
    check(not faults, f"{when}, on the face {face}, texts not drawn in their colours: "
                      + "; ".join(faults) + f" (screenshot {image.path})")


def case_dark_theme(session):
    """Under a dark desktop theme, after one answer, every text reads at 4.5 : 1 or more against
    the theme's dark face and keeps its hue; opt(0) is the brightest option. At twice the size,
    each text's ink is exactly the colour the game works out for the window's face."""
    env, captions_coloured = DARK_THEMES[session.case]
    with tempfile.TemporaryDirectory(prefix="quiz-theme-") as config, \
            session.server(1920, 1200) as server:
        env = {**env, "XDG_CONFIG_HOME": config}
        os.makedirs(os.path.join(config, "qt6ct"))
        with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
            f.write(QT6CT_CONFIG)
        with session.game(server, env=env) as game:
            answer(game, 1, RIGHT_ANSWERS[0], "mouse", started(game))
            game.park()
            image = game.settled_shot("q02-rested")
        check_dark_contrast(image, env, captions_coloured)
        with session.game(server, scale=2, env=env, name=f"{session.case}-2x") as game:
            *_, image = play_to_question_3(game, 2)
            game.park()
            image = game.settled_shot("q03-rested")
        check_drawn_colours(session, image, 2, captions_coloured, f"under {env}")


def check_dark_contrast(image, env, captions_coloured):
    face = background(image)
    check(contrast(face, (255, 255, 255)) > contrast(face, (0, 0, 0)),
          f"the window's face {face} should be dark under {env} (screenshot {image.path})")
    faults, inks = [], {}
    for name, rect, design in TEXTS:
        designed = hue(design)
        ink, ground, pixels = inks[name] = ink_and_ground(image, rect)
        ratio = contrast(ink, ground)
        print(f"{name}: ink {ink} on {ground}, {ratio:.2f} : 1")
        if pixels < 10 or ratio < 4.5:
            faults.append(f"{name} in {rect}: ink {ink} ({pixels} pixels) on {ground} is "
                          f"{ratio:.2f} : 1")
        elif (captions_coloured or not name.startswith("opt")) and \
                min(abs(hue(ink) - designed), 360 - abs(hue(ink) - designed)) > 10:
            faults.append(f"{name} in {rect}: ink {ink} has hue {hue(ink)}, designed "
                          f"{designed}")
    if captions_coloured:
        first = relative_luminance(inks["opt(0)"][0])
        dimmer = [f"opt({i})" for i in (1, 2, 3)
                  if relative_luminance(inks[f"opt({i})"][0]) >= first]
        if dimmer:
            faults.append(f"opt(0) {inks['opt(0)'][0]} should be brighter than {dimmer}")
    check(not faults, f"under {env}, texts that do not read on the face {face}: "
                      + "; ".join(faults) + f" (screenshot {image.path})")


CASES = {"mouse_game": case_mouse_game, "keyboard_game": case_keyboard_game,
         "keypad_game": case_keypad_game, "close_before_start": case_close_before_start,
         "close_mid_game": case_close_mid_game,
         "close_behind_final_message": case_close_behind_final_message,
         "no_display": case_no_display, "scale_2x": case_scale_2x,
         "scale_1_5x": case_scale_1_5x, "wayland_game": case_wayland_game,
         "wayland_close": case_wayland_close,
         "wayland_close_behind_final_message": case_close_behind_final_message,
         "openbox_close": case_window_manager_close, "xfwm4_close": case_window_manager_close,
         **{theme: case_dark_theme for theme in DARK_THEMES}}


def main(cases=None, description=__doc__):
    """Runs the case named on the command line, from `cases` (by default this file's)."""
    cases = cases or CASES
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--text-colour-tool",
                        help="the tests' textcolourtool: which colour the game gives a text (the "
                             "dark_ cases and scale_2x need it)")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    session = Session(args, args.case)
    started_at = time.monotonic()

    # A test runner's timeout ends us with SIGTERM: unwind so that the X server and the game
    # are ended too.
    def terminated(signum, frame):
        raise Failure(f"stopped by signal {signum}")

    signal.signal(signal.SIGTERM, terminated)
    try:
        cases[args.case](session)
    except Failure as failure:
        print(f"FAIL {args.case}: {failure}", file=sys.stderr)
        result = 1
    else:
        print(f"PASS {args.case} in {time.monotonic() - started_at:.1f} s")
        result = 0
    shots = sorted(glob.glob(os.path.join(session.shots, f"{args.case}-*.png")))
    print("screenshots:\n  " + "\n  ".join(shots))
    return result


if __name__ == "__main__":
    sys.exit(main())
