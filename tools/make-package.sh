#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian packages of this checkout with Debian's own tools (what `make package` runs,
# once debian/control's Build-Depends are installed):
#   tools/make-package.sh [OUT_DIR]     OUT_DIR/quarvel-quiz_<version>_<arch>.deb, its -dbgsym
#                                       package, .buildinfo and .changes
# OUT_DIR is build/package when not given. dpkg-buildpackage writes the packages beside the source
# tree it builds, where the checkout's own folder may be shared or read-only: it builds a copy of
# the checkout (its files as they are now, committed or not) in OUT_DIR/quarvel-quiz, made anew
# each time, so the packages land in OUT_DIR. The same source gives the same packages, byte for
# byte, wherever and whenever they are built (tests/package/ checks it with reprotest).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$top/build/package}")
copy=$out/quarvel-quiz
rm -rf "$copy" "$out"/quarvel-quiz_* "$out"/quarvel-quiz-dbgsym_*
mkdir -p "$copy"
"$top/tools/checkout-tar.sh" | tar -xf - -C "$copy"
cd "$copy"
dpkg-buildpackage -us -uc -b -Jauto
