# Vostrel: `make play` and `make test` do all set-up on a fresh Debian machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PLAY_ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: play test bench fuzz fuzz-seeds build configure bootstrap format clean

play: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: no display found; hosting a free-for-all against 3 bots (first to 1 kill)"; \
	  $(BUILD_DIR)/apps/vostrel/vostrel --headless --host --bot --bots 3 --kill-limit 1 --port 0 \
	    --seconds 600 $(PLAY_ARGS); \
	else \
	  $(BUILD_DIR)/apps/vostrel/vostrel $(PLAY_ARGS); \
	fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS) --timeout 300

bench: build
	cmake --build $(BUILD_DIR) --target run_benchmarks

# Builds the fuzz targets with clang (in build-fuzz/) and runs each for FUZZ_SECONDS from its corpus.
fuzz: bootstrap
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) fuzz/run

# Rewrites the seeds of the binary fuzz targets (after a wire format change).
fuzz-seeds: build
	$(BUILD_DIR)/fuzz/seeds/fuzz_seeds --out fuzz

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

configure: bootstrap
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS); fi

bootstrap:
	@scripts/bootstrap

format:
	find engine game apps tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
