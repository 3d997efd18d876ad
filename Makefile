# Entry points for a fresh machine: `make run` opens the viewer on the
# sample file, `make test` builds everything with sanitizers and runs every
# test; `make bench` runs the benchmarks on an optimised build.
TEST_DIR := build/test
RELEASE_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
FUZZ_SECONDS := 10
GEN := -G Ninja

.PHONY: run test bench build-release build-test fuzz fuzz-smoke clean

run: build-release
	cd samples && ../$(RELEASE_DIR)/src/app/kivo sample.txt

build-release:
	cmake -S . -B $(RELEASE_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target kivo

test: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j2

build-test:
	cmake -S . -B $(TEST_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON
	cmake --build $(TEST_DIR)

bench:
	cmake -S . -B $(BENCH_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF -DKIVO_BENCH=ON
	cmake --build $(BENCH_DIR)
	$(BENCH_DIR)/bench/viewer_bench

# The fuzz targets, built with clang's libFuzzer and sanitizers;
# `make fuzz-smoke` runs each for FUZZ_SECONDS from its seed corpus.
fuzz:
	cmake -S . -B $(FUZZ_DIR) $(GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= \
	  -DCMAKE_CXX_FLAGS="-O1 -g" -DKIVO_TESTS=OFF -DKIVO_FUZZ=ON
	cmake --build $(FUZZ_DIR)

fuzz-smoke: fuzz
	fuzz/run.sh $(FUZZ_DIR) -max_total_time=$(FUZZ_SECONDS)

clean:
	rm -rf build
