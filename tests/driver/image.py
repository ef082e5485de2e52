# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Pictures of windows: RGB pixels, crops and colour tests, PNG files to look at, and picture
files decoded with ImageMagick's convert to compare with."""

import collections
import colorsys
import struct
import subprocess
import zlib

from driver.proc import check


class Image:
    """An RGB picture: width, height and rows of 3-byte pixels."""

    def __init__(self, width, height, data, path=None):
        self.width, self.height, self.data, self.path = width, height, data, path
        self.shade = 1  # how much the desktop darkens the window in the picture, each channel

    def shaded(self, colour):
        """A colour of the window as the picture shows it."""
        return tuple(round(c * self.shade) for c in colour)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def crop(self, x, y, w, h):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        image = Image(w, h, b"".join(rows))
        image.shade = self.shade
        return image

    def clip(self, rect):
        x, y, w, h = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def matches(self, rect, predicate):
        """(x, y) of every pixel of rect (clipped to the picture) for which predicate(rgb) holds.

        Each distinct colour is judged once, and rows of a single colour at once: the screen is
        mostly plain background and anti-aliased text has few shades.
        """
        x0, y0, w, h = self.clip(rect)
        verdicts = {}

        def judge(rgb):
            verdict = verdicts.get(rgb)
            if verdict is None:
                verdict = verdicts[rgb] = bool(predicate(tuple(rgb)))
            return verdict

        for y in range(y0, y0 + h):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x0 + w) * 3]
            if row == row[:3] * w:
                if judge(row[:3]):
                    yield from ((x0 + i, y) for i in range(w))
                continue
            for i in range(w):
                if judge(row[3 * i:3 * i + 3]):
                    yield x0 + i, y

    def count(self, rect, predicate):
        return sum(1 for _ in self.matches(rect, predicate))

    def bbox(self, rect, predicate):
        """(x, y, w, h) around the pixels of rect that match, or None."""
        xs, ys = [], []
        for x, y in self.matches(rect, predicate):
            xs.append(x)
            ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def save_png(self, path):
        raw = b"".join(b"\0" + self.data[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 3)))
            f.write(chunk(b"IEND", b""))
        self.path = path


def parse_ppm(blob):
    """Reads a binary PPM (P6, maxval 255)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        fields.append(blob[pos:end])
        pos = end
    check(fields[0] == b"P6" and fields[3] == b"255", f"not an 8-bit P6 PPM: {fields}")
    width, height = int(fields[1]), int(fields[2])
    data = blob[pos + 1:pos + 1 + width * height * 3]
    check(len(data) == width * height * 3, "truncated PPM")
    return Image(width, height, data)


def decode_file(path):
    """Decodes a picture file (JPEG, BMP, ...) with ImageMagick into an Image."""
    blob = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=20, check=True).stdout
    return parse_ppm(blob)


# --- Colours --------------------------------------------------------------------------------------


def blend_alpha(pixel, colour, background):
    """How much of colour over background the pixel is (0..1), or None when it is no such blend.

    Anti-aliased text is its colour laid over the background with some coverage; every channel
    in which the two differ must show the same coverage.
    """
    alphas = []
    for p, c, b in zip(pixel, colour, background):
        if abs(c - b) < 24:
            if abs(p - b) > 12:
                return None
            continue
        alphas.append((b - p) / (b - c))
    if not alphas or max(alphas) - min(alphas) > 0.12:
        return None
    return sum(alphas) / len(alphas)


def text_of(colour, background, least=0.85):
    """A predicate: the pixel is text of this colour with at least `least` coverage."""

    def predicate(pixel):
        alpha = blend_alpha(pixel, colour, background)
        return alpha is not None and alpha >= least

    return predicate


def differs_from(background, tolerance=6):
    return lambda p: max(abs(a - b) for a, b in zip(p, background)) > tolerance


def neutral_grey(background):
    """Greys other than the background: frames, gradients and black text of the buttons."""
    return lambda p: (max(p) - min(p) <= 3 and max(abs(a - b) for a, b in zip(p, background)) > 6)


# --- Legibility -----------------------------------------------------------------------------------


def relative_luminance(rgb):
    """The Web Content Accessibility Guidelines' relative luminance of a colour, 0 to 1."""

    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """How far apart two colours are to the eye: 1 (alike) to 21 (black and white)."""
    la, lb = sorted((relative_luminance(a), relative_luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def hue(rgb):
    """A colour's hue in degrees, 0 to 359."""
    return round(colorsys.rgb_to_hls(*(c / 255 for c in rgb))[0] * 360) % 360


def text_colours(tool, face, designs):
    """The colours in which the game draws texts of these design colours on this window face, as
    the program works them out; tool is the tests' textcolourtool."""
    hexes = [f"#{r:02x}{g:02x}{b:02x}" for r, g, b in (face, *designs)]
    done = subprocess.run([tool, *hexes], capture_output=True, text=True, timeout=20)
    check(done.returncode == 0, f"{tool} {' '.join(hexes)} failed: {done.stderr.strip()}")
    lines = done.stdout.split()
    check(len(lines) == len(designs), f"{tool} gave {lines} for {len(designs)} colours")
    return {design: tuple(int(line[i:i + 2], 16) for i in (1, 3, 5))
            for design, line in zip(designs, lines)}


def ink_and_ground(image, rect):
    """(ink, ground, pixels) of the text in rect: the ground is its commonest colour, the ink the
    colour that stands out from it most among those of 3 pixels or more (anti-aliased edges are
    blends of the two, nearer the ground; thin strokes of small type may never show the full
    colour), pixels how many show some text at all."""
    x0, y0, w, h = image.clip(rect)
    counts = collections.Counter(image.pixel(x, y) for y in range(y0, y0 + h)
                                 for x in range(x0, x0 + w))
    ground = counts.most_common(1)[0][0]
    ink = max((colour for colour, n in counts.items() if n >= 3),
              key=lambda colour: contrast(colour, ground))
    return ink, ground, sum(n for colour, n in counts.items() if contrast(colour, ground) > 1.5)
