#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Fails, naming the files, when one of the project's C++ files differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r file; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
             git ls-files --cached --others --exclude-standard '*.cpp' '*.h'
         else # an unpacked source tree without its history
             find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print
         fi)
if [ ${#bad[@]} -gt 0 ]; then
    echo "Not formatted (run: make format): ${bad[*]}" >&2
    exit 1
fi
echo "format: all C++ files conform"
