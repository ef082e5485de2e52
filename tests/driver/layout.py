# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The window's design: where each control lies, as (x, y, width, height) in pixels of the client
area at 96 dpi, and the colours of the texts as (red, green, blue)."""

CLIENT_SIZE = (709, 505)
CMD_START = (144, 40, 409, 57)
CMD_GUESS = (464, 352, 193, 33)
OPTIONS = ((458, 128, 233, 30), (458, 183, 233, 36), (458, 244, 233, 35), (458, 304, 233, 30))
LBL_TOP = (40, 24, 633, 97)
LBL_CORRECT = (472, 424, 41, 33)
LBL_ANSWER = (568, 424, 57, 41)
LABEL1 = (456, 408, 57, 17)
LABEL2 = (552, 408, 89, 17)
# Left of the options and below the question: nothing but the picture is ever drawn here.
PICTURE_AREA = (0, 122, 456, 383)
PICTURE_ORIGIN = (32, 128)

GREEN, PURPLE, NAVY, BLUE = (0, 128, 0), (192, 0, 192), (0, 0, 128), (0, 0, 192)
OPTION_COLOURS = (BLUE, NAVY, NAVY, NAVY)


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def scaled(rect, factor):
    return tuple(round(v * factor) for v in rect)
