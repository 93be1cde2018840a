# Zombie Siege — the two set-up commands.
#   make play   installs what is missing, builds, and runs the game
#   make test   installs what is missing, builds, and runs every test, then again under
#               AddressSanitizer and UndefinedBehaviorSanitizer
#   make bench  builds, then runs the benchmarks and the Godot 3 peer side by side
# Both work on a fresh Debian 12 machine, as root or through sudo.

SHELL := /bin/bash
JOBS := $(shell nproc)

BUILD := build
ASAN_BUILD := build-asan

# Tests never need a display or a sound card: SDL falls back to its offscreen driver, OpenAL to its
# null device, and caches and stored settings land in the build tree instead of the home folder.
test_env = env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
	XDG_CACHE_HOME=$(CURDIR)/$(1)/test-home/cache XDG_DATA_HOME=$(CURDIR)/$(1)/test-home/data

.PHONY: play test packages compile bench

play: compile
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(BUILD)/app/zsiege; \
	else \
		echo "No display available: running the headless autopilot demo."; \
		$(BUILD)/app/zsiege --headless --autopilot --seconds 120; \
	fi

test: compile
	$(call test_env,$(BUILD)) ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DZS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZS_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	$(call test_env,$(ASAN_BUILD)) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

packages:
	bash tools/install-packages.sh tools/debian-packages.txt

# The benchmarks, with the Godot 3 peer side by side (bench/peer.sh prints the table); never part of
# `make test`: timings are not asserted anywhere.
bench: compile
	bash tools/install-packages.sh tools/bench-packages.txt
	$(BUILD)/bench/bench_frame --benchmark_filter='SceneLoad|Teardown'
	bash bench/peer.sh $(BUILD)

compile: packages
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

