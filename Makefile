# Entry points: `make test` sets up a fresh Debian 12 machine, builds the tree twice
# (RelWithDebInfo, then with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every test of both builds. `make demo` runs the updater against the simulated controller,
# `make run` builds it with the maker's image for a real one, `make install` installs it.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)

CMAKE_FLAGS ?=

RUN_DIR ?= build-run
PREFIX ?= /usr/local

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= picture_png picture_jpg picture_tga font key_event style_sheet clipboard_formats

.PHONY: all setup build build-sanitize test demo run install fuzz clean

all: build

setup:
	@./scripts/setup-debian

# The stamp is made only when configuring succeeded: a failed run leaves a cache without a
# build system behind, and the next make must configure again rather than build nothing.
CONFIGURED = .make-configured

$(BUILD_DIR)/$(CONFIGURED): | setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	touch $@

$(SANITIZE_DIR)/$(CONFIGURED): | setup
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DVEL_SANITIZE=ON \
	  -DVEL_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	touch $@

build: setup $(BUILD_DIR)/$(CONFIGURED)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-sanitize: setup $(SANITIZE_DIR)/$(CONFIGURED)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

test: build build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure --no-tests=error -j $(JOBS)

# The updater on this display with a simulated controller; SIM='...' passes options to
# q7r3-sim. The script refuses before building when there is no display.
demo:
	@MAKE="$(MAKE)" BUILD_DIR="$(BUILD_DIR)" SIM="$(SIM)" ./scripts/demo

# The updater for a real controller: PQ7R3_FIRMWARE_IMAGE=<the maker's image> is required,
# and checked before anything is built.
run:
	@MAKE="$(MAKE)" RUN_DIR="$(RUN_DIR)" JOBS="$(JOBS)" \
	  PQ7R3_FIRMWARE_IMAGE="$(PQ7R3_FIRMWARE_IMAGE)" ./scripts/run

# PREFIX (/usr/local) and DESTDIR as usual; the udev rule goes where udev reads it (see
# cmake/VelUdevRulesDir.cmake).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, in
# a build folder of their own; each runs FUZZ_SECONDS from its seeds and a growing corpus, and
# leaves what fails in $(FUZZ_DIR)/crashes/<target>/.
$(FUZZ_DIR)/$(CONFIGURED): | setup
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEL_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEL_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	touch $@

fuzz: setup $(FUZZ_DIR)/$(CONFIGURED)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$target $(FUZZ_DIR)/crashes/$$target; \
	  echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/bin/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/crashes/$$target/ \
	    $(FUZZ_DIR)/corpus/$$target fuzz/$$target/seeds || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(RUN_DIR)
