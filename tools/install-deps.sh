#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages that are missing from the lists named on the command line
# (tools/deps/NAME.txt, one package a line, # for comments), or from every list when none is named.
# A package that only one release needs under that name says which after it: [12] on Debian 12
# alone, [13+] on Debian 13 and later (the release is read from /etc/os-release; testing and
# unstable, which carry no release number there, count as newer than every numbered one).
#   install-deps.sh build run    what building and playing need (make run)
#   install-deps.sh              everything, the tests' tools too (make test)
# Run as root, or as a user with sudo; does nothing when everything is present.
set -euo pipefail
cd "$(dirname "$0")/deps"

lists=()
for name in "$@"; do
    [ -f "$name.txt" ] || { echo "No package list tools/deps/$name.txt" >&2; exit 1; }
    lists+=("$name.txt")
done
[ ${#lists[@]} -gt 0 ] || lists=(./*.txt)
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
release=${release%%.*}
if [ -z "$release" ]; then
    grep -q '/sid$' /etc/debian_version 2>/dev/null ||
        { echo "$0: cannot tell the Debian release (no VERSION_ID in /etc/os-release)" >&2; exit 1; }
    release=999 # testing or unstable: the next release, whatever its number will be
fi
mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "${lists[@]}" |
    awk -v release="$release" '
        NF == 1 { print $1 }
        $2 ~ /^\[[0-9]+\]$/ { if (release == substr($2, 2, length($2) - 2)) print $1 }
        $2 ~ /^\[[0-9]+\+\]$/ { if (release + 0 >= substr($2, 2, length($2) - 3) + 0) print $1 }' |
    sort -u)
missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Please install as root: ${missing[*]}" >&2; exit 1; }
    sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
