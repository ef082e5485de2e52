#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The package's own tests (debian/tests/control) against the package installed, as Debian runs
# them: autopkgtest installs DEB and what the tests depend on into a testbed and runs them from the
# source tree SOURCE.
#   autopkgtest.sh DEB SOURCE SCRATCH
# The testbed is a fresh root of this machine's release, unpacked for the run from a tarball made
# once (fresh-root.sh, beside SCRATCH), in user namespaces (autopkgtest's unshare back end).
# Inside a root made by tools/debian-root.sh (QUIZ_DEBIAN_ROOT set), a root of the tests' own where
# no user namespace can be made (the kernel refuses one to a chrooted process), that root itself is
# the testbed (the null back end).
set -eu
deb=$1 source=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
if [ -n "${QUIZ_DEBIAN_ROOT:-}" ]; then
    set -- null
else
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
    architecture=$(dpkg --print-architecture)
    tarball=$("$(dirname "$0")/fresh-root.sh" "$(dirname "$scratch")")
    set -- unshare --release "$release" --arch "$architecture" --tarball "$tarball"
fi
# The testbed's package lists are fetched first: a root that mmdebstrap made keeps none.
exec autopkgtest --output-dir "$scratch/out" --setup-commands='apt-get update -q' \
    "$deb" "$source/" -- "$@"
