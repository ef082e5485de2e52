#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The package built as Debian's build daemons build it: sbuild builds the source package of the
# checkout in a fresh root of this machine's release that holds build-essential and what
# debian/control's Build-Depends name, nothing else. A build dependency missing from
# debian/control fails here, where every other build of the suite finds it installed.
#   sbuild.sh SOURCE SCRATCH
# The root is unpacked for the build from a tarball made once (fresh-root.sh, beside SCRATCH), in
# user namespaces (sbuild's unshare mode).
set -eu
source=$1 scratch=$2
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
tarball=$("$(dirname "$0")/fresh-root.sh" "$(dirname "$scratch")")
rm -rf "$scratch"
mkdir -p "$scratch/quarvel-quiz"
"$source/tools/checkout-tar.sh" | tar -xf - -C "$scratch/quarvel-quiz"
cd "$scratch"
dpkg-source --build quarvel-quiz
exec sbuild --chroot-mode=unshare --chroot="$tarball" --dist="$release" --no-run-lintian \
    --no-run-piuparts --no-run-autopkgtest --no-apt-upgrade --no-apt-distupgrade \
    quarvel-quiz_*.dsc
