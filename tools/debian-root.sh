#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command of this checkout in a fresh Debian root of the release named, as a new machine of
# that release would run it: a minbase system with only make, git and ca-certificates added, made
# by mmdebstrap, the checkout (its files as they are now, committed or not) copied to /src.
#   tools/debian-root.sh trixie                 make test there (what `make test-debian13` runs)
#   tools/debian-root.sh trixie make run        any other command
#   QUIZ_ROOT=/var/tmp/d13 tools/debian-root.sh trixie bash
#                                               keep the root in that folder between runs (made
#                                               when absent), with its packages and build folders;
#                                               one command at a time, as each lays /src anew
#   QUIZ_SRC='/root/My games/quiz' tools/debian-root.sh trixie
#                                               the checkout in that folder of the root, not /src
# The command sees QUIZ_DEBIAN_ROOT=1, by which the package's tests know that they run in a root of
# their own (tests/package/autopkgtest.sh tests the package installed in it).
# The root runs in mount and PID namespaces of its own: what it mounts is gone when the command
# ends, and so is every process it started; its process list holds its own processes only, so
# nothing in it meets a copy of itself running outside. A temporary root is then removed.
# Run as root (chroot and mounts).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 SUITE [COMMAND...]" >&2; exit 2; }
suite=$1
shift
[ $# -gt 0 ] || set -- make test
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root, for chroot and mounts" >&2; exit 1; }
"$top/tools/install-deps.sh" root

# The checkout as it is: tracked and new files (not ignored ones), with their times, so that a kept
# root's build folders rebuild only what changed. A temporary root goes with it at the end.
checkout=$(mktemp /var/tmp/quarvel-quiz-checkout.XXXXXX)
root=${QUIZ_ROOT:-}
child=
cleanup() {
    if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then # interrupted: its namespace goes
        kill -KILL "$child" # unshare holds back TERM for its child, the namespace's first process
        wait "$child" 2>/dev/null || true
    fi
    rm -f "$checkout"
    if [ -n "$root" ]; then rm -rf --one-file-system "$root.making"; fi
    if [ -z "${QUIZ_ROOT:-}" ] && [ -n "$root" ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
[ -n "$root" ] || root=$(mktemp -d /var/tmp/quarvel-quiz-root.XXXXXX)
src=${QUIZ_SRC:-/src}
case $src in /*) ;; *) echo "$0: QUIZ_SRC must be an absolute path" >&2; exit 2 ;; esac
"$top/tools/checkout-tar.sh" >"$checkout"

# Everything from here on runs in mount and PID namespaces of its own, mmdebstrap's work too: what
# is mounted and started there ends with it, also when it is interrupted. bash stays the PID
# namespace's first process and so reaps what its children leave behind. When unshare ends, so does
# every process in the namespace (--kill-child).
exec 3<&0
unshare --mount --pid --fork --mount-proc --kill-child --propagation private -- sh -euc '
    suite=$1 root=$2 checkout=$3 src=$4; shift 4
    if [ ! -x "$root/usr/bin/make" ]; then
        echo "Making a Debian $suite root in $root"
        # Testing and unstable change daily, and a mirror that is not kept current serves their
        # Release file past the date it says it is valid until, which apt refuses. For these two
        # the date is not checked: what is tested is the newest the mirror has. A numbered release
        # keeps the check.
        valid=
        case $suite in
            testing | unstable | sid) valid="--aptopt=Acquire::Check-Valid-Until \"false\"" ;;
        esac
        # Made beside the folder and moved there once whole: a run that fails half-way leaves no
        # half-made root for the next run to stumble on.
        rm -rf --one-file-system "$root.making"
        mmdebstrap --quiet --variant=minbase --include=make,git,ca-certificates ${valid:+"$valid"} \
            "$suite" "$root.making"
        rmdir "$root" 2>/dev/null || true
        mv -T "$root.making" "$root"
    fi
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -p "$root$src"
    find "$root$src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
    tar -xf "$checkout" -C "$root$src"
    chroot "$root" sh -c "cd \"\$1\" && git init -q && git add -A" sh "$src"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" QUIZ_DEBIAN_ROOT=1 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd \"\$0\" && \"\$@\"; exit \$?" "$src" "$@"
' sh "$suite" "$root" "$checkout" "$src" "$@" <&3 &
child=$!
wait "$child"
