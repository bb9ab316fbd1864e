# Front door of the project. Every target installs what it needs (as root,
# from Debian's packages) and builds first: `make demo` and `make install`
# only what the programs need, `make test` the test libraries as well.
# ZAVI_NO_INSTALL=1 makes them check and install nothing, for another
# distribution whose tools are there (scripts/install-deps.sh).

BUILD         ?= build
ASAN_BUILD    ?= build-asan
PACKAGE_BUILD ?= build-package
JOBS          ?= $(shell nproc 2>/dev/null || echo 2)
# The package build that the package tests make takes its parallel jobs from here.
export JOBS
PREFIX        ?= /usr/local
DESTDIR       ?=

# Warnings are errors in the builds made here; a plain cmake build leaves
# them warnings (ZAVI_WERROR=OFF), as packagers expect.
CONFIGURE := cmake -S . -DZAVI_WERROR=ON

PROGRAM_PACKAGES := cmake g++ make
# The Debian package is built by dpkg-buildpackage with debhelper (which
# brings file, dwz and the other helpers it runs); the package tests build it.
PACKAGE_PACKAGES := $(PROGRAM_PACKAGES) build-essential debhelper
# locales: the sources from which the terminal tests make a Latin-1 locale
# of their own (localedef) where the system has none. systemd (for
# systemd-analyze) and strace: the example unit's tests rate it and run
# zavi-web within its restrictions.
TEST_PACKAGES    := $(PACKAGE_PACKAGES) pkg-config libgtest-dev libgmock-dev libvterm-dev \
                    clang-format groff-base man-db nlohmann-json3-dev locales systemd strace

.PHONY: all deps deps-programs programs build test test-asan demo bench picture web-pictures \
        install package deps-package format clean browser dos test-dos dos-zip dos-picture \
        freedos test-freedos

# The browser test's browser. Without it that test is skipped, saying why.
BROWSER_PACKAGES := chromium

all: build

deps:
	@scripts/install-deps.sh $(TEST_PACKAGES)
	@scripts/install-test-locale.sh

deps-programs:
	@scripts/install-deps.sh $(PROGRAM_PACKAGES)

# The programs, the manual pages and the demo's board maker, without the tests.
programs: deps-programs
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVI_BUILD_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

build: deps
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVI_BUILD_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build browser
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps browser
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZAVI_SANITIZE=ON -DZAVI_BUILD_TESTS=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The fuzz targets (fuzz/), built with clang and libFuzzer into their own
# build directory, each run for FUZZ_SECONDS seconds from its seed corpus.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	@scripts/install-deps.sh cmake make clang libclang-rt-dev
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DZAVI_BUILD_TESTS=OFF -DZAVI_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zavi_fuzzers
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

browser:
	@scripts/install-deps.sh $(BROWSER_PACKAGES) || \
		echo "Chromium could not be installed: the browser test will be skipped."

demo: programs
	scripts/demo.sh $(BUILD)

# The Linux figures, then the DOS edition's in DOSBox (scripts/bench-dos.sh).
bench: build dos
	status=0; scripts/bench.sh $(BUILD) || status=1; \
	scripts/bench-dos.sh $(DOS_BUILD) $(BUILD) || status=1; exit $$status

# docs/bulletin.png, from the demo board's colour bulletin.
picture: programs
	scripts/render-bulletin.sh $(BUILD)

# docs/web-desktop.png and docs/web-phone.png, the demo board's web page in
# headless Chromium.
web-pictures: programs
	scripts/render-web.sh $(BUILD)

# make install [PREFIX=/usr/local] [DESTDIR=/staging]
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian packages (zavi and zavi-dbgsym), built by dpkg-buildpackage
# from debian/ in a copy of the tree below $(PACKAGE_BUILD)/, where they are
# left (scripts/build-package.sh).
package: deps-package
	scripts/build-package.sh $(PACKAGE_BUILD) $(JOBS)
	@ls -1 $(PACKAGE_BUILD)/*.deb

deps-package:
	@scripts/install-deps.sh $(PACKAGE_PACKAGES)

# The DOS edition: the cross toolchain (scripts/dos-toolchain.sh, built once
# into its cache from the archives in ZAVI_DOS_SOURCES), then ZAVI.EXE,
# ZAVICFG.EXE and HDPMI32.EXE in build-dos/ (built afresh when the toolchain
# has changed: CMake keeps the compiler it first found). `make test-dos` runs the DOSBox
# tests against it, `make dos-zip` makes the archive.
DOS_BUILD    ?= build-dos
DOS_PACKAGES := cmake make dosbox zip unzip

dos:
	@scripts/install-deps.sh $(DOS_PACKAGES)
	prefix=$$(JOBS=$(JOBS) scripts/dos-toolchain.sh) && \
	if [ -f $(DOS_BUILD)/CMakeCache.txt ] && \
	   ! grep -qxF "ZAVI_DJGPP_PREFIX:PATH=$$prefix" $(DOS_BUILD)/CMakeCache.txt; then \
		echo "The DOS toolchain has changed: $(DOS_BUILD) is built afresh."; \
		rm -rf $(DOS_BUILD); \
	fi && \
	$(CONFIGURE) -B $(DOS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/djgpp.cmake -DZAVI_DJGPP_PREFIX="$$prefix"
	cmake --build $(DOS_BUILD) -j $(JOBS)

test-dos: dos build
	ctest --test-dir $(BUILD) -L '^dos$$' --output-on-failure -j $(JOBS)

# FreeDOS for the tests that boot it in QEMU: the kernel, FreeCOM and SHARE,
# built once into their cache (scripts/freedos.sh, about 4 minutes, mostly
# Open Watcom's bootstrap) from the archives in ZAVI_FREEDOS_SOURCES, then
# taken into the DOS build with the tests' Open Watcom programs. Without
# ZAVI_FREEDOS_SOURCES nothing is built and the FreeDOS tests are skipped,
# saying why. `make test-freedos` runs them.
FREEDOS_PACKAGES := qemu-system-x86 mtools dosfstools nasm

freedos: dos
	@scripts/install-deps.sh $(FREEDOS_PACKAGES)
	@status=0; prefix=$$(JOBS=$(JOBS) scripts/freedos.sh) || status=$$?; \
	if [ $$status -eq 3 ]; then \
		echo "The FreeDOS tests will be skipped: ZAVI_FREEDOS_SOURCES names no archives."; \
		$(CONFIGURE) -B $(DOS_BUILD) -DZAVI_FREEDOS_PREFIX= >/dev/null; \
	elif [ $$status -ne 0 ]; then \
		exit $$status; \
	else \
		$(CONFIGURE) -B $(DOS_BUILD) -DZAVI_FREEDOS_PREFIX="$$prefix" >/dev/null && \
		cmake --build $(DOS_BUILD) -j $(JOBS); \
	fi

test-freedos: freedos build
	ctest --test-dir $(BUILD) -L '^freedos$$' --output-on-failure -j $(JOBS)

# docs/dos-setup.png: DOSBox's own screenshot of ZAVICFG.EXE's colour editor,
# taken on a virtual X server.
dos-picture: dos
	scripts/render-dos-setup.sh $(DOS_BUILD)

# The archive a DOS sysop unzips next to the host: build-dos/zavi-dos-<version>.zip.
dos-zip: dos
	scripts/dos-zip.sh $(DOS_BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD) $(DOS_BUILD) build-ci-*
