# SPDX-License-Identifier: GPL-3.0-or-later
# Vorlen: `make run` starts the game, `make test` runs every test.
# Both install what is missing from Debian's packages first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build build-asan run test test-plain test-asan fuzz bench assets tune reference-images clean \
        deb deb-check repro try-deb

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVORLEN_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/vorlen

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails it.
test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@tests/fuzz/run

test: fuzz test-plain test-asan deb-check

# The Debian package, dist/vorlen_<version>_<arch>.deb, built from the tracked files in a fresh
# folder and checked by lintian: no error, no warning.
deb: deps
	scripts/build-deb

# `make test` builds the package too: a broken install rule or a new lintian complaint shows
# at once, for under a minute of a two-core machine.
deb-check: deb

# Builds the package of the last commit twice, in different folders, and compares the bytes.
repro: deps
	scripts/repro

# Installs the package into a fresh minimal Debian 12 (made once with debootstrap, kept in
# build/try-deb/), starts the game there on a virtual display, purges it and lists what is left.
try-deb: deb
	scripts/try-deb

bench: build
	$(BUILD)/bench/vorlen_bench
	tests/support/with-pulse $(BUILD)/bench/vorlen_sound_bench

# Redraw the pictures and the application icon (data/icons) from their generator. The tune's
# chunk table has a target of its own, `make tune`.
assets: deps
	/usr/bin/python3 tools/draw_assets.py assets data/icons

# Renews the reference images of the windows (tests/reference/images) from a scripted game.
# Look at `git diff` of them (README, "Reference images") before committing new ones.
reference-images: build
	/usr/bin/python3 tests/reference/reference_images.py write \
	    $(BUILD)/tests/reference/reference_shots $(BUILD)/tests/reference/shots

tune: deps
	/usr/bin/python3 tools/make_tune.py --chunks tune/tune_chunks.cpp

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
