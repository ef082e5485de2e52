#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages that are missing from the lists named on the command line
# (tools/deps/NAME.txt, one package a line, # for comments), or from every list when none is named.
# The name `build` stands for what building the game needs: debian/control's Build-Depends, which
# apt-get build-dep installs (with build-essential), whatever the release calls them.
# A package that only one release needs under that name says which after it: [12] on Debian 12
# alone, [13+] on Debian 13 and later (the release is read from /etc/os-release; testing and
# unstable, which carry no release number there, count as newer than every numbered one).
#   install-deps.sh build run    what building and playing need (make run)
#   install-deps.sh build        what building the package needs (make package)
#   install-deps.sh              everything, the tests' tools too (make test)
# Run as root, or as a user with sudo; does nothing when everything is present.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/tools/deps"

lists=()
build_depends=
for name in "$@"; do
    if [ "$name" = build ]; then build_depends=yes; continue; fi
    [ -f "$name.txt" ] || { echo "No package list tools/deps/$name.txt" >&2; exit 1; }
    lists+=("$name.txt")
done
[ $# -gt 0 ] || { lists=(./*.txt); build_depends=yes; }
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Please run as root: $0 $*" >&2; exit 1; }
    sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
updated=
# dpkg-checkbuilddeps (dpkg-dev, which build-essential brings) says whether any is missing.
if [ -n "$build_depends" ] && ! (cd "$top" && command -v dpkg-checkbuilddeps >/dev/null &&
                                 dpkg-checkbuilddeps >/dev/null 2>&1); then
    echo "Installing the build dependencies of debian/control"
    $sudo apt-get update -qq
    updated=yes
    (cd "$top" && $sudo apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null)
fi
[ ${#lists[@]} -gt 0 ] || exit 0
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
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    [ -n "$updated" ] || $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# What the package's tests need beside packages (packaging.txt): the Turkish locale that reprotest
# builds in, and subordinate user and group ids for whoever runs the tests, onto which
# autopkgtest's unshare back end maps the users of its testbed.
case " ${lists[*]} " in
*" ./packaging.txt "* | *" packaging.txt "*)
    if ! locale -a | grep -qx tr_TR.utf8; then
        echo "Compiling the locale tr_TR.UTF-8"
        $sudo localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
    fi
    user=$(id -un)
    if ! grep -q "^$user:" /etc/subuid 2>/dev/null || ! grep -q "^$user:" /etc/subgid 2>/dev/null; then
        echo "Giving $user the subordinate ids 100000-165535"
        $sudo usermod --add-subuids 100000-165535 --add-subgids 100000-165535 "$user"
    fi
    ;;
esac
