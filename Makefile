# SPDX-License-Identifier: GPL-3.0-or-later
# Vorlen: `make run` starts the game, `make test` runs every test.
# Both install what is missing from Debian's packages first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
# The suite mostly waits (a finale lasts as long as its tune): this many tests run at once.
TEST_JOBS  ?= 12
# Every build goes through the compiler cache when there is one.
CCACHE     := $(shell command -v ccache 2>/dev/null)
# A fresh clone in another folder hits the cache too: paths below the project are hashed
# relative to it, and the working folder not at all.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
CMAKE_GEN  := -G Ninja $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

.PHONY: all deps build build-asan run test test-plain test-asan fuzz bench bench-full soak assets tune \
        reference-images clean deb deb-check repro try-deb test-debian12 test-debian13 test-sid try-deb-debian12 \
        try-deb-debian13 try-deb-sid autopkgtest-debian12 autopkgtest-debian13 autopkgtest-sid \
        piuparts-debian12 piuparts-debian13 piuparts-sid

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLEN_WERROR=ON

# The timing programs are the plain build's alone (make bench).
$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVORLEN_SANITIZE=ON -DVORLEN_WERROR=ON \
	    -DVORLEN_BENCH=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/vorlen

# CTEST_ARGS picks tests as ctest does (-R, -L, -LE...); scripts/test-all runs the plain suite in
# two such parts.
test-plain: build
	cd $(BUILD) && $(CURDIR)/tests/support/ctest-run --output-on-failure -j $(TEST_JOBS) $(CTEST_ARGS)

# The suite again with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails it,
# a leak at the game's end too. The checks that run none of the game's code (label
# no_game_code: Python, a distribution's validators) gain nothing from a second run, nor do
# those whose game the other rows of this pass already run (label plain_pass_only; see
# tests/program/CMakeLists.txt).
test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	    $(CURDIR)/tests/support/ctest-run --output-on-failure -j $(TEST_JOBS) \
	        --label-exclude 'no_game_code|plain_pass_only'

fuzz: deps
	@tests/fuzz/run

# The fuzzer, both suites and the package (deb-check), the fuzzer and the package built while
# the suites wait; ends with the time of each phase (scripts/test-all).
test:
	@BUILD=$(BUILD) ASAN_BUILD=$(ASAN_BUILD) JOBS=$(JOBS) TEST_JOBS=$(TEST_JOBS) scripts/test-all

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

# Installs the package into a fresh minimal Debian of this machine's release (made once with
# debootstrap, kept in build/debian/), starts the game there on a virtual display, purges it and
# lists what is left.
try-deb: deb
	scripts/try-deb

# `make test` on a clone of the last commit in a fresh minimal Debian 13 (or 12, or unstable:
# sid), as a new user would run it there; the packages it builds land in build/trixie/dist
# (build/bookworm/dist, build/sid/dist), which try-deb-debian13 (try-deb-debian12,
# try-deb-sid) then installs into a fresh copy of that release.
test-debian13:
	scripts/test-in-release trixie

test-debian12:
	scripts/test-in-release bookworm

test-sid:
	scripts/test-in-release sid

try-deb-debian13:
	scripts/try-deb --suite trixie

try-deb-debian12:
	scripts/try-deb --suite bookworm

try-deb-sid:
	scripts/try-deb --suite sid

# Debian's own checks of the same package in a fresh copy of its release, with the release's
# own tools: autopkgtest runs debian/tests (the version, and a contest played from the
# keyboard) against the installed package; piuparts installs, upgrades from the build that
# passed before, purges and looks for leftovers (scripts/check-deb).
autopkgtest-debian12 piuparts-debian12: %-debian12:
	scripts/check-deb $* --suite bookworm

autopkgtest-debian13 piuparts-debian13: %-debian13:
	scripts/check-deb $* --suite trixie

autopkgtest-sid piuparts-sid: %-sid:
	scripts/check-deb $* --suite sid

# Figures only, each printed as soon as it is measured (to a file or a pipe too), with a line
# before each long step. `make bench` gives every figure in about 4 minutes of an idle two-core
# machine, most of it the finales against the floor (five, each as long as the tune);
# `make bench-full` measures longer and more closely: ten of them, and two whole finales for
# each SoundFont desktop where `make bench` plays the first seconds of one (bench/sound_bench.cpp
# says why that shows the same). Either takes the variables the bench programs read.
bench-full: export VORLEN_BENCH_FINALES ?= 10
bench-full: export VORLEN_BENCH_FONT_FINALES ?= 2
bench-full: export VORLEN_BENCH_FONT_SECONDS ?= 0
bench bench-full: build
	cmake --build $(BUILD) -j $(JOBS) --target bench_programs
	$(BUILD)/bench/vorlen_bench
	/usr/bin/python3 bench/startup_bench.py $(BUILD)/app/vorlen $(BUILD)/bench/vorlen_minimal_window
	tests/support/with-pulse $(BUILD)/bench/vorlen_sound_bench

# A long run, not part of `make test`: the careless player of the suite's program_monkey row with
# a new seed for 10,000 inputs and five finales, then 30 whole contests played from the keyboard
# with the game's memory, descriptors and threads compared after the 3rd and the 30th. Every
# line is printed as it comes and kept in $(BUILD)/soak.log.
soak: build
	cd tests/program && VORLEN_BINARY=$(CURDIR)/$(BUILD)/app/vorlen \
	    VORLEN_SOAK_LOG=$(CURDIR)/$(BUILD)/soak.log PYTHONDONTWRITEBYTECODE=1 \
	    $(CURDIR)/tests/support/with-pulse /usr/bin/python3 soak.py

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
