# Entry points: `make test` sets up a fresh Debian 12 machine, builds the tree twice
# (RelWithDebInfo, then with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every test of both builds.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)

CMAKE_FLAGS ?=

.PHONY: all setup build build-sanitize test clean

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

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
