# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game played as a player plays it, on any display (driver.program.Program's interface),
with what the window must show at each step (driver.screen): started by mouse or keys, each
question answered one of several ways, the final message and its dismissal, the mouse and the
keyboard games, and the moments that must look exactly as on X.

Where a key or a click must do nothing, the step does something after it that must change the
window, waits for that change, and then checks that the earlier input left no trace: the program
handles its input in order, so what it did not show by then it never will.
"""

from driver.image import differs_from
from driver.layout import (CLIENT_SIZE, CMD_GUESS, CMD_START, LABEL1, LABEL2, LBL_ANSWER,
                           LBL_CORRECT, LBL_TOP, OPTIONS, PICTURE_AREA, PURPLE, scaled)
from driver.proc import Failure, check
from driver.questions import BOX_CAPTION, MAIN_CAPTION, RIGHT_ANSWERS, question
from driver.screen import (background, changed, check_before_start, check_client_size,
                           check_no_result, check_picture, check_question, difference,
                           start_button_pixels, text_pixels, unchanged)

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


def start_screen(game):
    """Waits for the window at its size with its first whole picture: the start button and the
    two headings drawn (a compositor may show a window's first frame before it is whole: KWin 6.7
    showed one of its own for a twentieth of a second); the shot."""
    check_client_size(game, CLIENT_SIZE)

    def whole(image):
        return start_button_pixels(image) > 2000 and all(
            image.bbox(rect, differs_from(background(image))) for rect in (LABEL1, LABEL2))

    return game.wait_shot("start", whole,
                          f"the start button inside {CMD_START} and the headings under the options")


def started(game):
    """Waits for the window at its size with the start button, starts; the shot of question 1."""
    start_screen(game)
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


def played_to(game, number):
    """Starts and answers the questions before `number` rightly, by mouse and keys by turns;
    the shot of question `number`, which the window must show."""
    image = started(game)
    for n in range(1, number):
        image = answer(game, n, RIGHT_ANSWERS[n - 1], "keys" if n % 2 == 0 else "mouse", image)
    check_question(image, number)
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
    image = start_screen(game)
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


# The moments that must look elsewhere exactly as on X, reached there by the same input: the
# answer button pressed before the start, the start button clicked, questions 1 and 2 answered.
SAME_AS_X = ("start", 3)


def moment_label(moment):
    return f"{moment}-rested" if moment == "start" else f"q{moment:02}-rested"


def x_reference(session, choices, ways, bus=None, env=None):
    """The moments of SAME_AS_X on X at 96 dpi, at rest, reached by these first answers; the
    game on this session bus (a desktop's, whose settings it reads), with these variables."""
    reference = {}
    with session.server() as server, \
            session.game(server, f"{session.name}-x11", env=env, bus=bus) as game:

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

