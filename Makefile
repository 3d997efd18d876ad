# Two entry points for a fresh machine: `make run` and `make test`.
TEST_DIR := build/test
CMAKE_GEN := -G Ninja

.PHONY: test build-test clean

test: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j2

build-test:
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON
	cmake --build $(TEST_DIR)

clean:
	rm -rf build
