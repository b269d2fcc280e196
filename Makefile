# make run  - install what is missing, build, start the program
# make test - install what is missing, build, run every test
# make example - install the engine into a temporary prefix, build and run examples/ against it
# make package - build the Debian packages quarvo-gnre and quarvo-gnre-dev in $(BUILD)
# make package-check - make package, then check both packages (scripts/verificar-pacote)
# make format - format the C++ lines changed since the previous commit (format-check checks them)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test example package package-check bench format format-check format-all clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./Quarvo_GNRE

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

example: build
	@scripts/check-example $(BUILD)

package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null

package-check: package
	@scripts/verificar-pacote $(BUILD)

bench: build
	@scripts/benchmark $(BUILD)

format:
	@scripts/check-format --fix

format-check:
	@scripts/check-format

format-all:
	@find app engine launcher tests examples -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
