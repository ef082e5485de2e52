# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The two commands a new machine needs: `make run` plays the game, `make test` runs every test.
# Both install what is missing first (Debian 12, 13 or testing, as root): `make run` only what
# building and running the game need, `make test` every list in tools/deps/.

.PHONY: all deps deps-play build run test test-default test-asan test-debian13 test-debian-testing format format-check licence-check install package pictures clean

all: build

# A fresh machine sets no locale, and the toolkit wants a UTF-8 one: without one, C.UTF-8. The
# tests run in C.UTF-8 whatever the machine's, as what they read (a screen reader's speech, the
# tools' messages) is in its words; the game started by `make run` keeps a desktop's own.
export LANG ?= C.UTF-8
test test-default test-asan: export LC_ALL := C.UTF-8

deps:
	@tools/install-deps.sh

deps-play:
	@tools/install-deps.sh build run

# The game alone: without the tests, whose tools deps-play does not install.
build: deps-play
	@cmake --preset default -DBUILD_TESTING=OFF >/dev/null
	@cmake --build --preset default --target quarvel-quiz

# A desktop session gives the game its runtime folder; outside one (xvfb-run on a bare system) the
# toolkit would make one in /tmp and warn: the game then gets a private one for the run. Without a
# display the game itself says what is missing.
run: build
	@if [ -z "$$XDG_RUNTIME_DIR" ]; then \
	    XDG_RUNTIME_DIR=$$(mktemp -d); export XDG_RUNTIME_DIR; trap 'rm -rf "$$XDG_RUNTIME_DIR"' EXIT; \
	fi; build/default/ui/quarvel-quiz

test: deps format-check licence-check test-default test-asan

test-default:
	@cmake --preset default >/dev/null
	@cmake --build --preset default
	@ctest --preset default

# The whole suite again with AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer,
# built by Clang with Qt's static analyser clazy loaded. A build folder set up with another
# compiler is set up afresh: CMake would otherwise drop the preset's settings with the old cache.
test-asan:
	@if grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clazy$$' build/asan/CMakeCache.txt; then \
	    cmake --preset asan >/dev/null; else cmake --preset asan --fresh >/dev/null; fi
	@cmake --build --preset asan
	@ctest --preset asan

# The whole of `make test` again in a fresh Debian 13 root and in a fresh Debian testing root, made
# by mmdebstrap and removed after (tools/debian-root.sh; as root). The machine's own release runs
# it with `make test`. The Debian 13 root keeps its checkout where a player might: in root's home,
# which user nobody cannot enter, in a folder whose name has spaces and a letter outside ASCII.
test-debian13:
	@QUIZ_SRC='/root/Übungen und Spiele/quarvel quiz' tools/debian-root.sh trixie make test

test-debian-testing:
	@tools/debian-root.sh testing make test

# Every file says under which licence it stands (the REUSE convention: SPDX headers, .reuse/dep5).
licence-check:
	@report=$$(reuse lint) || { echo "$$report" >&2; exit 1; }; \
	    echo "licences: every file has its copyright and licence"

format-check:
	@tools/check-format.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

install: build
	@cmake --install build/default

# The Debian package, built by dpkg-buildpackage from debian/ (tools/make-package.sh):
# build/package/quarvel-quiz_<version>_<arch>.deb beside its -dbgsym package, the same bytes for the
# same source. debian/control's Build-Depends are installed first (apt-get build-dep).
package:
	@tools/install-deps.sh build
	@tools/make-package.sh

pictures: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target pictures

# Start-up time, memory and instruction counts against a bare reference window (not part of test).
bench: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target quarvel-quiz bench_reference bench_paintwatch
	@python3 bench/run.py build/default

clean:
	@rm -rf build
