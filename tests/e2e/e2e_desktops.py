# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Whole games of quarvel-quiz inside the desktops players use: GNOME Shell and KWin.

    e2e_desktops.py --program PATH --assets DIR --shots DIR --text-colour-tool PATH CASE

Each case starts its own headless desktop (driver.desktops) and the game natively on Wayland in
it, and plays with the desktop's own input as a player's keys and pointer, judging screenshots the
way e2e_quiz.py does; the games and their checks are the driver's (driver.games), as there. The
cases (the table CASES at the end) register where their desktop is installed, at a version they
are written for (driver.desktops.Desktop.installed), in the normal build.

  gnome_mouse_game, gnome_keyboard_game   whole games in GNOME Shell, where the toolkit draws the
      title bar; the start screen and question 3 of the mouse game pixel for pixel as on X in
      the same run; the final message a dialog the shell attaches to the game's window
  gnome_close   the title bar's x before the start and during question 5: the game ends with
      status 0, no message
  gnome_close_behind_final_message   the shell's close (Alt+F4) while the final message is up,
      where GNOME offers no close of the window itself: the game ends with status 0
  gnome_dark_style   GNOME's dark style switched with gsettings while a game runs: the face turns
      dark with every text readable on it, and back to the same pixels as before under the default
      style; a game started under the dark style is dark from its first picture
  kwin_keyboard_game, kwin_close   a whole keyboard game in KWin; KWin's close before the start,
      during question 5 and behind the final message
  kwin_breeze   under Plasma's platform theme at twice the size: Breeze Dark's texts exactly in
      the colours the game works out for its face, light Breeze's in the design colours
"""

import os
import sys
import tempfile

from driver.cases import Case, main
from driver.games import (MOUSE_CHOICES, answer, keyboard_game, mouse_game, play_to_question_3,
                          played_to, same_as_x, start_screen, started, x_reference)
from driver.proc import Failure, check, wait_until
from driver.image import differs_from
from driver.layout import CMD_START
from driver.questions import BOX_CAPTION, MAIN_CAPTION, RIGHT_ANSWERS
from driver.screen import background, check_dark_contrast, check_drawn_colours, light_face


def check_attached(game, box):
    """The shell shows the final message attached to the game's window, as GNOME shows a modal
    dialog."""
    check(game.attached(box), "GNOME Shell should attach the final message to the game's window")


def case_gnome_mouse_game(session):
    """The whole mouse game in GNOME Shell; the start screen and question 3, reached by the same
    clicks, must be what X shows of them, pixel for pixel."""
    with session.display("gnome") as desktop:
        # On X in a GNOME session the game reads the same settings through the same portal.
        reference = x_reference(session, MOUSE_CHOICES, ["mouse", "mouse"], desktop.bus,
                                {"XDG_CURRENT_DESKTOP": "GNOME"})
        with session.game(desktop) as game:
            mouse_game(session, game, look=same_as_x(game, reference, "in GNOME Shell"),
                       message=lambda box: check_attached(game, box))


def case_keyboard_game(session, desktop):
    """The keyboard game in the desktop; in GNOME Shell the final message attached to the game's
    window."""
    with session.display(desktop) as shown, session.game(shown) as game:
        delay, rate = game.key_repeat()
        print(f"the desktop repeats held keys {rate} times a second after {delay} ms")
        keyboard_game(session, game, message=(lambda box: check_attached(game, box))
                      if desktop == "gnome" else None)


def close_ends_game(game, when, close=None, showing=(MAIN_CAPTION,)):
    """The player closes the game's window (by default from its title bar or KWin's): the program
    ends with status 0 and shows no window on the way besides those showing already (no final
    message)."""
    (close or game.request_close)()
    seen = set()

    def ended():
        if game.running():
            seen.update(w["title"] for w in game.shown())
            return False
        return True

    try:
        wait_until(ended, 60, f"the program to end after its window was closed {when}")
    except Failure as failure:
        raise Failure(f"closing the window {when} should end the program, but {failure}") \
            from None
    status = game.process.returncode
    check(seen <= set(showing), f"closing the window {when} should show no other window, but "
                                f"{sorted(seen - set(showing))} appeared")
    check(status == 0, f"closing the window {when} should end the program with status 0, "
                       f"not {status}")


def close_before_start_and_mid_game(session, desktop):
    with session.game(desktop, f"{session.name}-before-start") as game:
        start_screen(game)
        close_ends_game(game, "before the start")
    with session.game(desktop, f"{session.name}-mid-game") as game:
        played_to(game, 5)
        close_ends_game(game, "during question 5")


def case_gnome_close(session):
    """The × of the title bar that the toolkit draws in GNOME Shell, clicked before the start
    and during question 5."""
    with session.display("gnome") as desktop:
        close_before_start_and_mid_game(session, desktop)


def case_gnome_close_behind_final_message(session):
    """The game's window closed while the final message is up, attached to the window, which the
    shell dims: the game ends with status 0.

    GNOME Shell offers no close of the window itself then. Its compositor gives no window that
    has a modal dialog (the toolkit marks the message so, xdg_dialog_v1.set_modal) the pointer's
    focus, so a click on the title bar's ×, which the toolkit draws inside the window, reaches
    neither the window nor the toolkit, whatever the attach-modal-dialogs setting; and its
    overview shows no close button on the preview of a window with an attached dialog. What it
    offers is the close of the window with the focus, the message: Alt+F4, its key for closing a
    window, which must end the game as any dismissal of the message does."""
    with session.display("gnome") as desktop, session.game(desktop) as game:
        image = started(game)
        for number in range(1, 11):
            image = answer(game, number, None, "keys", image)
        box = game.find_window(BOX_CAPTION)
        check_attached(game, box)
        game.focus(box)
        game.screenshot("final")
        close_ends_game(game, "by the shell behind the final message",
                        close=lambda: game.key("alt+F4"), showing=(MAIN_CAPTION, BOX_CAPTION))


def case_gnome_dark_style(session):
    """GNOME's dark style, switched as a player switches it. The toolkit draws the title bar dark
    under it but keeps its light palette; the window's face must follow the title bar, and go
    back to light, pixel for pixel as before, under the default style."""
    with session.display("gnome") as desktop:
        with session.game(desktop, f"{session.name}-switched") as game:
            image = started(game)
            for number in (1, 2):  # question 3: the score and result show too
                image = answer(game, number, RIGHT_ANSWERS[number - 1], "keys", image)
            game.park()
            light = game.settled_shot("q03-light")
            check(light_face(light), f"the face should be light under GNOME's default style "
                                     f"(screenshot {light.path})")
            desktop.set_colour_scheme("prefer-dark")
            game.wait_shot("q03-dark", lambda im: not light_face(im),
                           "the face should turn dark under GNOME's dark style")
            check_dark_contrast(game.settled_shot("q03-dark"), "GNOME's dark style", True)
            desktop.set_colour_scheme("default")
            game.wait_shot("q03-light-again", lambda im: im.data == light.data,
                           "under the default style again the window should show what it showed "
                           f"before, pixel for pixel ({light.path})")
            stop_game(game)
        desktop.set_colour_scheme("prefer-dark")
        with session.game(desktop, f"{session.name}-started-dark") as game:
            first = game.wait_shot(
                "start", lambda im: im.bbox(CMD_START, differs_from(background(im))) is not None,
                f"the start button inside {CMD_START}")
            check(not light_face(first), "a game started under GNOME's dark style should be dark "
                                         f"from its first picture (screenshot {first.path})")
            stop_game(game)


def case_kwin_close(session):
    """KWin closes the game's window (as from its title bar) before the start, during question 5
    and while the final message is up, which then goes with it."""
    with session.display("kwin") as desktop:
        close_before_start_and_mid_game(session, desktop)
        with session.game(desktop, f"{session.name}-behind-final-message") as game:
            image = started(game)
            for number in range(1, 11):
                image = answer(game, number, None, "keys", image)
            game.find_window(BOX_CAPTION)
            close_ends_game(game, "behind the final message", showing=(MAIN_CAPTION, BOX_CAPTION))


# Plasma's platform theme reads the colour scheme and the style from kdeglobals, where Plasma's
# settings write them: the scheme's colours with its name.
BREEZE_SCHEMES = {"dark": "BreezeDark", "light": "BreezeLight"}
COLOUR_SCHEMES = "/usr/share/color-schemes"


def plasma_settings(folder, scheme):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(COLOUR_SCHEMES, f"{scheme}.colors")) as f:
        colours = f.read()
    with open(os.path.join(folder, "kdeglobals"), "w") as f:
        f.write(colours + f"\n[General]\nColorScheme={scheme}\n\n[KDE]\nwidgetStyle=Breeze\n")


def case_kwin_breeze(session):
    """At twice the size under Plasma's platform theme with Breeze: on Breeze Dark's face every
    text's ink is exactly the colour the game works out for it, on light Breeze's the design's
    own colour."""
    with session.display("kwin", size=(1920, 1200)) as desktop:
        for face, scheme in BREEZE_SCHEMES.items():
            with tempfile.TemporaryDirectory(prefix="quiz-plasma-") as config:
                plasma_settings(config, scheme)
                env = {"QT_QPA_PLATFORMTHEME": "kde", "XDG_CONFIG_HOME": config}
                with session.game(desktop, f"{session.name}-{face}", scale=2, env=env) as game:
                    *_, image = play_to_question_3(game, 2)
                    # Breeze underlines the focused option's caption in its highlight colour:
                    # Tab takes the focus to the answer button, and each caption shows its ink.
                    game.key("Tab")
                    game.park()
                    image = game.settled_shot("q03-rested")
                    stop_game(game)
            check_drawn_colours(session.text_colour_tool, image, 2, True, f"under {scheme}")


def stop_game(game):
    game.request_close()
    game.wait_exit()


# Each case starts a desktop of its own; they run in the normal build only, as the sanitizer build
# meets the same code of the program in the games on X and sway.
DESKTOP = {"timeout": 180, "sanitized": False}
CASES = [
    Case("gnome_mouse_game", case_gnome_mouse_game, needs=("gnome", "x11"), **DESKTOP),
    Case("gnome_keyboard_game", case_keyboard_game, needs=("gnome",), desktop="gnome", **DESKTOP),
    Case("gnome_close", case_gnome_close, needs=("gnome",), **DESKTOP),
    Case("gnome_close_behind_final_message", case_gnome_close_behind_final_message,
         needs=("gnome",), **DESKTOP),
    Case("gnome_dark_style", case_gnome_dark_style, needs=("gnome",), **DESKTOP),
    # KWin draws its output into a window of a private X server.
    Case("kwin_keyboard_game", case_keyboard_game, needs=("kwin", "x11"), desktop="kwin",
         **DESKTOP),
    Case("kwin_close", case_kwin_close, needs=("kwin", "x11"), **DESKTOP),
    Case("kwin_breeze", case_kwin_breeze, needs=("kwin", "x11"), **DESKTOP),
]

if __name__ == "__main__":
    sys.exit(main(__doc__, "e2e_", "e2e", CASES))
