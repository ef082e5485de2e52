#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A fresh root of this machine's release, as Debian's build daemons and test machines start from
# (essential packages, apt and build-essential), packed as a tarball in FOLDER, made by mmdebstrap
# the first time it is asked for and kept for the next; prints its path. sbuild unpacks it to
# build the package in, autopkgtest to test the package in (sbuild.sh, autopkgtest.sh).
#   fresh-root.sh FOLDER
set -eu
folder=$1
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
tarball=$folder/buildd-$release.tar
if [ ! -f "$tarball" ]; then
    mkdir -p "$folder"
    mmdebstrap --quiet --variant=buildd --format=tar "$release" "$tarball.making" >&2
    mv "$tarball.making" "$tarball"
fi
echo "$tarball"
