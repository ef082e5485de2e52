#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The same source makes the same Debian packages, byte for byte: reprotest builds the checkout
# twice with dpkg-buildpackage, the second time in another folder, under a clock 180 to 540 days
# ahead (faketime), in another time zone, locale (Turkish, against C.UTF-8), umask, home folder,
# kernel personality, CPU count and PATH, as user nobody, with directory entries listed in shuffled
# order (disorderfs), and compares the packages; diffoscope shows what differs.
#   reprotest.sh SOURCE SCRATCH
# As root (the build as nobody through sudo, disorderfs through FUSE). Not varied: the host and
# domain names, which reprotest 0.7.23 can vary for another user only through a form of sudo that
# sudo 1.9 refuses.
set -eu
source=$1 scratch=$2
locale=tr_TR.UTF-8
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (the second build is user nobody's)" >&2; exit 1; }
rm -rf "$scratch"
mkdir -p "$scratch/tree/quarvel-quiz" "$scratch/bin"
chmod 755 "$scratch" "$scratch/tree"
# The packages are written beside the source tree, which nobody must be able to write: the tree
# reprotest copies, chowns and builds holds the checkout one level down.
"$source/tools/checkout-tar.sh" | tar -xf - -C "$scratch/tree/quarvel-quiz"
# reprotest 0.7.23 calls "sudo -h localhost", which sudo 1.9 reads as a remote host and refuses.
cat >"$scratch/bin/sudo" <<'SUDO'
#!/bin/sh
[ "$1" = -h ] && [ "$2" = localhost ] && shift 2
exec /usr/bin/sudo "$@"
SUDO
chmod 755 "$scratch/bin/sudo"
# The Turkish locale (its own case rules), which tools/install-deps.sh compiles.
locale -a | grep -qx 'tr_TR.utf8' || { echo "$0: no locale $locale (tools/install-deps.sh packaging)" >&2; exit 1; }
PATH="$scratch/bin:$PATH" exec reprotest --store-dir="$scratch/store" \
    --variations=+all,-domain_host --vary=user_group.available+=nobody:nogroup \
    --vary=locales.locale="$locale" \
    -c 'cd quarvel-quiz && dpkg-buildpackage -us -uc -b' \
    "$scratch/tree" 'quarvel-quiz_*.deb quarvel-quiz-dbgsym_*.deb'
