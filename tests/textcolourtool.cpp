// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tells the tests of the real program in which colour the window draws texts of the given design
// colours on a window face, so that they can compare a screenshot with it exactly:
//     textcolourtool FACE DESIGN...    colours as #rrggbb; prints one #rrggbb a line, a design each
#include "ui/textcolour.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: textcolourtool FACE DESIGN...  (colours as #rrggbb)\n", stderr);
        return 2;
    }
    QColor colours[2]; // the face, then each design colour in turn
    for (int i = 1; i < argc; ++i) {
        QColor& colour = colours[i == 1 ? 0 : 1];
        colour = QColor::fromString(argv[i]);
        if (!colour.isValid()) {
            std::fprintf(stderr, "textcolourtool: not a colour: %s\n", argv[i]);
            return 2;
        }
        if (i > 1)
            std::printf("%s\n", ui::textColourOn(colour, colours[0]).name().toLatin1().constData());
    }
    return 0;
}
