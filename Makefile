# Entry points for a fresh machine: `make deps` installs the packages the
# build and the tests need (Debian or Ubuntu; the README gives the same
# line), `make run` opens the viewer on the sample file, `make test` builds
# everything with sanitizers and runs every test; `make bench` runs the
# benchmarks on an optimised build, the long files' part alone with
# `make bench-long` (docs/performance.md). `make install PREFIX=P` puts P/bin/kivo
# (stripped), its manual page, its bash completion and its README with the
# documents it links to in place; `make deb` builds the Debian package;
# `make screenshot` draws the README's picture again from a terminal
# session (needs python3-pil and fonts-dejavu-core).
# `make cross-test` builds for 64-bit ARM and runs the unit tests under
# qemu-user; `make format` formats the tracked C++ files and
# `make format-check` fails when one differs from .clang-format.
TEST_DIR := build/test
RELEASE_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
VALGRIND_DIR := build/valgrind
CROSS_DIR := build/aarch64
CROSS_SYSROOT := build/aarch64-sysroot
FUZZ_SECONDS := 10
GEN := -G Ninja
PREFIX ?= /usr/local
SCREENSHOT_PYTHON ?= /usr/bin/python3
# `make bench KIVO=path` measures another build of the viewer on the pty;
# QUICK=1 takes long files of 100,000 lines and one run on the pty.
KIVO ?= $(BENCH_DIR)/src/app/kivo
LONG_LINES := $(if $(QUICK),100000,10000000)
TTY_RUNS := $(if $(QUICK),1,5)
# Every package the build, the tests, the fuzz targets, the valgrind run,
# the checks, the 64-bit ARM build and the Debian package need; the README's
# install line is this list.
DEPS := make g++ cmake ninja-build pkg-config libncurses-dev libvterm-dev libvectorscan-dev libutf8proc-dev libgtest-dev \
  tmux python3 procps groff man-db clang libclang-rt-dev valgrind git clang-format \
  g++-aarch64-linux-gnu qemu-user
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

.PHONY: deps run test bench bench-long build-bench install deb screenshot build-release build-test fuzz fuzz-smoke \
  valgrind cross-test format format-check clean

deps:
	$(SUDO) apt-get update
	$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $(DEPS)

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

bench: build-bench
	$(BENCH_DIR)/bench/viewer_bench
	bench/tty_peers.sh $(KIVO) $(TTY_RUNS)
	bench/long_files.sh $(KIVO) $(LONG_LINES)

bench-long: build-bench
	bench/long_files.sh $(KIVO) $(LONG_LINES)

build-bench:
	cmake -S . -B $(BENCH_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF -DKIVO_BENCH=ON
	cmake --build $(BENCH_DIR)

install: build-release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX) --strip

# build/release/kivo_VERSION_ARCH.deb: the stripped program, its manual
# page, its bash completion and its documents, under /usr.
deb: build-release
	cd $(RELEASE_DIR) && cpack -G DEB

screenshot: build-release
	$(SCREENSHOT_PYTHON) tools/screenshot.py $(RELEASE_DIR)/src/app/kivo docs/screenshot.png

# The fuzz targets, built with clang's libFuzzer and sanitizers;
# `make fuzz-smoke` runs each for FUZZ_SECONDS from its seed corpus.
fuzz:
	cmake -S . -B $(FUZZ_DIR) $(GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= \
	  -DCMAKE_CXX_FLAGS="-O1 -g" -DKIVO_TESTS=OFF -DKIVO_FUZZ=ON
	cmake --build $(FUZZ_DIR)

fuzz-smoke: fuzz
	fuzz/run.sh $(FUZZ_DIR) -max_total_time=$(FUZZ_SECONDS)

# valgrind memcheck over whole sessions on the headless machine (load,
# append, merge, find, deletions, export, leave), on a build without the
# sanitizers: any leak or invalid access fails.
VALGRIND_TESTS := OutOfMemoryTest.TheSession*:FileCycleTest.*:DeletionTest.*:ExportTest.*
valgrind:
	cmake -S . -B $(VALGRIND_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(VALGRIND_DIR) --target app_tests
	valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
	  --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=1 \
	  $(VALGRIND_DIR)/tests/app/app_tests --gtest_filter='$(VALGRIND_TESTS)'

# The target's libraries come from Debian's arm64 packages (see
# tools/aarch64_sysroot.sh); the programs are built with
# g++-aarch64-linux-gnu and the unit tests run under qemu-aarch64.
cross-test:
	tools/aarch64_sysroot.sh $(CROSS_SYSROOT)
	cmake -S . -B $(CROSS_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64.cmake -DKIVO_AARCH64_SYSROOT=$(abspath $(CROSS_SYSROOT))
	cmake --build $(CROSS_DIR)
	cd $(CROSS_DIR) && ctest --output-on-failure -L unit -j$$(nproc)

FORMATTED = git ls-files -z -- '*.cc' '*.h' | xargs -0
format:
	$(FORMATTED) clang-format -i
format-check:
	$(FORMATTED) clang-format --dry-run -Werror

clean:
	rm -rf build
