# The two commands of a fresh Debian machine: `make run` plays the game, `make test` runs every test.
.PHONY: run test bench release web web-bench package screenshots

run:
	@bash scripts/run.sh $(ARGS)

test:
	@bash scripts/test.sh

release:
	@bash scripts/setup.sh && cmake --preset release >/dev/null && cmake --build --preset release -j "$$(nproc)"

bench: release
	@for b in build/release/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The game for the browser in build/web (see the README's "On the web").
web:
	@bash scripts/web-build.sh

# The web build's figures: bytes and time to the first picture, wasm size, cost per pan frame.
web-bench:
	@bash scripts/web-bench.sh

# The desktop package: build/release/package/kestrelle_VERSION_ARCH.deb
package:
	@bash scripts/package.sh release

# The README's screenshots (docs/screenshots/), played headless from the developer build.
screenshots:
	@bash scripts/setup.sh >/dev/null && cmake --preset dev >/dev/null && cmake --build --preset dev -j "$$(nproc)" --target kestrelle game_resources
	@node scripts/screenshots.mjs
