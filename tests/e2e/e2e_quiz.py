# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""End-to-end tests of quarvel-quiz: the real program on a real display server, driven by real
input.

    e2e_quiz.py --program PATH --assets DIR --shots DIR --text-colour-tool PATH CASE

Each case starts its own Xvfb (or, for the Wayland cases, a headless compositor) and the program,
plays through real input (pointer moves and clicks at the centres of the controls, key presses)
and judges what the display server shows: window sizes, colours inside the controls' rectangles
and the picture's place and pixels (driver.games, driver.screen). The screenshots stay in the
shots folder, named <case>-<moment>.png, for a person to look at. The cases are the table CASES
at the end.
"""

import os
import subprocess
import sys
import tempfile

from driver.cases import Case, main
from driver.games import (answer, check_ends, keyboard_game, mouse_game, picture_box_at, play,
                          play_to_question_3, played_to, same_as_x, start_screen, started,
                          wait_final_message, x_reference)
from driver.image import differs_from
from driver.layout import (CMD_GUESS, CMD_START, LABEL1, LABEL2, LBL_ANSWER, LBL_CORRECT, LBL_TOP,
                           OPTIONS, PICTURE_ORIGIN, scaled)
from driver.proc import Failure, check
from driver.questions import RIGHT_ANSWERS, question
from driver.screen import (background, check_client_size, check_dark_contrast,
                           check_drawn_colours, check_picture)


def case_mouse_game(session):
    with session.server() as server, session.game(server) as game:
        mouse_game(session, game)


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
        start_screen(game)
        close_without_window(game, "before the start")


def case_close_mid_game(session):
    """Closing the game window during question 5 ends the program at once, without a message."""
    with session.server() as server, session.game(server) as game:
        played_to(game, 5)
        close_without_window(game, "during question 5")


def case_close_behind_final_message(session, display, where=""):
    """Closing the game window while the final message is up ends the program, the message
    with it, with status 0: on X, and natively on Wayland, whatever the toolkit's platform does
    with a close request for a window that a modal box blocks."""
    with session.display(display) as screen, session.game(screen) as game:
        image = started(game)
        for number in range(1, 11):
            image = answer(game, number, None, "keys", image)
        wait_final_message(game)
        game.request_close()
        check_ends(game, f"closing the game window behind the final message{where}")


def case_window_manager_close(session, window_manager):
    """Under a real window manager (openbox, xfwm4) the close button of the game window's
    frame, pressed while the final message is up, ends the program with status 0; so does
    Alt+F4, which the window manager sends to the active window, the message. The message is a
    dialog of the game's window, kept over it."""
    name = window_manager
    with session.server() as server, session.window_manager(server, name) as manager:
        for way in ("close button", "Alt+F4"):
            with session.game(server, name=f"{session.name}-{way.replace(' ', '-')}") as game:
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
        raise Failure("the program was still running 60 s after it started without a "
                      "display") from None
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


def grown(rect, by):
    x, y, w, h = rect
    return x - by, y - by, w + 2 * by, h + 2 * by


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


def case_scale(session, factor, size):
    """At a scale factor the window is the design scaled: its size, every control's outline and
    the picture of question 3; at twice the size each text's colour exactly as on the light face."""
    # A window 2x as large as the design is wider than 1280 px: these servers have a larger screen.
    with session.server(1920, 1200) as server:
        check_scaled_window(session, factor, size, server)


def check_scaled_window(session, factor, expected_size, server):
    with session.game(server, name=f"{session.name}-1x") as game:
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
            check_drawn_colours(session.text_colour_tool, game.settled_shot("q03-rested"),
                                factor, True, "on the light face")


# --- Natively on Wayland --------------------------------------------------------------------------

# Every kind of input, right and wrong answers and one answer with no option chosen. Enter is held
# down to answer questions 6 and 8; the digit of the next question's choice then marks the moment
# by which a second answer would have shown.
WAYLAND_CHOICES = [1, 0, 0, 1, None, 1, 0, 3, 1, 2]
WAYLAND_WAYS = ["mouse", "keys", "keys", "mouse", "keys", "held", "keys", "held", "mouse", "keys"]


def case_wayland_game(session):
    """A whole game on Wayland, natively, under a private headless compositor: by mouse and keys,
    Enter held down twice, the final message a dialog of the game's window, dismissed by Enter;
    status 0. The start screen and question 3 must be, pixel for pixel, what X at 96 dpi shows of
    them in this same run."""
    reference = x_reference(session, WAYLAND_CHOICES, WAYLAND_WAYS[:2])
    with session.display("wayland") as compositor, session.game(compositor) as game:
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
    with session.display("wayland") as compositor, session.game(compositor) as game:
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

# A desktop's own colour scheme for Qt programs in qt6ct, the Qt configuration tool that desktops
# without a Qt theme of their own use: dark, and its buttons' face much lighter than its windows'.
QT6CT_CONFIG = """[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
"""


def case_dark_theme(session, env, captions_coloured):
    """Under a dark desktop theme (env: its variables), after one answer, every text reads at
    4.5 : 1 or more against the theme's dark face and keeps its hue; opt(0) is the brightest
    option. At twice the size, each text's ink is exactly the colour the game works out for the
    window's face. captions_coloured: whether the style draws the options' captions in the
    colours the program gives them."""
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
        with session.game(server, scale=2, env=env, name=f"{session.name}-2x") as game:
            *_, image = play_to_question_3(game, 2)
            game.park()
            image = game.settled_shot("q03-rested")
        check_drawn_colours(session.text_colour_tool, image, 2, captions_coloured, f"under {env}")


CASES = [
    Case("mouse_game", case_mouse_game),
    Case("keyboard_game", case_keyboard_game),
    Case("keypad_game", case_keypad_game),
    Case("close_before_start", case_close_before_start),
    Case("close_mid_game", case_close_mid_game),
    Case("close_behind_final_message", case_close_behind_final_message, display="x11"),
    Case("openbox_close", case_window_manager_close, window_manager="openbox"),
    Case("xfwm4_close", case_window_manager_close, window_manager="xfwm4"),
    Case("no_display", case_no_display, needs=()),
    Case("scale_2x", case_scale, factor=2, size=(1418, 1010)),
    # 709 x 505 at 1.5 is 1063.5 x 757.5; Qt rounds the window up to whole pixels.
    Case("scale_1_5x", case_scale, factor=1.5, size=(1064, 758)),
    # Compared with X in the same run.
    Case("wayland_game", case_wayland_game, needs=("x11", "wayland")),
    Case("wayland_close", case_wayland_close, needs=("wayland",)),
    Case("wayland_close_behind_final_message", case_close_behind_final_message,
         needs=("wayland",), display="wayland", where=" on Wayland"),
    # Qt's GTK platform theme, with GTK's dark Adwaita (what GNOME's dark style gives GTK).
    Case("dark_gtk", case_dark_theme,
         env={"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
         captions_coloured=True),
    # The Adwaita-Dark Qt style, whose palette is dark. It draws the options' captions in its own
    # text colour, on light faces as on dark.
    Case("dark_adwaita_style", case_dark_theme, env={"QT_STYLE_OVERRIDE": "Adwaita-Dark"},
         captions_coloured=False),
    # qt6ct's "darker" colour scheme (its settings are written below XDG_CONFIG_HOME).
    Case("dark_qt6ct", case_dark_theme, env={"QT_QPA_PLATFORMTHEME": "qt6ct"},
         captions_coloured=True),
]

if __name__ == "__main__":
    sys.exit(main(__doc__, "e2e_", "e2e", CASES))
