# Front door of the project. `make demo` and `make test` install what they
# need (as root, from Debian's packages) and build everything first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES   := cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev clang-format \
              nlohmann-json3-dev groff-base
# The browser test's browser. Without it that test is skipped, saying why.
BROWSER_PACKAGES := chromium

.PHONY: all deps browser build test test-asan demo bench format clean

all: build

deps:
	@scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build browser
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps browser
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZAVI_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

browser:
	@scripts/install-deps.sh $(BROWSER_PACKAGES) || \
		echo "Chromium could not be installed: the browser test will be skipped."

demo: build
	scripts/demo.sh $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
