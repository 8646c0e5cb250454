# Thin wrapper over CMake. A plain `make` builds; `make play`, `make test`, `make bench`,
# `make fuzz` and `make deps` also install what is missing (scripts/install-deps).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

PORT ?= 8398

.PHONY: all deps build build-test build-asan build-clang play test bench fuzz web web-play clean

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

build-test: deps
	cmake -S . -B build -G Ninja
	cmake --build build -j $(JOBS)

# the same tree with clang: the game's texts need no help of the compiler; it also has the fuzz
# targets, so that CTest runs each over its seeds
build-clang: deps
	CXX=clang++ cmake -S . -B build-clang -G Ninja -DTRAVEKON_FUZZ=ON
	cmake --build build-clang -j $(JOBS)

# The game is played in play/, which make clean and a rebuild leave alone: the logs stay there.
# Its RDD.CFG names the sample data where the build made it.
play: build
	mkdir -p play
	awk '{ for (i = 1; i <= NF; i++) print "../build/sample/" $$i }' build/sample/RDD.CFG > play/RDD.CFG
	cd play && ../build/travekon $(ARGS)

test: build-test build-asan build-clang web
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)
	ctest --test-dir build-emcc --output-on-failure

# The browser edition: the page in build-web/, made with em++ and the native build's tools.
web: build
	scripts/install-deps web
	emcmake cmake -S . -B build-emcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAVEKON_HOST_TOOLS=$(CURDIR)/build \
	  -DTRAVEKON_WEB_DIR=$(CURDIR)/build-web
	cmake --build build-emcc -j $(JOBS)

# Serves the page on 127.0.0.1:$(PORT); the trade logs the browser keeps belong to that address.
web-play: web
	node web/serve.mjs build-web $(PORT)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAVEKON_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build-bench -j $(JOBS)
	build-bench/bench/travekon_bench

# Every fuzz target for FUZZ_SECONDS seconds each (make fuzz FUZZ_SECONDS=600).
fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTRAVEKON_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz-run build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-clang build-bench build-fuzz build-emcc build-web
