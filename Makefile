# Every target first makes sure the machine has what the build needs.
.PHONY: deps demo test bench fuzz clean

JOBS ?= $(shell nproc)

deps:
	@scripts/deps.sh
	@scripts/mingw-deps.sh x86_64

demo: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@scripts/demo.sh build/release

test: deps
	@scripts/test.sh

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@build/release/bin/tavro_bench
	@scripts/timedemo.sh build/release

fuzz: deps
	@scripts/fuzz.sh

clean:
	rm -rf build
