# lpm: the two commands a user needs are `make run` and `make test`.
# Everything else is for developers.

BUILD       ?= build
JOBS        ?= $(shell nproc)
ARGS        ?=
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 180
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test check-soak check-release check-sanitizers bench fuzz clean \
        asan-build asan-test tsan-build tsan-test fuzz-build

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/lpm $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

# Minutes of random use of the whole program: keys, PC commands, USB
# clients coming and going, the drive pulled, the head changed.
check-soak: build
	cmake --build $(BUILD) --target soak_lpm -j $(JOBS)
	LPM_SOAK_SECONDS=$(SOAK_SECONDS) $(BUILD)/tests/soak_lpm

# The optimised configuration of the program, its tools and benchmarks,
# built only: g++ warns differently at -O3. The tests are built and run by
# every other configuration.
check-release: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLPM_TESTS=OFF
	cmake --build build-release -j $(JOBS)

# ASan + UBSan over every test, TSan over every test, then a short fuzz run.
# Each is also a target of its own, built and run apart (CI overlaps a
# build with the tests before it).
check-sanitizers: asan-test tsan-test
	$(MAKE) fuzz FUZZ_SECONDS=10

asan-build: deps
	cmake -S . -B build-asan -G Ninja -DLPM_SANITIZE=address -DLPM_BENCH=OFF
	cmake --build build-asan -j $(JOBS)

asan-test: asan-build
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 600

tsan-build: deps
	cmake -S . -B build-tsan -G Ninja -DLPM_SANITIZE=thread -DLPM_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)

tsan-test: tsan-build
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan-suppressions.txt \
	  ctest --test-dir build-tsan --output-on-failure -j $(JOBS) --timeout 600

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done
	@echo "== bench/measure-streaming"; bench/measure-streaming $(BUILD)

fuzz: fuzz-build
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLPM_FUZZ=ON -DLPM_TESTS=OFF -DLPM_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
	cmake --build build-fuzz --target fuzzers -j $(JOBS)

clean:
	rm -rf $(BUILD) build-release build-asan build-tsan build-fuzz
