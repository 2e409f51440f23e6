#!/usr/bin/env bash
# Installs what is missing, builds and runs every test under es_ES.UTF-8,
# the school's own system language (a decimal comma), so that a test that
# holds only under C fails here.
#
# --sanitize: builds everything with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/, runs every test there,
# then `zedavozi-bench --generate` on each real school of tests/data/schools/.
# Any report of either sanitizer fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs ctest in the build folder $1 with the options after it, then names
# each test that skipped with the reason it gave.
run_ctest() {
  local folder=$1 status=0
  shift
  ctest --test-dir "$folder" "$@" || status=$?
  local log=$folder/Testing/Temporary/LastTest.log
  if [ -f "$log" ] && grep -q '  SKIPPED \]' "$log"; then
    echo "Skipped tests, with their reasons:"
    awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
         /: Skipped$/ { getline reason; print "  " test ": " reason }' "$log"
  fi
  return "$status"
}

if [ "${1:-}" != --sanitize ]; then
  tools/install-deps.sh
  tools/build.sh
  export QT_QPA_PLATFORM=offscreen LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8
  run_ctest build --output-on-failure --parallel "$(nproc)" --timeout 900
  exit
fi

tools/install-deps.sh --clang
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f build-sanitize/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build build-sanitize --parallel "${JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_ctest build-sanitize --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 1800
for school in tests/data/schools/*.DAT; do
  echo "== zedavozi-bench --generate $school"
  build-sanitize/bench/zedavozi-bench --generate "$school" --seed 1
done
echo "sanitizer run: clean"
