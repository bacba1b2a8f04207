# Builds and tests TelmMedTool on Debian 12: the Windows exe with MinGW-w64,
# the engine and its unit tests natively (plain and with ASan+UBSan), and
# the end-to-end tests of the exe under Wine on an Xvfb display.
BUILD ?= build
JOBS ?= $(shell nproc)
WIN := $(BUILD)/win64
NATIVE := $(BUILD)/native
SANITIZE := $(BUILD)/asan
EXE := $(WIN)/TelmMedTool.exe

# Debian packages the build and the tests need, every one of them: a clean
# Debian 12 has none of them (make clean-room proves it). strace watches the
# saves' syncs, git lists the sources for the reproducibility test, chattr
# (e2fsprogs) makes a record file refuse writing.
PACKAGES := cmake make g++ googletest libgtest-dev python3 python3-pytest python3-markdown \
	g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 \
	g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 wine32:i386 \
	xvfb xdotool xclip x11-utils imagemagick fonts-wqy-microhei fonts-dejavu-core nsis \
	clang libclang-rt-14-dev clang-tidy cppcheck valgrind \
	libreoffice-calc-nogui wixl msitools osslsigncode openssl libfast-float-dev \
	strace git e2fsprogs

# Every run in one locale, whatever the host's: Wine takes its own texts
# (a message box's Yes and No, which the user guide's screenshots show in
# English) from it, and Python reads and prints UTF-8 in it. C.UTF-8 is the
# one UTF-8 locale a minimal Debian 12 has without the locales package.
export LANG := C.UTF-8
export LC_ALL := C.UTF-8

.PHONY: all deps build build-win build-win32 build-native build-asan test test-wine test-win32 \
	test-hardening run clean \
	bench bench-check clean-room \
	fuzz fuzz-smoke build-fuzz memcheck lint mutate

all: build

# Installs only what is missing, so repeated runs stay offline and fast.
# wine32:i386 is how Debian's Wine runs 32-bit programs: it needs the i386
# architecture, added once.
deps:
	@missing=""; for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	case "$$missing" in *:i386*) \
		dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386;; \
	esac; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		apt-get update && DEBIAN_FRONTEND=noninteractive \
			apt-get install -y --no-install-recommends $$missing; \
	fi

build: build-win build-native

build-win: deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN) -j $(JOBS)

# The 32-bit build of the same sources (i686, SSE2 floating point).
WIN32_BUILD := $(BUILD)/win32
build-win32: deps
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
		-DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN32_BUILD) -j $(JOBS)

build-native: deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	cmake --build $(NATIVE) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DTELM_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)

# The tests under Wine spend most of their time waiting on the window, so
# the sanitizer and fuzzing builds, their tests and the hardening run beside
# them; each part's output is shown whole once it ends.
test: build build-win32
	cd $(NATIVE) && ctest --output-on-failure
	$(MAKE) --no-print-directory -j2 --output-sync=target test-wine test-hardening
	$(MAKE) --no-print-directory test-win32

# Two tests at a time: an end-to-end file (mostly waiting on the window)
# beside a package test (mostly building); tests/CMakeLists.txt keeps two of
# one kind apart.
test-wine: build-win build-win32
	cd $(WIN) && ctest -j2 --output-on-failure
	@echo "End-to-end tests (pytest):"; for log in $(WIN)/e2e-logs/*.log; do \
		printf '%s: %s\n' "$$(basename $$log .log)" "$$(tail -n 1 $$log)"; done

# The 32-bit build: its static checks (imports, headers) always; its runs
# under Wine (unit tests, the native-versus-Windows check, the self-test
# report and five window results against the 64-bit build's) where this
# machine runs 32-bit programs, else one line says what was not run.
test-win32: build-win32 build-win build-native
	cd $(WIN32_BUILD) && ctest -L win32-static --output-on-failure
	@reason=$$(tests/wine/runs_32bit.sh); status=$$?; \
	if [ $$status -eq 0 ]; then \
		cd $(WIN32_BUILD) && ctest -L win32-run --output-on-failure; \
	elif [ $$status -eq 77 ]; then \
		echo "NOT RUN: the 32-bit build's self-test, unit tests and window under Wine; $$reason"; \
	else \
		echo "FAIL: $$reason"; exit 1; \
	fi

test-hardening: build-asan build-fuzz
	cd $(SANITIZE) && ctest --output-on-failure
	$(MAKE) --no-print-directory lint memcheck fuzz-smoke

# Hardening: fuzzing with libFuzzer, ASan and UBSan (native clang), valgrind's
# memcheck of the native unit tests, and static analysis of engine/ and app/.
FUZZ := $(BUILD)/fuzz
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 10
# The portable sources; the Windows-only ones need windows.h (cppcheck only).
LINT_SOURCES := $(wildcard engine/*.cpp engine/reports/*.cpp engine/records/*.cpp) app/command_line.cpp app/self_test.cpp

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S tests/fuzz -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ) -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each, e.g. make fuzz FUZZ_SECONDS=3600.
fuzz: build-fuzz
	tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

fuzz-smoke: build-fuzz
	tests/fuzz/run.sh $(FUZZ) $(FUZZ_SMOKE_SECONDS)

memcheck: build-native
	valgrind --quiet --error-exitcode=1 --leak-check=full --suppressions=tests/memcheck.supp \
		--errors-for-leak-kinds=definite,indirect $(NATIVE)/tests/unit_tests --gtest_brief=1
	valgrind --quiet --error-exitcode=1 $(NATIVE)/tests/diff_driver tests/diff/corpus.txt \
		$(NATIVE)/memcheck-diff-output.txt

# Checks and the ones left out: .clang-tidy. cppcheck's unusedStructMember
# misses members read through aggregate initialisation and range loops.
lint: build-native
	clang-tidy -p $(NATIVE) --quiet $(LINT_SOURCES)
	cppcheck --std=c++20 --language=c++ --enable=warning,style,performance,portability \
		--suppress=unusedStructMember --error-exitcode=1 --inline-suppr --quiet -I . engine app

# Mutation testing of engine/, not part of `test`: one mutant at a time in a
# copy of the sources under $(BUILD)/mutate, each rebuilt into the native unit
# tests and run; prints the mutants that survive. MUTATE_ARGS e.g. --max 100
# or engine/expression.cpp.
MUTATE_ARGS ?=
mutate: deps
	python3 tests/mutate/mutate.py --build $(BUILD)/mutate --jobs $(JOBS) $(MUTATE_ARGS)

# Opens the window under Wine in its own prefix; without a display it runs
# the self-test and prints the report instead.
run: build-win
	@if [ -n "$$DISPLAY" ]; then \
		tests/wine/session.sh start $(BUILD)/run --no-display && \
		TELM_WINE_DIR=$(abspath $(BUILD)/run) cmake/wine-run.sh $(EXE); \
		status=$$?; tests/wine/session.sh stop $(BUILD)/run; exit $$status; \
	else \
		tests/wine/session.sh start $(BUILD)/run --no-display && \
		TELM_WINE_DIR=$(abspath $(BUILD)/run) cmake/wine-run.sh $(EXE) --selftest $(abspath $(BUILD)/run/selftest.txt); \
		status=$$?; tests/wine/session.sh stop $(BUILD)/run; \
		cat $(BUILD)/run/selftest.txt; echo "exit code $$status"; exit $$status; \
	fi

# The portable ZIP, the per-user installer, the per-machine MSI and the
# symbols archive of the 64-bit build, the ZIP, MSI and symbols of the 32-bit
# build (cmake/make-package-win32.cmake) and SHA256SUMS, copied to $(DIST);
# signed when TELM_SIGN_PFX names a certificate (see README), and its last
# line says when they are not. The user guide in them shows
# screenshots that an end-to-end test takes of this build, so ctest runs that
# test (in its Wine session) before packing; `make test` makes and tests the
# packages the same way.
DIST ?= dist
.PHONY: package
package: build-win build-win32
	cd $(WIN) && ctest -R '^package_build(_win32)?$$' --output-on-failure
	mkdir -p $(DIST)
	rm -f $(DIST)/TelmMedTool-* $(DIST)/SHA256SUMS
	cp $(WIN)/packages/TelmMedTool-* $(WIN)/packages/SHA256SUMS $(DIST)/
	cd $(DIST) && sha256sum -c SHA256SUMS
	@ls -l $(DIST)
	@cat $(WIN)/package-signing.txt

# Benchmarks, not part of `test`: the engine natively in Release against the
# peer libraries (installed for the benchmark only) and strtod, then the exe's
# size, imports and start-up under Wine beside a do-nothing exe.
BENCH := $(BUILD)/bench
BENCH_PACKAGES := libbenchmark-dev libmuparser-dev libmatheval-dev
BENCH_FLAGS := --benchmark_repetitions=5 --benchmark_min_time=0.05 \
	--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

bench: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"
	cmake -S bench -B $(BENCH)/native -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH)/native -j $(JOBS)
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN) -j $(JOBS) --target TelmMedTool
	cmake -S bench/startup -B $(BENCH)/startup \
		-DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH)/startup
	$(BENCH)/native/engine_bench $(BENCH_FLAGS) --benchmark_out=$(BENCH)/engine.json \
		--benchmark_out_format=json >$(BENCH)/engine.txt 2>&1 || { cat $(BENCH)/engine.txt; exit 1; }
	python3 bench/startup.py $(EXE) $(BENCH)/startup/DoNothing.exe $(BENCH)/wine $(BENCH)/startup.json
	@python3 bench/report.py $(BENCH)/engine.json $(BENCH)/startup.json | tee $(BENCH)/table.txt

# Measures afresh (every ratio from the one run) and checks the goals.
bench-check: bench
	python3 bench/report.py --check $(BENCH)/engine.json $(BENCH)/startup.json

# The README's two set-up commands on a clean Debian 12, not part of `test`:
# a minimal root made by debootstrap from this machine's package source, a
# clone of the current commit copied in, then `make run` without a display
# and `make test` inside it (tests/cleanroom/run.sh). CLEAN_ROOM names the
# root's folder (made anew); CLEAN_ROOM_STEPS "run" stops after make run.
CLEAN_ROOM ?= /var/tmp/telm-clean-room
CLEAN_ROOM_STEPS ?= run test
clean-room:
	@$(MAKE) --no-print-directory deps PACKAGES="debootstrap git"
	tests/cleanroom/run.sh $(CLEAN_ROOM) $(CLEAN_ROOM_STEPS)

clean:
	rm -rf $(BUILD)
