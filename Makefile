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

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(SANITIZE_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DVEL_SANITIZE=ON \
	  -DVEL_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-sanitize: setup $(SANITIZE_DIR)/CMakeCache.txt
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

test: build build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
