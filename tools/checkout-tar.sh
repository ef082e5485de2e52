#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes the checkout's files as they are now to standard output, as a tar archive: in a git
# checkout its tracked and new files (committed or not; not the ignored ones), with their times;
# outside git (an unpacked source package) every file but the build folders, as dpkg-source packs
# them (debian/source/options).
#   tools/checkout-tar.sh | tar -xf - -C FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null --files-from=- -cf -
else
    tar --exclude=./build --exclude='./obj-*' -cf - .
fi
