#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Start-up and answer-click benchmark of quarvel-quiz against a bare reference window.

Both programs run on a private Xvfb (96 dpi, no window manager), alternately, and the watcher
reports for each start: the time from exec to the window being mapped, the time from exec to its
first painted frame, the CPU time the program used until then, and the peak resident memory a
moment after that frame. Then the game runs once under callgrind to count the instructions from
exec to its first painted frame (the end of the first QWidgetRepaintManager::paintAndFlush, which
paints the window and hands the frame to the display; the reference is counted the same way) and
those of single answer clicks with their repaints (counters zeroed just before the click, dumped
once the program is idle again), and to check that no picture is decoded before question 3 asks
for one. Wall-clock figures on a shared machine are noisy: compare medians and ratios of one run.

Between the two, the watcher plays whole games with real clicks through the X server's XTEST
extension and times each answer click: from the release of the answer button to the first damage
of the window (the button's own released look) and to the last rectangle of the repaint that shows
the next question. Answers 1 to 9 of each game are counted (the 10th opens the final message box);
the first option is picked before every odd-numbered answer, so that answers are right and wrong.
Games run at rest and beside two CPU-bound busy loops, alternately.

    bench/run.py [BUILD_DIR] [--program PATH] [--reference PATH] [--watcher PATH] [--runs N]
                 [--games N] [--no-timing] [--no-clicks] [--clicks-only] [--no-callgrind]
                 [--keep-profiles DIR] [--shots DIR]

--program, --reference and --watcher take the programs from elsewhere than BUILD_DIR. A reference
named quarvel-quiz is another build of the game (an older one, say): its answer clicks are then
timed beside the program's, and every ratio compares the two builds.

--shots DIR only photographs the game (start state, question 3, final message) into DIR and
exits; compare two such folders pixel for pixel with `compare -metric AE`.
"""

import argparse
import datetime
import glob
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

# The tests' driver: the X server, helper commands, waits, the window's layout and captions.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests"))
# pylint: disable=wrong-import-position
from driver.layout import CLIENT_SIZE, CMD_GUESS, CMD_START, LBL_TOP, OPTIONS, centre  # noqa: E402
from driver.proc import BusyLoops, Failure, Started, adopt_orphans, run, wait_until  # noqa: E402
from driver.questions import BOX_CAPTION, MAIN_CAPTION  # noqa: E402
from driver.xdisplay import XConnection, XServer  # noqa: E402

# Centres of the controls the benchmark clicks, in window coordinates.
START_AT, GUESS_AT, OPT0_AT = centre(CMD_START), centre(CMD_GUESS), centre(OPTIONS[0])
NEUTRAL = (CLIENT_SIZE[0] - 9, CLIENT_SIZE[1] - 9)  # an empty corner, for photographs
ANSWERS_PER_GAME = 9
BUSY_LOOPS = 2
# The watcher's X server: the screen's root black, and the DAMAGE extension it watches frames by.
XVFB_OPTIONS = ("-br", "+extension", "DAMAGE")


class Program(Started):
    """A program the benchmark starts on its X server, with the environment a terminal there
    gives it (not the tests' private session), and ends by its id, allowing `grace` seconds for
    its end (callgrind writes its profile then)."""

    def __init__(self, command, env, grace=2.0):
        self.command, self.env, self.grace = command, env, grace
        self.process = None

    def start(self):
        self.process = self.spawn(self.command, env=self.env, grace=self.grace)


def watch_once(watcher, program, env):
    out = run([watcher, "--settle", "300", "--timeout", "20000", "--", program], timeout=40,
              env=env)
    fields = dict(item.split("=") for item in out.split())
    return (float(fields["map_ms"]), float(fields["paint_ms"]), float(fields["cpu_ms"]),
            int(fields["hwm_kb"]))


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], statistics.median(values), q[2]


def timing(args, env, quiz, reference, watcher):
    names = ("quarvel-quiz", "reference")
    programs = (quiz, reference)
    samples = {name: [] for name in names}
    # One start of each first, not counted: it warms the file cache and, when there is no session
    # bus, lets the reference's autolaunched bus come up once.
    for program in programs:
        watch_once(watcher, program, env)
    for _ in range(args.runs):
        for name, program in zip(names, programs):
            samples[name].append(watch_once(watcher, program, env))
    rows = []
    for index, (label, unit) in enumerate(
            (("exec to window mapped", "ms"), ("exec to first painted frame", "ms"),
             ("CPU time to first frame", "ms"), ("peak resident memory (VmHWM)", "MiB"))):
        stats = {}
        for name in names:
            values = [s[index] for s in samples[name]]
            if unit == "MiB":
                values = [v / 1024 for v in values]
            stats[name] = quartiles(values)
        ratio = stats["quarvel-quiz"][1] / stats["reference"][1]
        rows.append((label, unit, stats["quarvel-quiz"], stats["reference"], ratio))
    print(f"\nWall clock and memory, {args.runs} starts of each, alternating "
          "(median [25th-75th percentile]):")
    print(f"  {'figure':30} {'quarvel-quiz':>26} {'reference':>26} {'ratio':>6}")
    for label, unit, q, r, ratio in rows:
        fq = f"{q[1]:.1f} [{q[0]:.1f}-{q[2]:.1f}] {unit}"
        fr = f"{r[1]:.1f} [{r[0]:.1f}-{r[2]:.1f}] {unit}"
        print(f"  {label:30} {fq:>26} {fr:>26} {ratio:6.2f}")
    return rows


def play_once(watcher, program, env):
    """One game of answer clicks: (release to first damage, release to repainted frame) each."""
    out = run([watcher, "--settle", "0", "--timeout", "10000", "--answers", str(ANSWERS_PER_GAME),
               "--start-at", "%d,%d" % START_AT, "--answer-at", "%d,%d" % GUESS_AT,
               "--option-at", "%d,%d" % OPT0_AT, "--question-box", "%d,%d,%d,%d" % LBL_TOP,
               "--", program], timeout=60, env=env)
    answers = []
    for line in out.splitlines():
        if line.startswith("answer="):
            fields = dict(item.split("=") for item in line.split())
            answers.append((float(fields["first_ms"]), float(fields["frame_ms"])))
    if len(answers) != ANSWERS_PER_GAME:
        raise Failure(f"{program}: {len(answers)} answers timed instead of {ANSWERS_PER_GAME}")
    return answers


def p95(values):
    return statistics.quantiles(values, n=20, method="inclusive")[18]


def clicks(args, env, programs, watcher):
    """Answer clicks to repainted frames, at rest and beside busy loops, games alternating."""
    conditions = ("at rest", f"{BUSY_LOOPS} busy loops")
    samples = {(c, name): [] for c in conditions for name in programs}
    for _ in range(args.games):
        for condition in conditions:
            for name, program in programs.items():
                if condition == "at rest":
                    samples[(condition, name)] += play_once(watcher, program, env)
                else:
                    # A game takes some ten seconds; should this script die, the loops end
                    # themselves.
                    with BusyLoops(BUSY_LOOPS, 90):
                        samples[(condition, name)] += play_once(watcher, program, env)
    count = args.games * ANSWERS_PER_GAME
    print(f"\nAnswer clicks, answers 1-{ANSWERS_PER_GAME} of {args.games} games, {count} clicks "
          "per figure, games alternating (median / 95th percentile):")
    ratio = f" {'ratio':>6}" if len(programs) > 1 else ""
    print(f"  {'figure':48}" + "".join(f" {name:>22}" for name in programs) + ratio)
    for condition in conditions:
        for index, label in enumerate(("release to first damage (button)",
                                       "release to repainted frame")):
            cells = ""
            medians = []
            for name in programs:
                values = [s[index] for s in samples[(condition, name)]]
                medians.append(statistics.median(values))
                cells += f" {f'{medians[-1]:.1f} / {p95(values):.1f} ms':>22}"
            if len(medians) > 1:
                cells += f" {medians[0] / medians[1]:6.2f}"
            print(f"  {condition + ', ' + label:48}{cells}")
    return samples


def callgrind_total(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    return 0


def functions_in(path):
    names = set()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("fn=") or line.startswith("cfn="):
                names.add(line.split("=", 1)[1].strip())
    return names


def find_window(server, caption=MAIN_CAPTION, seconds=120):
    return wait_until(lambda: next(iter(server.windows(caption)), None), seconds,
                      f"the window {caption!r}", interval=0.2)


def click(server, window, point):
    server.xdotool("mousemove", "--window", window, *point, "click", "1")


DECODERS = re.compile(r"QImageReader::read|QPixmap::load|QImage::load|QBmpHandler|QJpegHandler")


def callgrind_until_first_frame(out, program, env, what):
    """The program under callgrind (Program), and the instructions from exec to the end of its
    first frame's painting and hand-over, once callgrind has dumped them into out.1."""
    command = ["valgrind", "--tool=callgrind", "--compress-strings=no", "--compress-pos=no",
               f"--callgrind-out-file={out}",
               "--dump-after=QWidgetRepaintManager::paintAndFlush*", program]
    profiled = Program(command, env, grace=30)
    first = out + ".1"

    def counted():
        check_running(profiled, what)
        return os.path.exists(first) and callgrind_total(first)

    return profiled, counted, first


def check_running(profiled, what):
    if profiled.process.poll() is not None:
        raise Failure(f"callgrind ended (status {profiled.process.returncode}) before {what}")


def first_frame_instructions(program, env):
    """Instructions from exec to the end of the first frame's painting and hand-over."""
    with tempfile.TemporaryDirectory(prefix="quarvel-bench-") as work:
        profiled, counted, _ = callgrind_until_first_frame(os.path.join(work, "cg"), program,
                                                           env, "the reference's first frame")
        with profiled:
            return wait_until(counted, 180, "the reference's first frame", interval=0.2)


def instructions(server, quiz, reference, env, keep=None):
    """Counts under callgrind: exec to the first frame, then single answer clicks."""
    if not shutil.which("valgrind") or not shutil.which("callgrind_control"):
        print("\nvalgrind is not installed: no instruction counts")
        return None
    results = {}
    with tempfile.TemporaryDirectory(prefix="quarvel-bench-") as work:
        out = os.path.join(work, "cg")
        # The first dump is written when the first frame has been painted and handed to the
        # display.
        profiled, counted, first = callgrind_until_first_frame(out, quiz, env, "the first frame")
        try:
            with profiled:
                pid = str(profiled.process.pid)
                wait_until(counted, 180, "the first frame", interval=0.2)
                results["exec to first painted frame"] = callgrind_total(first)
                window = find_window(server)
                time.sleep(2)

                def dumps():
                    return sorted(glob.glob(out + ".*"), key=lambda p: int(p.rsplit(".", 1)[1]))

                def measured(action):
                    """Instructions from just before the action until the program is idle
                    again."""
                    before = set(dumps())
                    run(["callgrind_control", "--zero", pid], timeout=30, env=env)
                    action()
                    time.sleep(3)
                    run(["callgrind_control", "--dump", pid], timeout=30, env=env)
                    time.sleep(1)
                    new = [p for p in dumps() if p not in before]
                    total = sum(callgrind_total(p) for p in new)
                    names = set()
                    for p in new:
                        names |= functions_in(p)
                    return total, names

                decoded_early = set()
                click(server, window, START_AT)
                time.sleep(3)
                for path in dumps():
                    decoded_early |= {n for n in functions_in(path) if DECODERS.search(n)}
                # Questions 1 to 9: pick the first option, rest the pointer on the answer button,
                # then count the answer click alone. The answer to question 2 asks for question
                # 3's picture.
                clicks = []
                for number in range(1, 10):
                    click(server, window, OPT0_AT)
                    time.sleep(2)
                    server.xdotool("mousemove", "--window", window, *GUESS_AT)
                    time.sleep(2)
                    total, names = measured(lambda: server.xdotool("click", "1"))
                    clicks.append(total)
                    if number < 2:
                        decoded_early |= {n for n in names if DECODERS.search(n)}
                    elif number == 2:
                        results["decoders at question 3"] = sorted(n for n in names
                                                                   if DECODERS.search(n))
                results["clicks"] = clicks
                results["decoders before question 3"] = sorted(decoded_early)
        finally:
            if keep:
                os.makedirs(keep, exist_ok=True)
                for path in glob.glob(out + "*"):
                    shutil.copy(path, keep)
    clicks = results["clicks"]
    first = results["exec to first painted frame"]
    reference_first = first_frame_instructions(reference, env)
    print("\nInstructions (callgrind, Ir):")
    print(f"  {'exec to first painted frame':44} {first / 1e6:8.2f} million "
          f"(reference {reference_first / 1e6:.2f} million, ratio {first / reference_first:.2f})")
    print(f"  {'answer click with its repaint, median of 9':44} "
          f"{statistics.median(clicks) / 1e6:8.2f} million")
    print(f"  {'  the first (question 1)':44} {clicks[0] / 1e6:8.2f} million")
    print(f"  {'  the one showing question 3 and its picture':44} {clicks[1] / 1e6:8.2f} million")
    print("  each, questions 1-9: " + " ".join(f"{c / 1e6:.2f}" for c in clicks))
    early = results["decoders before question 3"]
    print("  picture decoding before question 3 asks for one: "
          + (", ".join(early) if early else "none"))
    print(f"  picture decoding at question 3: {len(results['decoders at question 3'])} "
          "decoder functions ran")
    return results


def shots(server, quiz, env, folder):
    """Photographs the game at its start state, at question 3 and its final message."""
    os.makedirs(folder, exist_ok=True)
    screen = XConnection(server.display)

    def photograph(window, name):
        image = screen.grab(window)
        if image is None:
            raise Failure(f"could not photograph window {window}")
        image.save_png(os.path.join(folder, name))

    try:
        with Program([quiz], env):
            window = find_window(server, seconds=20)
            server.xdotool("mousemove", "--window", window, *NEUTRAL)
            time.sleep(1)
            photograph(window, "start.png")
            click(server, window, START_AT)
            time.sleep(0.5)
            for _ in range(2):
                click(server, window, GUESS_AT)
                time.sleep(0.5)
            server.xdotool("mousemove", "--window", window, *NEUTRAL)
            time.sleep(1)
            photograph(window, "question3.png")
            for _ in range(8):
                click(server, window, GUESS_AT)
                time.sleep(0.5)
            server.xdotool("mousemove", "--window", window, *NEUTRAL)
            time.sleep(1)
            photograph(find_window(server, BOX_CAPTION, 20), "final.png")
    finally:
        screen.close()
    print(f"photographs in {folder}: start.png, question3.png, final.png")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", help="the CMake build folder")
    parser.add_argument("--program", help="the game (default: BUILD/ui/quarvel-quiz)")
    parser.add_argument("--reference", help="what the game is compared with (default: the bare "
                        "window BUILD/bench/bench_reference); one named quarvel-quiz is another "
                        "build of the game, and its answer clicks are timed too")
    parser.add_argument("--watcher", help="default: BUILD/bench/bench_paintwatch")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--games", type=int, default=3,
                        help=f"games per condition for the answer clicks, {ANSWERS_PER_GAME} "
                        "clicks each (default %(default)s)")
    parser.add_argument("--no-callgrind", action="store_true")
    parser.add_argument("--no-timing", action="store_true")
    parser.add_argument("--no-clicks", action="store_true")
    parser.add_argument("--clicks-only", action="store_true",
                        help="only the answer clicks: no start-up timing, no callgrind")
    parser.add_argument("--shots", metavar="DIR")
    parser.add_argument("--keep-profiles", metavar="DIR",
                        help="keep callgrind's files in DIR (callgrind_annotate reads them)")
    args = parser.parse_args()
    if args.runs < 2:
        parser.error("--runs needs at least 2 starts of each program")
    if args.games < 1:
        parser.error("--games needs at least 1 game")
    if args.clicks_only:
        args.no_timing = args.no_callgrind = True
    paths = {}
    for key, parts in (("program", ("ui", "quarvel-quiz")),
                       ("reference", ("bench", "bench_reference")),
                       ("watcher", ("bench", "bench_paintwatch"))):
        if getattr(args, key):
            paths[key] = getattr(args, key)
        elif args.build:
            paths[key] = os.path.join(args.build, *parts)
        else:
            parser.error(f"give a build folder or --{key}")
    quiz, reference, watcher = paths["program"], paths["reference"], paths["watcher"]
    for path in (quiz, reference, watcher):
        if not os.access(path, os.X_OK):
            print(f"bench: {path} is not built (cmake --build {args.build or 'BUILD'} --target "
                  "quarvel-quiz bench_reference bench_paintwatch)", file=sys.stderr)
            return 1
    # Orphans left by a program's own helpers come back to us and are reaped here.
    adopt_orphans()
    try:
        with XServer(options=XVFB_OPTIONS) as server:
            env = server.env()
            env.pop("XAUTHORITY", None)
            if args.shots:
                shots(server, quiz, env, args.shots)
                return 0
            bus = "present" if env.get("DBUS_SESSION_BUS_ADDRESS") else "none"
            print(f"quarvel-quiz start-up benchmark, {datetime.date.today()}, {os.cpu_count()} "
                  f"cores (nproc {run(['nproc']).strip()}), Xvfb {server.display} at 96 dpi, "
                  f"session bus: {bus}")
            print(f"  program {quiz}, reference {reference}")
            if not args.no_timing:
                timing(args, env, quiz, reference, watcher)
            if not args.no_clicks:
                games = {"quarvel-quiz": quiz}
                if os.path.basename(reference) == "quarvel-quiz":
                    games["reference"] = reference
                clicks(args, env, games, watcher)
            if not args.no_callgrind:
                instructions(server, quiz, reference, env, args.keep_profiles)
    except Failure as failure:
        print(f"bench: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
