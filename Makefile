BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean fuzz fuzz-configure fuzz-check test-asan

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

# Twice: ninja notices the Qt headers regenerated from changed .ui files only when it starts again,
# so the second pass compiles what includes them (and costs nothing when nothing changed).
build: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@cmake --build $(BUILD) -j $(JOBS)

# The program and the menu-index writer beside it; the tests and benchmarks are not needed to run it.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zevrotool tollan
	$(BUILD)/bin/zevrotool

test: build
	@bash scripts/run-tests $(BUILD) $(JOBS)

# The fuzz targets under clang with ASan and UBSan, each run for FUZZ_SECONDS or FUZZ_RUNS executions
# (FUZZ_TARGETS: a few only).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= -1
FUZZ_TARGETS ?=
fuzz-configure: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DZT_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

fuzz: fuzz-configure
	@FUZZ_RUNS=$(FUZZ_RUNS) bash scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS) $(FUZZ_TARGETS)

# The clang build of the libraries and fuzz targets, and each target once over its corpus under the
# sanitizers: cheap enough for every CI run.
fuzz-check: fuzz-configure
	@cd $(FUZZ_BUILD) && ctest -L fuzz -j $(JOBS) --output-on-failure --no-tests=error

# The whole test suite built with ASan and UBSan. A refused allocation returns null as it does
# without ASan (the picture tests ask Qt for images too large to hold).
ASAN_BUILD ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DZT_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=allocator_may_return_null=1 bash scripts/run-tests $(ASAN_BUILD) $(JOBS)

bench: build
	@cmake --build $(BUILD) --target bench

clean:
	rm -rf $(BUILD)
