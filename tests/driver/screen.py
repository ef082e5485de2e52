# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the game's window shows, judged from its photographs: which controls show what, the
picture, what changed between two shots, and each text's colour. Rectangles are the design's
(driver.layout), in pixels of the client area at scale 1."""

from driver.image import (contrast, differs_from, hue, ink_and_ground, neutral_grey,
                          relative_luminance, text_colours, text_of)
from driver.layout import (BLUE, CMD_START, GREEN, LABEL1, LABEL2, LBL_ANSWER, LBL_CORRECT,
                           LBL_TOP, NAVY, OPTION_COLOURS, OPTIONS, PICTURE_AREA, PICTURE_ORIGIN,
                           PURPLE, scaled)
from driver.proc import check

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
    """expected: None (plain window background) or the question's Picture, whose file the
    session decodes (Session.asset)."""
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



# What the window shows after one answer, each text's rectangle (an option's without its round
# indicator) and the colour it is designed in.
OPTION_CAPTIONS = [(x + 22, y, w - 22, h) for x, y, w, h in OPTIONS]
TEXTS = [("lblTop", LBL_TOP, GREEN),
         *((f"opt({i})", rect, colour)
           for i, (rect, colour) in enumerate(zip(OPTION_CAPTIONS, OPTION_COLOURS))),
         ("Label1", LABEL1, PURPLE), ("Label2", LABEL2, PURPLE),
         ("lblCorrect", LBL_CORRECT, PURPLE), ("lblanswer", LBL_ANSWER, PURPLE)]


def check_drawn_colours(tool, image, factor, captions_coloured, when):
    """Every text is drawn in exactly the colour the game gives its design colour on the window's
    face (on a light face the design colour itself), as the tests' textcolourtool `tool` works it
    out. At twice the size or more even the thin strokes of the small serif texts cover whole
    pixels, so the ink is the text's full colour."""
    check(tool, "this case needs --text-colour-tool")
    face = background(image)
    wanted = text_colours(tool, face, sorted({c for _, _, c in TEXTS}))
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


def light_face(image):
    """Whether the window's face is light: black reads better on it than white."""
    face = background(image)
    return contrast(face, (0, 0, 0)) >= contrast(face, (255, 255, 255))


def check_dark_contrast(image, env, captions_coloured):
    """On a dark face every text reads by at least 4.5 : 1 and keeps its design hue; opt(0), the
    design's blue, stays the brightest option."""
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
