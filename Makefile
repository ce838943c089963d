# Vostrel: `make play` and `make test` do all set-up on a fresh Debian machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PLAY_ARGS ?= --scene Dunes

.PHONY: play test bench build configure bootstrap format clean

play: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: no display found, running headless for 5 seconds"; \
	  $(BUILD_DIR)/apps/vostrel/vostrel --headless --seconds 5 $(PLAY_ARGS); \
	else \
	  $(BUILD_DIR)/apps/vostrel/vostrel $(PLAY_ARGS); \
	fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS) --timeout 300

bench: build
	cmake --build $(BUILD_DIR) --target run_benchmarks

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
