# The two commands of the README: `make run` and `make test`. Both say one line
# when nothing changed.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# The Debian package's build folder and its .deb files.
DEB_DIR ?= build-deb
# Make's folder messages would repeat for every target CMake builds.
MAKEFLAGS += --no-print-directory

.PHONY: deps deps-run configure build build-run run test test-asan bench performance-doc fuzz clean install package web serve-web

# What building and running need; `deps` adds what the tests, benchmarks and the package need.
deps-run:
	@bash scripts/install-deps.sh run

deps:
	@bash scripts/install-deps.sh all

configure:
	@out=$$(cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

# The window's program and nothing else.
build-run: deps-run configure
	@bash scripts/quiet-build.sh $(BUILD) $(JOBS) chromapad

build: deps configure
	@bash scripts/quiet-build.sh $(BUILD) $(JOBS)

run: build-run
	@$(BUILD)/chromapad

# The tests include the web page's, in a real browser: the page is built first.
# Builds with nothing to do stay silent here: the tests' line is the summary.
test: export QUIET_UP_TO_DATE = 1
test: build web
	@bash scripts/quiet-test.sh $(BUILD) $(JOBS)

# The web page in build-web/ (emscripten; its node needs Debian's modules).
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
export NODE_PATH ?= /usr/share/nodejs

web: deps
	@out=$$(emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }
	@bash scripts/quiet-build.sh $(WEB_BUILD) $(JOBS)

# The page's figures beside the window and the native player, into doc/web-performance.md.
web-figures: build web
	@cmake --build $(WEB_BUILD) -j $(JOBS) --target chromapad-script
	@node scripts/web-figures.js doc/web-performance.md

serve-web: web
	@echo "Chromapad in a web page: http://127.0.0.1:$(WEB_PORT)/chromapad.html (Ctrl-C ends the server)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD) >/dev/null

# The whole test suite again, built with AddressSanitizer and UBSan.
test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHROMAPAD_SANITIZE=ON -DCHROMAPAD_BENCH=OFF >/dev/null
	@bash scripts/quiet-build.sh build-asan $(JOBS)
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 bash scripts/quiet-test.sh build-asan $(JOBS)

fuzz: deps
	@bash scripts/fuzz.sh

# Programs, data, desktop entry, icons, man pages and documentation under
# $(PREFIX) (DESTDIR is honoured).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package with debhelper: $(DEB_DIR)/chromapad_VERSION_ARCH.deb and
# its -dbgsym package. The tests are `make test`'s, so the package build skips them.
package: deps
	@bash scripts/build-package.sh $(DEB_DIR) $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do $$b; done

# doc/performance.md's tables made again from one run of every benchmark (several minutes;
# QUICK=1 runs fewer rounds). Never part of `make test` or CI: the figures need the machine.
performance-doc: build
	@bash scripts/performance-doc.sh $(if $(QUICK),--quick) $(BUILD)

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(DEB_DIR)
