#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package of this checkout (what `make package` runs, once the packages it needs
# are installed): the default preset's build without the tests, in BUILD_DIR, then CPack:
#   tools/make-package.sh [BUILD_DIR]      BUILD_DIR/package/quarvel-quiz_<version>_<arch>.deb
# BUILD_DIR is build/default when not given. The same source gives the same package, byte for
# byte, wherever the checkout and the build folder are, whenever, and whoever builds it with
# whatever time zone, locale and umask.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build/default}")
cd "$top"
cmake --preset default -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target quarvel-quiz packaged_docs
# CPack gives the members of the package's outer (ar) archive the modes of the files it made them
# from, which follow the umask; dpkg-buildpackage sets 022 for its build, and so does this.
umask 022
cpack --config "$build/CPackConfig.cmake"
