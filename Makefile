# Thin wrapper over CMake's presets (CMakePresets.json: one for each build folder below). Each
# target first installs the Debian packages it needs and lacks (scripts/install-deps PROFILE);
# a plain `make` only builds, into build/.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PORT ?= 8398
SOURCES = git ls-files -z '*.cpp' '*.h'
TIDY = scripts/tidy -j $(JOBS) build-clang/sjis_literals build-clang build-emcc

.PHONY: all deps play check test build build-asan build-clang web web-play package package-check \
        bench fuzz format format-check tidy clean

# everything build/ is configured for (its tests too once GoogleTest is there)
all:
	cmake --preset play
	cmake --build build -j $(JOBS)

deps:
	scripts/install-deps test

# The game is played in play/, which make clean and a rebuild leave alone: the logs stay there.
# Its RDD.CFG names the sample data where the build made it. Only the game, dpac and the sample
# are built, and only what they need is installed.
play:
	scripts/install-deps play
	cmake --preset play
	cmake --build --preset play -j $(JOBS)
	mkdir -p play
	awk '{ for (i = 1; i <= NF; i++) print "../build/sample/" $$i }' build/sample/RDD.CFG > play/RDD.CFG
	cd play && ../build/travekon $(ARGS)

# The quick path: the normal build and its tests.
check: build
	ctest --preset default -j $(JOBS)

# The whole CI: the format, four builds (g++, ASan and UBSan, clang with the fuzz targets and the
# benchmarks, em++ with the page) and their tests, the Debian package checked as a distribution
# checks it, then clang-tidy on every source.
test: deps format-check build build-asan build-clang web package
	ctest --preset default -j $(JOBS)
	ctest --preset clang -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	ctest --preset emcc
	scripts/package-check build-package
	$(TIDY)

build:
	scripts/install-deps check
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan:
	scripts/install-deps check
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

# the game's texts need no help of the compiler: clang builds the same program
build-clang:
	scripts/install-deps clang
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS)

# The browser edition: the page in build-web/, made with em++ and the tools of build/.
web:
	scripts/install-deps web
	cmake --preset play
	cmake --build --preset play -j $(JOBS)
	cmake --preset emcc
	cmake --build --preset emcc -j $(JOBS)

# The Debian package of the install (CPack's DEB generator) and the page's tarball, in
# build-package/ with their SHA256SUMS: built as Debian builds, with dpkg-buildflags' flags.
package: web
	scripts/install-deps package
	DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
	cmake --preset package -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build --preset package -j $(JOBS)
	rm -f build-package/*.deb build-package/*.tar.gz build-package/SHA256SUMS
	cd build-package && cpack -G DEB
	cmake --build --preset package --target web_tarball
	cd build-package && sha256sum *.deb *.tar.gz > SHA256SUMS

# lintian, the validators, and the package unpacked and installed in folders of their own.
package-check: package
	scripts/package-check build-package

# Serves the page on 127.0.0.1:$(PORT); the trade logs the browser keeps belong to that address.
web-play: web
	node web/serve.mjs build-web $(PORT)

# The benchmarks, then the page's figures in headless Chromium against the same Release game.
bench:
	scripts/install-deps bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	build-bench/bench/travekon_bench
	cmake --preset play
	cmake --build --preset play -j $(JOBS)
	cmake --preset emcc
	cmake --build --preset emcc -j $(JOBS)
	node --experimental-websocket bench/page_bench.mjs build-web build-bench/travekon

# Every fuzz target for FUZZ_SECONDS seconds each (make fuzz FUZZ_SECONDS=600).
fuzz:
	scripts/install-deps fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz-run build-fuzz $(FUZZ_SECONDS)

# The house format (.clang-format) on every tracked C++ source: format-check fails on a file
# that differs, format rewrites them.
format-check:
	scripts/install-deps lint
	$(SOURCES) | xargs -0 clang-format --dry-run -Werror

format:
	scripts/install-deps lint
	$(SOURCES) | xargs -0 clang-format -i

# clang-tidy (.clang-tidy) on every tracked source as the clang and the browser builds compile it.
tidy: build-clang web
	scripts/install-deps lint
	$(TIDY)

clean:
	rm -rf build build-asan build-clang build-bench build-fuzz build-emcc build-web build-package
