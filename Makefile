# Two commands for a fresh machine: `make run` and `make test`.
# Both install what is missing first (apt-get as root; otherwise the exact
# command to run is printed): make run what building needs, make test
# everything the tests use as well.
#
#   make run            build and start the program
#   make test           the whole check: tests, the same tests under the
#                       address and undefined-behaviour sanitizers, lint,
#                       short fuzz runs and the package test
#   make install        install into $(PREFIX) (default /usr/local), DESTDIR honoured
#   make package        build the Debian package in $(BUILD)/
#   make lint           clang-tidy over src/ and tests/, cppcheck over src/,
#                       shellcheck over the scripts, and the format check
#   make format         reformat the sources with clang-format
#   make format-check   report sources that clang-format would change
#   make fuzz           run every fuzz target for $(FUZZ_SECONDS) seconds
#   make bench-table    run the benchmarks and write their table into README.md
#   make web            build the browser page $(WEB_BUILD)/zolm.html
#   make test-web       the browser tests (headless chromium)
#   make bench-web      the browser page's figures (headless chromium)

BUILD        ?= build
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
WEB_BUILD    ?= build-web
JOBS         ?= $(shell nproc)
PREFIX       ?= /usr/local
DESTDIR      ?=
FUZZ_SECONDS ?= 600
CMAKE_ARGS   ?=

# What building needs: cmake, the compiler and the libraries (the test and
# benchmark libraries too, which configuring looks for).
BUILD_PACKAGES := cmake make g++ libncurses-dev libgtest-dev libbenchmark-dev
# What make test needs on top: clang with its sanitizer and fuzzer runtime
# for the fuzz build; the linters (shellcheck for the scripts); tmux, faketime and the locales for the
# end-to-end tests; dpkg-dev for the package's dependencies and groff to
# check its manual page.
TEST_PACKAGES := clang libclang-rt-14-dev clang-tidy clang-format cppcheck shellcheck \
                 tmux faketime libfaketime locales dpkg-dev groff-base
# The browser page: emscripten, and the font it carries with the tool that
# cuts it down; its tests drive Debian's chromium through selenium.
WEB_PACKAGES := emscripten fonts-dejavu-core python3-fonttools
WEB_TEST_PACKAGES := chromium chromium-driver python3-selenium
PACKAGES := $(BUILD_PACKAGES) $(TEST_PACKAGES) $(WEB_PACKAGES) $(WEB_TEST_PACKAGES)

# The Python that has Debian's selenium and fonttools. emcc runs its
# JavaScript optimizer in node with Debian's node modules, which a node
# from elsewhere does not look for by itself.
PYTHON  ?= /usr/bin/python3
WEB_ENV := NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

SOURCES = $(shell find src tests fuzz bench -name '*.cpp' -o -name '*.hpp' | sort)

.PHONY: all deps deps-build deps-package build run test test-unit test-asan test-fuzz lint tidy cppcheck shellcheck \
        format format-check install package fuzz bench-table clean deps-web web test-web \
        bench-web tidy-web

all: build

# Install the packages named in $(1) that are missing: with apt-get as
# root, otherwise print the command to run and fail.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-build:
	$(call install_missing,$(BUILD_PACKAGES))

deps-package:
	$(call install_missing,$(BUILD_PACKAGES) dpkg-dev)

deps-web:
	$(call install_missing,cmake make $(WEB_PACKAGES))

# Each build folder is configured once from its preset in CMakePresets.json
# (cmake --preset NAME gives the same folder by hand); after that
# cmake --build notices changes to CMakeLists.txt by itself.
$(BUILD)/CMakeCache.txt:
	cmake --preset default -B $(BUILD) $(CMAKE_ARGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake --preset asan -B $(ASAN_BUILD) $(CMAKE_ARGS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake --preset fuzz -B $(FUZZ_BUILD) $(CMAKE_ARGS)

$(WEB_BUILD)/CMakeCache.txt:
	$(WEB_ENV) cmake --preset web -B $(WEB_BUILD) -DZOLM_PYTHON=$(PYTHON) $(CMAKE_ARGS)

build: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target zolm zolm_manpage zolm-report zolm_report_manpage

run: build
	./$(BUILD)/zolm

# The steps run one after another, also under make -j; the first that fails
# stops make, so the closing line shows only when every step passed.
test: deps
	$(MAKE) --no-print-directory test-unit
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory lint
	$(MAKE) --no-print-directory test-fuzz
	@echo "make test: all passed (unit, end-to-end, package and browser tests, sanitizers, lint, fuzz)"

test-unit: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

test-fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ZOLM_FUZZ_SECONDS=10 ctest --output-on-failure -j $(JOBS) --timeout 300

# The page and its test build zolm-test.html; the browser tests hold the
# page against what the terminal build shows and writes for the same keys.
web: deps-web $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

test-web: web $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target zolm_web_reference
	$(PYTHON) tests/web/web_test.py --page $(WEB_BUILD)/zolm-test.html \
	  --reference $(BUILD)/zolm_web_reference --screenshots $(WEB_BUILD)/screenshots

bench-web: web
	$(PYTHON) bench/web_bench.py --page $(WEB_BUILD)/zolm.html --test-page $(WEB_BUILD)/zolm-test.html

# Long fuzz runs, all targets side by side; the grown corpus and any crash
# input are kept in $(FUZZ_BUILD)/fuzz-runs/<target>/.
fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ZOLM_FUZZ_SECONDS=$(FUZZ_SECONDS) ZOLM_FUZZ_KEEP=$(abspath $(FUZZ_BUILD))/fuzz-runs \
	  ctest --output-on-failure -j $(JOBS) --timeout $$(( $(FUZZ_SECONDS) + 300 ))

lint: tidy tidy-web cppcheck shellcheck format-check

# clang-tidy writes its findings to standard output and counts the warnings
# of every file, the suppressed ones included, in an "N warnings generated."
# line on standard error; those lines go, everything else on standard error
# stays, and a finding still fails the step.
tidy: SHELL := /bin/bash
tidy: $(BUILD)/CMakeCache.txt
	@echo "clang-tidy -p $(BUILD) --quiet over src/ and tests/"
	@set -o pipefail; \
	{ find src tests -name '*.cpp' -not -path 'src/web/*' | sort | \
	    xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD) --quiet 2>&1 1>&3 3>&- | \
	    { grep -v -E '^[0-9]+ warnings? generated\.$$' || true; } >&2; } 3>&1

# The web backend with the web build's compile commands, for emscripten's
# headers and its 32-bit target.
WEB_TIDY_ARGS := --extra-arg=--target=wasm32-unknown-emscripten \
                 --extra-arg=--sysroot=/usr/share/emscripten/cache/sysroot \
                 --extra-arg=-D__EMSCRIPTEN__ --extra-arg=-fexceptions
tidy-web: SHELL := /bin/bash
tidy-web: $(WEB_BUILD)/CMakeCache.txt
	@echo "clang-tidy -p $(WEB_BUILD) --quiet over src/web/"
	@set -o pipefail; \
	{ clang-tidy -p $(WEB_BUILD) --quiet $(WEB_TIDY_ARGS) $$(find src/web -name '*.cpp' | sort) \
	    2>&1 1>&3 3>&- | { grep -v -E '^[0-9]+ warnings? generated\.$$' || true; } >&2; } 3>&1

# The test, fuzz and tool scripts, following what they source.
shellcheck:
	shellcheck -x $$(find tests fuzz tools bench -name '*.sh' | sort)

cppcheck:
	cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr \
	  --std=c++20 --language=c++ -I src -j $(JOBS) -q src

format:
	clang-format -i $(SOURCES)

# Names the files that make format would change; clang-format --dry-run FILE
# shows where.
format-check:
	@bad=$$(for f in $(SOURCES); do clang-format --dry-run --Werror "$$f" >/dev/null 2>&1 || echo "$$f"; done); \
	if [ -n "$$bad" ]; then echo "clang-format would change:"; echo "$$bad" | sed 's/^/  /'; exit 1; fi; \
	echo "All sources are formatted."

# Run the benchmarks and write their figures into the README's table.
bench-table: build
	cmake --build $(BUILD) -j $(JOBS) --target zolm_bench
	python3 tools/bench_table.py --bench $(BUILD)/zolm_bench --readme README.md

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

package: deps-package build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
