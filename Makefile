# Every target first makes sure the machine has what the build needs.
.PHONY: deps demo test bench fuzz fuzz-long clean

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

# The release bar: an hour of every harness, one line of figures each.
fuzz-long: deps
	@mkdir -p build; FUZZ_SECONDS=3600 scripts/fuzz.sh >build/fuzz-long-summary.txt; status=$$?; \
	  cat build/fuzz-long-summary.txt; exit $$status

clean:
	rm -rf build
