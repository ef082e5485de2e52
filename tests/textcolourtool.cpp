// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tells the tests of the real program in which colour the window draws texts of the given design
// colours on a window face, so that they can compare a screenshot with it exactly:
//     textcolourtool FACE DESIGN...    colours as #rrggbb; prints one #rrggbb a line, a design each
#include "ui/textcolour.h"

#include <cstdio>
#include <optional>

namespace {

std::optional<QColor> colourOf(const char* text) {
    const QColor colour = QColor::fromString(text);
    if (colour.isValid())
        return colour;
    std::fprintf(stderr, "textcolourtool: not a colour: %s\n", text);
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: textcolourtool FACE DESIGN...  (colours as #rrggbb)\n", stderr);
        return 2;
    }
    const std::optional<QColor> face = colourOf(argv[1]);
    if (!face)
        return 2;
    for (int i = 2; i < argc; ++i) {
        const std::optional<QColor> design = colourOf(argv[i]);
        if (!design)
            return 2;
        std::printf("%s\n", ui::textColourOn(*design, *face).name().toLatin1().constData());
    }
    return 0;
}
