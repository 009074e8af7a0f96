# The README's two commands. Everything else is CMake under build/.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

.PHONY: all setup build demo demo-assets test test-farm test-sanitize fuzz install package clean

all: build

setup:
	@scripts/setup.sh

build: setup
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)

# The demo's four blocks in four processes, its whole-terrain passes in a fifth.
demo: demo-assets
	$(BUILD)/twhost --game examples/demo --preview --jobs 4 tilewright -r 8192 -stm -dtm -quitOnSuccess maps/demo

# twhost and the demo map's generated terrain and textures.
demo-assets: setup
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target twhost
	@test -f examples/demo/models/terrain/demo.obj -a -f examples/demo/maps/demo.imprint || \
		{ cmake --build $(BUILD) -j $(JOBS) --target make_demo_assets && $(BUILD)/make_demo_assets examples/demo; }

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# scripts/tilewright-farm: the demo as block jobs on a one-node Slurm on loopback
# (started and stopped by the test; needs root) and through GNU parallel.
test-farm: demo-assets
	cd tests/farm && TW_HOST=$(abspath $(BUILD))/twhost python3 -m unittest discover -v

# The whole suite under the address and undefined-behaviour sanitizers.
test-sanitize: setup
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target for FUZZ_SECONDS (default 120) each, from the seeds and
# past findings under tests/fuzz/ (which every ctest run replays); needs clang.
fuzz: setup
	scripts/fuzz.sh $(FUZZ_SECONDS)

# twhost, tilewright-diff, the module and base/ under PREFIX (bin/, lib/tilewright/,
# share/tilewright/base/); the tree may be moved afterwards.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same tree under /usr, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan build-fuzz out
