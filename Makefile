# Zombie Siege — the two set-up commands.
#   make play   installs what is missing, builds, and runs the game
#   make test   installs what is missing, builds, and runs every test, then again under
#               AddressSanitizer and UndefinedBehaviorSanitizer
#   make bench  builds, then runs the benchmarks and the Godot 3 peer side by side
#   make soak   two simulated hours of autopilot play, sampled every minute; then a shorter run
#               under the sanitizers that must end without a leak (not part of make test)
#   make fuzz   builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# Both work on a fresh Debian 12 machine, as root or through sudo.

SHELL := /bin/bash
JOBS := $(shell nproc)

BUILD := build
ASAN_BUILD := build-asan
# The sanitizer tree keeps line tables only (-g1): enough for every report's file:line stack, and a
# much smaller, faster build than full debug information.
ASAN_DEBUG_FLAGS := -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
# intercept_tls_get_addr=0: the runtime of this compiler (GCC 12) takes a dynamic TLS block that
# malloc happens to place 16 bytes past a page boundary for an old glibc's header and reads a bogus
# range from before it; the leak checker's stop-the-world thread then dies at exit ("Tracer caught
# signal 11", "LeakSanitizer has encountered a fatal error") and a passing test fails. Mesa's
# driver, loaded with dlopen, is what uses dynamic TLS here, so the GL and window tests hit it now
# and again.
ASAN_RUN_OPTIONS := ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Tests never need a display or a sound card: SDL falls back to its offscreen driver, OpenAL to its
# null device, and caches and stored settings land in the build tree instead of the home folder.
test_env = env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
	XDG_CACHE_HOME=$(CURDIR)/$(1)/test-home/cache XDG_DATA_HOME=$(CURDIR)/$(1)/test-home/data

.PHONY: play test packages compile bench soak fuzz

play: compile
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(BUILD)/zsiege/zsiege; \
	else \
		echo "No display available: running the headless autopilot demo."; \
		$(BUILD)/zsiege/zsiege --headless --autopilot --seconds 120; \
	fi

test: compile
	$(call test_env,$(BUILD)) ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DZS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZS_BENCH=OFF $(ASAN_DEBUG_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	$(call test_env,$(ASAN_BUILD)) $(ASAN_RUN_OPTIONS) \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The soak's report is its stdout; the samples go to soak.csv, the game's log to soak.log.
SOAK_SECONDS ?= 7200
SOAK_ASAN_SECONDS ?= 1800
soak: compile
	$(call test_env,$(BUILD)) $(BUILD)/tools/zsiege-soak --seconds $(SOAK_SECONDS) --seed 1 \
		--csv $(BUILD)/soak.csv --log $(BUILD)/soak.log
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DZS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZS_BENCH=OFF $(ASAN_DEBUG_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target zsiege-soak
	$(call test_env,$(ASAN_BUILD)) $(ASAN_RUN_OPTIONS) \
		$(ASAN_BUILD)/tools/zsiege-soak --seconds $(SOAK_ASAN_SECONDS) --seed 2 \
		--csv $(ASAN_BUILD)/soak.csv --log $(ASAN_BUILD)/soak.log

# Fuzzing needs clang and its runtime (fuzz/packages.txt), which nothing else does: they are
# installed here, not by make test. The build is its own (build-fuzz/), clang-built with the
# sanitizers; corpora, findings and the execution counts stay there.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	bash tools/install-packages.sh tools/debian-packages.txt
	bash tools/install-packages.sh fuzz/packages.txt
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DZS_SANITIZE=ON -DZS_FUZZ=ON -DBUILD_TESTING=OFF -DZS_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

packages:
	bash tools/install-packages.sh tools/debian-packages.txt

# The benchmarks, with the Godot 3 peer side by side (bench/peer.sh prints the table); never part of
# `make test`: timings are not asserted anywhere.
bench: compile
	bash tools/install-packages.sh tools/bench-packages.txt
	cmake --build $(BUILD) -j$(JOBS) --target benchmarks
	$(BUILD)/bench/bench_frame --benchmark_filter='SceneLoad|Teardown'
	bash bench/peer.sh $(BUILD)

compile: packages
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

