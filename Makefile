# Two commands for a fresh machine: `make run` and `make test`.
# Both install what is missing first (apt-get as root; otherwise the exact
# command to run is printed): make run what building needs, make test
# everything the tests use as well.
#
#   make run            build and start the program in $(BUILD)/run (ARGS=--ueben)
#   make test           the whole check: the end-to-end and package tests
#                       on the program as it ships, the browser tests, every
#                       test under the address and undefined-behaviour
#                       sanitizers, lint and short fuzz runs
#   make test-unit      every test in the normal build, no sanitizers
#   make install        install into $(PREFIX) (default /usr/local), DESTDIR honoured
#   make package        build the Debian package in $(BUILD)/
#   make lint           clang-tidy over src/ and tests/, cppcheck over src/,
#                       shellcheck over the scripts, and the format check
#   make format         reformat the sources with clang-format
#   make format-check   report sources that clang-format would change
#   make fuzz           run every fuzz target for $(FUZZ_SECONDS) seconds
#   make bench-table    run the benchmarks, the page's too, and write their tables into README.md
#   make sim-table      run the simulated class and write its tables into README.md
#   make web            build the browser page $(WEB_BUILD)/zolm.html
#   make test-web       the storage tests (node) and the browser tests (headless chromium)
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

# What building needs: cmake with ninja, the compiler and the libraries (the test and
# benchmark libraries too, which configuring looks for).
BUILD_PACKAGES := cmake ninja-build make g++ libncurses-dev libgtest-dev libbenchmark-dev
# What make test needs on top: clang with its sanitizer and fuzzer runtime
# for the fuzz build; the linters (shellcheck for the scripts); tmux, faketime and the locales for the
# end-to-end tests; dpkg-dev for the package's dependencies and groff to
# check its manual page; poppler-utils to read the printed report, and
# LibreOffice to open the history as a spreadsheet does; node, which runs
# DuckDB for the test of the class query doc/verlauf.sql; the desktop
# entry's checker for the package test; the Unicode data that the name
# fold's tables are checked against.
TEST_PACKAGES := clang libclang-rt-14-dev clang-tidy clang-format cppcheck shellcheck \
                 tmux faketime libfaketime locales dpkg-dev groff-base poppler-utils \
                 libreoffice-calc-nogui unicode-data nodejs desktop-file-utils
# The browser page: emscripten, and the font it carries with the tool that
# cuts it down; Markdown for the teachers' guide beside it; its tests drive Debian's chromium through selenium,
# and the page's storage is tested on its own under Debian's node.
WEB_PACKAGES := emscripten esbuild fonts-dejavu-core python3-fonttools python3-markdown
WEB_TEST_PACKAGES := chromium chromium-driver python3-selenium nodejs
PACKAGES := $(BUILD_PACKAGES) $(TEST_PACKAGES) $(WEB_PACKAGES) $(WEB_TEST_PACKAGES)

# The Python that has Debian's selenium and fonttools. emcc runs its
# JavaScript optimizer in node with Debian's node modules, which a node
# from elsewhere does not look for by itself.
PYTHON  ?= /usr/bin/python3
WEB_ENV := NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

SOURCES = $(shell find src tests fuzz bench tools -name '*.cpp' -o -name '*.hpp' | sort)

.PHONY: all deps deps-build deps-package deps-duckdb build run test test-chain-plain test-chain-asan \
        test-chain-fuzz test-chain-lint test-unit test-plain test-asan test-fuzz lint tidy cppcheck shellcheck \
        format format-check install package fuzz bench-table sim-table clean deps-web web test-web \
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

# DuckDB for the test of doc/verlauf.sql, from the npm registry at the
# versions tests/doc/package-lock.json names, into $(BUILD)/duckdb; again
# only when the lock file changes. Debian's nodejs comes without npm, which
# is a package of its own there; a node that brings its own npm (and
# conflicts with Debian's) is left as it is.
DUCKDB_DIR := $(BUILD)/duckdb
deps-duckdb: $(DUCKDB_DIR)/node_modules/.package-lock.json
$(DUCKDB_DIR)/node_modules/.package-lock.json: tests/doc/package.json tests/doc/package-lock.json
	@if ! command -v npm >/dev/null 2>&1; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: npm"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y npm"; exit 1; \
	  fi; \
	fi
	mkdir -p $(DUCKDB_DIR)
	cp tests/doc/package.json tests/doc/package-lock.json $(DUCKDB_DIR)/
	cd $(DUCKDB_DIR) && npm ci --no-audit --no-fund --loglevel=error
	touch $@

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

# The program runs in a folder of its own in the build folder, where it
# writes its results and history, never into the source checkout.
run: build
	mkdir -p $(BUILD)/run
	cd $(BUILD)/run && ../zolm $(ARGS)

# The steps in four chains side by side; within a chain one after another,
# as its steps share a build folder: the normal build with the end-to-end,
# package and browser tests and clang-tidy over the web backend; the
# sanitizer build, its tests and clang-tidy over its compile commands; the
# fuzz build and its short runs; the linters that need no build. Each
# chain's output is shown whole when the chain ends, every step runs also
# when one before it failed, and the closing line shows only when all of
# them passed.
TEST_CHAINS := test-chain-plain test-chain-asan test-chain-fuzz test-chain-lint
test: deps
	@$(MAKE) --no-print-directory --keep-going -j 4 --output-sync=target $(TEST_CHAINS)
	@echo "make test: all passed (unit, end-to-end, package and browser tests, sanitizers, lint, fuzz)"

# run_chain STEPS: each step in turn; fails at the end when any step failed.
run_chain = failed=""; for step in $(1); do $(MAKE) --no-print-directory $$step || failed="$$failed $$step"; done; \
  if [ -n "$$failed" ]; then echo "make test: failed:$$failed"; exit 1; fi

test-chain-plain:
	+@$(call run_chain,test-plain test-web tidy-web)

test-chain-asan:
	+@$(call run_chain,test-asan tidy)

test-chain-fuzz:
	+@$(call run_chain,test-fuzz)

test-chain-lint:
	+@$(call run_chain,cppcheck shellcheck format-check)

# Every test in the normal build.
test-unit: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# make test's part in the normal build: the program as it ships, with the
# browser tests' reference, the screens tool and the benchmarks (when
# configuring found Google Benchmark) beside it, and the end-to-end and
# package tests on it. The unit tests are compiled and run once, under the
# sanitizers (test-asan), over the program's sources at the same optimisation.
PLAIN_TARGETS := zolm zolm_manpage zolm-report zolm_report_manpage zolm_web_reference zolm_screens \
                 zolm_fact_figures
test-plain: $(BUILD)/CMakeCache.txt deps-duckdb
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAIN_TARGETS) \
	  $$([ -d $(BUILD)/CMakeFiles/zolm_bench.dir ] && echo zolm_bench)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -R '^(e2e|doc)\.'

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
	node --test --test-timeout=60000 tests/web/
	cmake --build $(BUILD) -j $(JOBS) --target zolm_web_reference zolm-report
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

# clang-tidy through run-clang-tidy, one clang-tidy per source side by side;
# a finding fails the step and its output is shown, a clean run says so in
# one line. Debian's clang-tidy package puts run-clang-tidy on the PATH, its
# versioned package as run-clang-tidy-N.
RUN_CLANG_TIDY = $(firstword $(wildcard /usr/bin/run-clang-tidy /usr/bin/run-clang-tidy-[0-9]* \
                                        /usr/lib/llvm-*/bin/run-clang-tidy))
# run_tidy BUILD,ARGUMENTS: on a failure, the log without its noise (the
# command line of every clang-tidy and the count of warnings, the
# suppressed ones included, that each prints).
run_tidy = [ -n "$(RUN_CLANG_TIDY)" ] || { echo "run-clang-tidy not found: apt-get install clang-tidy"; exit 1; }; \
  $(RUN_CLANG_TIDY) -quiet -j $(JOBS) -p $(1) $(2) >$(1)/tidy.log 2>&1 || \
  { grep -v -E '^\S*clang-tidy\S* |[0-9]+ warnings? generated\.$$' $(1)/tidy.log; \
    echo "clang-tidy found the above (whole log: $(1)/tidy.log)"; exit 1; }; \
  echo "clang-tidy: clean"

# src/ and tests/ with the compile commands of the sanitizer build, the one
# in which make test compiles every source. Once a run has passed, the next
# looks only at the sources that build has compiled since (objects newer
# than $(TIDY_STAMP), so a changed header counts through every source that
# includes it); a changed .clang-tidy or an upgraded clang-tidy looks at all
# again. The stamp is taken before the run, so a source compiled meanwhile
# counts as changed next time.
TIDY_BUILD ?= $(ASAN_BUILD)
TIDY_STAMP  = $(TIDY_BUILD)/tidy-passed.stamp
tidy: $(TIDY_BUILD)/CMakeCache.txt
	@if [ -f $(TIDY_STAMP) ] && [ -z "$$(find -L .clang-tidy $(RUN_CLANG_TIDY) -cnewer $(TIDY_STAMP))" ]; then \
	  cmake --build $(TIDY_BUILD) -j $(JOBS) >$(TIDY_BUILD)/tidy-build.log 2>&1 || \
	    { cat $(TIDY_BUILD)/tidy-build.log; exit 1; }; \
	  changed=$$(find $(TIDY_BUILD)/CMakeFiles -name '*.cpp.o' -newer $(TIDY_STAMP) | \
	    sed -E 's|^.*/CMakeFiles/[^/]+\.dir/||; s|\.o$$||' | grep -E '^(src|tests)/' | sort -u); \
	  if [ -z "$$changed" ]; then \
	    echo "clang-tidy: no source in src/ or tests/ compiled since the last clean run"; exit 0; \
	  fi; \
	  echo "run-clang-tidy -p $(TIDY_BUILD) over the sources compiled since the last clean run:" $$changed; \
	  files="^$(CURDIR)/($$(echo $$changed | sed 's/\./\\./g; s/ /|/g'))\$$"; \
	else \
	  echo "run-clang-tidy -p $(TIDY_BUILD) over src/ and tests/"; \
	  files='^$(CURDIR)/(src|tests)/'; \
	fi; \
	touch $(TIDY_STAMP).pending; \
	$(call run_tidy,$(TIDY_BUILD),"$$files"); \
	mv $(TIDY_STAMP).pending $(TIDY_STAMP)

# The web backend with the web build's compile commands, for emscripten's
# headers and its 32-bit target.
WEB_TIDY_ARGS := -extra-arg=--target=wasm32-unknown-emscripten \
                 -extra-arg=--sysroot=/usr/share/emscripten/cache/sysroot \
                 -extra-arg=-D__EMSCRIPTEN__ -extra-arg=-fno-exceptions
tidy-web: $(WEB_BUILD)/CMakeCache.txt
	@echo "run-clang-tidy -p $(WEB_BUILD) over src/web/"
	@$(call run_tidy,$(WEB_BUILD),$(WEB_TIDY_ARGS) '^$(CURDIR)/src/web/')

# The test, fuzz and tool scripts, following what they source.
shellcheck:
	shellcheck -x $$(find tests fuzz tools bench -name '*.sh' | sort)

cppcheck:
	cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr \
	  --std=c++20 --language=c++ -I src -j $(JOBS) -q src

format:
	clang-format -i $(SOURCES)

# One clang-format over every source; names the files that make format
# would change (clang-format --dry-run FILE shows where).
format-check:
	@out=$$(clang-format --dry-run --Werror $(SOURCES) 2>&1) && { echo "All sources are formatted."; exit 0; }; \
	bad=$$(echo "$$out" | sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' | sort -u); \
	if [ -n "$$bad" ]; then echo "clang-format would change:"; echo "$$bad" | sed 's/^/  /'; else echo "$$out"; fi; \
	exit 1

# Run the benchmarks and write their figures into the README's table.
bench-table: build web
	cmake --build $(BUILD) -j $(JOBS) --target zolm_bench
	python3 tools/bench_table.py --bench $(BUILD)/zolm_bench --readme README.md
	$(PYTHON) bench/web_bench.py --page $(WEB_BUILD)/zolm.html --test-page $(WEB_BUILD)/zolm-test.html \
	  --readme README.md

# The simulated class: pupils of a memory model driven through the program,
# fixed task sets against practice rounds; its tables go into README.md.
SIM_PUPILS ?= 150
sim-table: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target zolm_sim_class
	./$(BUILD)/zolm_sim_class --pupils $(SIM_PUPILS) --processes $(JOBS) --readme README.md \
	  --commit "$$(git rev-parse --short HEAD)"

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

package: deps-package build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
