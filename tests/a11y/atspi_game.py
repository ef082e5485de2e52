# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a screen reader gets from the running game over the accessibility bus.

Starts a private D-Bus session (the accessibility bus is started from it as on a desktop) on which
a screen reader is said to run, a private X server, and the real program; then reads the
program's accessibility tree from outside the process, as a screen reader does, while playing one
whole game, mostly with the keyboard. Every wait has a deadline; everything started here is ended
by its PID. Works alongside other runs of itself: nothing here has a fixed name or number. Every
check is noted, and one that fails does not stop the game unless the rest depends on it: the run
names every fault it found.

    atspi_game.py --program PATH --shots DIR atspi
"""

import glob
import importlib.util
import os
import sys
import time

from driver.cases import Case, main, raise_if_cut_short
from driver.desktopbus import SessionBus
from driver.program import own_output
from driver.proc import Failure
from driver.questions import (BOX_BUTTONS, BOX_CAPTION, GUESS_CAPTION, MAIN_CAPTION,
                              RESULT_HEADING, RIGHT, RIGHT_ANSWERS, SCORE_HEADING, START_CAPTION,
                              WRONG, final_message, question, score_line)

# The game played: question 2 is answered with no option selected, every other one rightly.
PLAYED = [RIGHT_ANSWERS[0], None] + list(RIGHT_ANSWERS[2:])
FINAL_TEXT = final_message(9)

TOTAL_SECONDS = 80  # all waits on the bus together, also with a slow sanitizer build
CALL_MILLISECONDS = 5000  # the longest a single question to the program may take
STARTUP_SECONDS = 20
STEP_SECONDS = 5

T0 = time.monotonic()
faults = None  # the session's (driver.proc.Faults), once the case begins


def note(text):
    print(f"[{time.monotonic() - T0:6.2f}s] {text}", flush=True)


def check(ok, what, detail=""):
    """Notes whether `what` holds; the game goes on either way."""
    return faults.check(ok, what, detail)


def require(ok, what, detail=""):
    """As check(), but the rest of the game depends on it."""
    faults.require(ok, what, detail)


# --- Reading the tree --------------------------------------------------------------------------


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def interfaces(node):
    return set(node.get_interfaces())


def role(node):
    """The node's role by name, one name for each role whichever at-spi2-core reads it: 2.56 names
    a push button "button" (2.46: "push button"), so that role is known by the library's constant."""
    if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return node.getRoleName()


def text_of(node):
    """The Text interface's whole text, or None when the node has none."""
    if "Text" not in interfaces(node):
        return None
    text = node.queryText()
    return text.getText(0, text.characterCount)


def describe(node):
    try:
        line = f"{role(node)} name={node.name!r}"
        if node.description:
            line += f" description={node.description!r}"
        line += f" states=[{', '.join(sorted(states(node)))}]"
        text = text_of(node)
        if text is not None:
            line += f" text={text!r}"
        return line
    except Exception as e:  # a node that went away while being read
        return f"<unreadable: {e}>"


def dump(node, depth=0, limit=6):
    lines = ["  " * depth + describe(node)]
    if depth < limit:
        try:
            found = children(node)
        except Exception:
            found = []
        for child in found:
            lines.append(dump(child, depth + 1, limit))
    return "\n".join(lines)


# Every object read from the bus is kept to the end of the run. With Python 3.14's pygobject, an
# object let go of while the program's side of it goes away is freed inside the "defunct" event
# that libatspi sends for it, and the test's own process crashed there (reading the final message).
# Objects kept are freed only when the run is over.
kept = []


def children(node):
    found = [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]
    kept.extend(found)
    return found


def walk(node, depth=0):
    yield node
    if depth < 8:
        for child in children(node):
            yield from walk(child, depth + 1)


# --- Events and waiting ------------------------------------------------------------------------

events = []  # (seconds, type, source, detail1) in arrival order


def on_event(event):
    kept.append(event.source)
    try:
        source = f"{role(event.source)} {event.source.name!r}"
    except Exception:
        source = "<gone>"
    events.append((time.monotonic() - T0, event.type, source, event.detail1))


def format_events(selection):
    return "\n".join(f"  {t:6.2f}s {kind:45} {source:.90} detail1={d1}"
                     for t, kind, source, d1 in selection)


def pump():
    """Delivers the bus events that have arrived."""
    while context.iteration(False):
        pass
    raise_if_cut_short()  # also when the signal arrived inside an event callback


def wait_for(predicate, seconds=STEP_SECONDS):
    """Polls (and delivers bus events) until predicate() is true; returns its last value."""
    deadline = min(time.monotonic() + seconds, T0 + TOTAL_SECONDS)
    while True:
        pump()
        try:
            value = predicate()
        except Exception:  # e.g. a node that is being replaced
            value = None
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(0.03)


# --- The game ----------------------------------------------------------------------------------


class Window:
    """The game window's nodes, looked up once by what a screen reader sees: the controls stay
    the same objects all game long, only their names and states change."""

    def __init__(self, node):
        self.node = node
        self.kids = [(c, role(c)) for c in children(node)]

    def nodes(self, role):
        return [c for c, r in self.kids if r == role]

    def options(self):
        return self.nodes("radio button")

    def button(self, name):
        found = [b for b in self.nodes("push button") if b.name == name]
        return found[0] if found else None

    def labels(self):
        return [c for c, r in self.kids if r in ("label", "image")]

    def label_described(self, description):
        found = [l for l in self.labels() if l.description == description]
        return found[0] if found else None

    def question(self):
        # The question's label is the one that is neither a caption, a value nor the picture.
        fixed = {SCORE_HEADING, RESULT_HEADING, "Picture"}
        found = [l for l in self.labels()
                 if l.name not in fixed and l.description not in fixed]
        return found[0] if found else None

    def picture(self):
        found = [l for l in self.labels() if l.name == "Picture"]
        return found[0] if found else None

    def notification(self):
        found = self.nodes("notification")
        return found[0] if found else None


def check_before_start(win):
    tree = dump(win.node)
    names = [o.name for o in win.options()]
    check(names == [f"Option {i}" for i in range(1, 5)],
          "before the start the options are radio buttons named 'Option 1'..'Option 4'",
          f"expected 4 radio buttons named Option 1..4, found {names}\n{tree}")
    check(all("checked" not in states(o) for o in win.options()),
          "before the start no option is checked", tree)
    for name in (START_CAPTION, GUESS_CAPTION):
        check(win.button(name) is not None, f"a push button named {name!r}", tree)
    label_names = [l.name for l in win.labels()]
    for name in (SCORE_HEADING, RESULT_HEADING):
        check(name in label_names, f"a label named {name!r}", f"labels: {label_names}\n{tree}")
    for description in (SCORE_HEADING, RESULT_HEADING):
        check(win.label_described(description) is not None,
              f"a label described as {description!r} (the value under that caption)", tree)


def check_texts(win, number):
    """Question `number` and its four options read exactly as the tests' own copy has them:
    every character, spaces too."""
    want = question(number)
    label = win.question()
    names = [o.name for o in win.options()]
    check(names == list(want.options), f"question {number}: each option is named by its caption",
          f"expected {list(want.options)}\nfound    {names}")
    check(label is not None and label.name == want.text,
          f"question {number}: the question label's name is the question text exactly",
          f"expected {want.text!r}\nfound    {label.name if label else None!r}")
    text = text_of(label) if label else None
    if number == 1:
        note(f"question label: role {role(label)!r}, interfaces "
             f"{sorted(interfaces(label))}, Text interface "
             + ("absent: a screen reader reads the label by its name" if text is None
                else f"gives {text!r}"))
    if text is not None:
        check(text == want.text,
              f"question {number}: the question label's Text interface gives the text exactly",
              f"expected {want.text!r}\nfound    {text!r}")


def check_question_1(win):
    tree = dump(win.node)
    check_texts(win, 1)
    start = [b for b in win.nodes("push button") if b.name == START_CAPTION]
    check(all("showing" not in states(b) for b in start),
          "the start button is no longer showing", tree)
    check("focused" in states(win.options()[0]), "focus is on the first option", tree)


def checked_options(win):
    return [o.name for o in win.options() if "checked" in states(o)]


def answer(game, win, number, choice):
    """Answers question `number` (1-10) with option `choice` (0-3, None: no selection)."""
    score_label = win.label_described(SCORE_HEADING)
    result_label = win.label_described(RESULT_HEADING)
    if choice is not None:
        game.key(str(choice + 1))
        wanted = [win.options()[choice].name]
        got = wait_for(lambda: checked_options(win) == wanted and checked_options(win))
        check(got == wanted, f"question {number}: key {choice + 1} checks that option only",
              f"expected checked {wanted}, checked {checked_options(win)}\n{dump(win.node)}")
    right = sum(1 for q, c in enumerate(PLAYED[:number]) if c == RIGHT_ANSWERS[q])
    score = score_line(right, number)
    result = RIGHT if choice == RIGHT_ANSWERS[number - 1] else WRONG
    game.key("Return")
    done = wait_for(lambda: score_label.name == score)
    require(done, f"question {number}: the score label reads {score!r} after Enter",
            f"score label: {describe(score_label)}\n{dump(win.node)}")
    check(result_label.name == result, f"question {number}: the result label reads {result!r}",
          describe(result_label))
    if number == 10:
        return None
    check_texts(win, number + 1)
    notification = win.notification()
    announcement = f"{result}. Score {score}. Question {number + 1} of 10. "
    check(notification is not None and (notification.name or "").startswith(announcement),
          f"question {number}: the window's notification begins {announcement!r}",
          describe(notification) if notification else dump(win.node))
    return announcement


def play(game):
    def find_app():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app.name == "quarvel-quiz" and app.get_process_id() == game.process.pid:
                return app
        return None

    app = wait_for(lambda: find_app() or not game.running(), STARTUP_SECONDS)
    require(app is not None and app is not True,
            "the program appears on the accessibility bus as application 'quarvel-quiz'",
            f"program status {game.process.poll()}; desktop:\n"
            + dump(pyatspi.Registry.getDesktop(0), limit=1))
    app.set_cache_mask(Atspi.Cache.NONE)  # every read below asks the program itself

    def main_window():
        found = [w for w in children(app) if w.name == MAIN_CAPTION]
        return found[0] if found and len(children(found[0])) >= 12 else None

    node = wait_for(main_window, STARTUP_SECONDS)
    require(node is not None, f"a window named {MAIN_CAPTION!r} with its controls",
            dump(app, limit=2))
    win = Window(node)
    note(f"window role: {role(node)!r}; tree before the start:\n{dump(node)}")
    check_before_start(win)

    # Keys go to the window that has the X input focus; there is no window manager to give it.
    game.focus()
    wait_for(lambda: "active" in states(node), 2)
    note("events from the program's start to its window's activation:\n" + format_events(events))

    # Start the way a screen reader's "activate" does: the button's own action.
    start = win.button(START_CAPTION)
    action = start.queryAction()
    actions = [action.getName(i) for i in range(action.nActions)]
    require("Press" in actions, "the start button offers a 'Press' action", f"actions {actions}")
    action.doAction(actions.index("Press"))
    question_label = win.question()
    require(question_label is not None, "the question's label is in the tree", dump(node))
    require(wait_for(lambda: question_label.name == question(1).text),
            "question 1 is on display after 'Press' on the start button",
            f"expected the question label to read {question(1).text!r}\n{dump(node)}")
    wait_for(lambda: "focused" in states(win.options()[0]), 2)
    note(f"tree at question 1:\n{dump(node)}")
    check_question_1(win)

    # Question 1, right, listening to everything the bus says about it.
    mark = len(events)
    announcement = answer(game, win, 1, PLAYED[0])
    check(checked_options(win) == [], "question 2 starts with no option checked",
          dump(node))
    check("focused" in states(win.options()[0]), "focus is on the first option again", dump(node))
    # Tab moves the focus to the answer button. The program sends its events in order, so once
    # that focus event is in, every event of the answer is in too.
    guess_focused = f"push button {GUESS_CAPTION!r}"
    game.key("Tab")

    def marked():
        return next((i for i in range(mark, len(events))
                     if events[i][1] == "focus:" and events[i][2] == guess_focused), None)

    wait_for(lambda: marked() is not None)
    require(marked() is not None, "after Tab a focus event names the answer button",
            "focus events seen: " + repr([e for e in events[mark:] if e[1] == "focus:"]))
    heard = events[mark:marked()]
    note("events during question 1 (key 2, Enter), in order:\n" + format_events(heard))
    # The toolkit tells the news as an announcement where it has one (Qt 6.8), else by showing
    # the notification that carries it (Qt 6.4).
    check(any(source.startswith("notification") and
              (kind == "object:announcement" or
               kind == "object:state-changed:showing" and shown == 1)
              for _, kind, source, shown in heard),
          "the notification's news is told on the bus, as an announcement or as shown",
          f"it tells {announcement!r}")
    first_option = question(2).options[0]
    check(any(kind == "focus:" and source == f"radio button {first_option!r}"
              for _, kind, source, _ in heard),
          f"after Enter a focus event names the first option of question 2, {first_option!r}",
          "focus events seen: " + repr([e for e in heard if e[1] == "focus:"]))

    answer(game, win, 2, PLAYED[1])  # nothing selected: incorrect

    picture = win.picture()
    require(picture is not None, "a node named 'Picture' at question 3", dump(node))
    wait_for(lambda: "showing" in states(picture), 2)
    check("showing" in states(picture) and "seven bridges" in (picture.description or ""),
          "at question 3 the picture is showing and its description mentions 'seven bridges'",
          describe(picture))
    note(f"picture node: {describe(picture)}")
    for number in range(3, 10):
        answer(game, win, number, PLAYED[number - 1])
        if number == 3:
            check("showing" not in states(picture), "the picture is gone after question 3",
                  describe(picture))

    # The last answer brings up the final message.
    mark = len(events)
    game.key(str(PLAYED[9] + 1))
    wait_for(lambda: checked_options(win) == [win.options()[PLAYED[9]].name])
    game.key("Return")

    def final_box():
        found = [w for w in children(app) if w.name == BOX_CAPTION]
        return found[0] if found else None

    box = wait_for(final_box)
    require(box is not None, f"a window named {BOX_CAPTION!r} after the 10th answer",
            dump(app, limit=2))
    wait_for(lambda: any(n.name == FINAL_TEXT for n in walk(box)), 2)
    box_tree = dump(box)
    note(f"final message box:\n{box_tree}")
    check(role(box) in ("dialog", "alert"), "the final message is a dialog or an alert",
          f"role {role(box)!r}")
    check(any(n.name == FINAL_TEXT for n in walk(box)),
          "a node in the box is named with the whole message exactly, three spaces kept",
          f"expected a name {FINAL_TEXT!r}\n{box_tree}")
    for text in filter(None, (text_of(n) for n in walk(box))):
        note(f"text in the box over the Text interface: {text!r}")
    buttons = [n.name for n in walk(box) if role(n) == "push button"]
    check(buttons == list(BOX_BUTTONS), f"the box's buttons are {list(BOX_BUTTONS)}", box_tree)
    check(win.label_described(SCORE_HEADING).name == score_line(9, 10) and
          win.label_described(RESULT_HEADING).name == RIGHT,
          "the score and result labels are set before the box is up",
          dump(node))
    note("events from the 10th answer to the box, in order:\n" + format_events(events[mark:]))

    game.focus(game.find_window(BOX_CAPTION))
    game.key("Return")
    pressed = time.monotonic()
    try:
        status = game.wait_exit()
    except Failure as failure:
        status = failure
    check(status == 0, "Enter on the box ends the program with status 0",
          f"status {status} after {time.monotonic() - pressed:.2f} s")
    note(f"program ended {time.monotonic() - pressed:.2f} s after Enter, status {status}")


def print_logs(session):
    game_log = os.path.join(session.shots, f"{session.name}.log")
    for path in sorted(glob.glob(session.logs("*.log"))) + [game_log]:
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        if text:
            print(f"--- {path} ---\n{text[-4000:]}")


def atspi_game(session):
    global faults, pyatspi, Atspi, context  # pylint: disable=global-statement
    faults = session.faults
    faults.say, faults.passes = note, True
    # Only looked for here: the library connects to the buses of the environment it is loaded in.
    if importlib.util.find_spec("pyatspi") is None:
        raise Failure("missing: the Python module pyatspi; tools/install-deps.sh installs what "
                      "this test needs (tools/deps/a11y.txt)")
    try:
        with SessionBus(session.logs("dbus-daemon.log")) as bus, session.server() as server:
            note(f"private session bus {bus.address}, X server {server.display}")
            # The client library reads DISPLAY and the bus address when it is loaded.
            os.environ.update(bus.env(), DISPLAY=server.display)
            import pyatspi  # pylint: disable=import-outside-toplevel
            from gi.repository import Atspi, GLib  # pylint: disable=import-outside-toplevel
            bus.enable_screen_reader()
            context = GLib.MainContext.default()
            Atspi.set_timeout(CALL_MILLISECONDS, CALL_MILLISECONDS)
            pyatspi.Registry.registerEventListener(
                on_event, "focus:", "object:state-changed", "object:property-change",
                "object:text-changed", "object:children-changed", "object:announcement",
                "window:")
            # No switch for the program: it opens up to the bus because a screen reader is said
            # to run.
            with session.game(server, bus=bus, leak_check=False) as game:
                play(game)
            # Nothing of the game's reaches its output while a screen reader follows it: no
            # warning of the toolkit's accessibility bridge about an event it cannot take.
            output = own_output(game.log_path)
            check(not output, "the program prints nothing over the whole game",
                  "\n".join(output[-20:]))
    except BaseException:
        print_logs(session)
        raise
    if faults:
        print_logs(session)


CASES = [Case("atspi", atspi_game, timeout=180)]

if __name__ == "__main__":
    sys.exit(main(__doc__, "a11y_", "a11y", CASES))
