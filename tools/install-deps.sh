#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian 12 packages listed in tools/deps/*.txt (one a line, # for comments) that are
# missing. Run as root, or as a user with sudo; does nothing when everything is present.
set -euo pipefail
cd "$(dirname "$0")/deps"

mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' ./*.txt | sort -u)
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
