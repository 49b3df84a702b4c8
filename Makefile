# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps build run test test-asan bench fuzz clean install package web serve-web

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/chromapad

# The tests include the web page's, in a real browser: the page is built first.
test: build web
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The web page in build-web/ (emscripten; its node needs Debian's modules).
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
export NODE_PATH ?= /usr/share/nodejs

web: deps
	@emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	@echo "Chromapad in a web page: http://127.0.0.1:$(WEB_PORT)/chromapad.html (Ctrl-C ends the server)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD) >/dev/null

# The whole test suite again, built with AddressSanitizer and UBSan.
test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHROMAPAD_SANITIZE=ON -DCHROMAPAD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@bash scripts/fuzz.sh

# Programs, data, desktop entry, icons and man pages under $(PREFIX) (DESTDIR is honoured).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package, $(BUILD)/chromapad_VERSION_ARCH.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
