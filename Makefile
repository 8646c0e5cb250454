# Thin wrapper over CMake. A plain `make` builds; `make play`, `make test`, `make bench` and
# `make deps` also install what is missing (scripts/install-deps).
JOBS ?= $(shell nproc)

.PHONY: all deps build build-asan play test bench clean

all:
	cmake -S . -B build -G Ninja
	cmake --build build -j $(JOBS)

deps:
	scripts/install-deps

build: deps
	$(MAKE) all

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DTRAVEKON_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

play: build
	cd build/sample && ../travekon $(ARGS)

test: build build-asan
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAVEKON_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build-bench -j $(JOBS)
	build-bench/bench/travekon_bench

clean:
	rm -rf build build-asan build-bench
