# Thin wrapper over CMake: `make play` and `make test` do every set-up step themselves.
JOBS ?= $(shell nproc)

.PHONY: all deps build build-asan play test clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DTRAVEKON_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

play: build
	cd build/sample && ../travekon $(ARGS)

test: build build-asan
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-asan
