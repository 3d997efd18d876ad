# Entry points for a fresh machine: `make run` opens the viewer on the
# sample file, `make test` builds everything with sanitizers and runs every
# test; `make bench` runs the benchmarks on an optimised build.
# `make install PREFIX=P` puts P/bin/kivo, its manual page and its README in
# place; `make screenshot` draws the README's picture again from a terminal
# session (needs python3-pil and fonts-dejavu-core).
TEST_DIR := build/test
RELEASE_DIR := build/release
BENCH_DIR := build/bench
GEN := -G Ninja
PREFIX ?= /usr/local
SCREENSHOT_PYTHON ?= /usr/bin/python3

.PHONY: run test bench install screenshot build-release build-test clean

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
	bench/tty_peers.sh $(BENCH_DIR)/src/app/kivo

install: build-release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

screenshot: build-release
	$(SCREENSHOT_PYTHON) tools/screenshot.py $(RELEASE_DIR)/src/app/kivo docs/screenshot.png

clean:
	rm -rf build
