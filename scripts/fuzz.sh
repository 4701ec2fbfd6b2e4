#!/usr/bin/env bash
# Runs the loaders' fuzz targets (fuzz/FuzzTargets.cpp) built by the fuzz preset (clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer).
#
#   bash scripts/fuzz.sh [options] [TARGET...]      (default: every target)
#
#   --seconds S     stop each target after S seconds (default 3600)
#   --runs N        or after N executions, whichever comes first (default 10000000)
#   --jobs J        targets run at the same time (default 4), each under nice -n 19
#   --build-dir D   the fuzz build (default build/fuzz)
#   --no-build      do not build first
#   --scratch       keep nothing: new inputs and findings go to temporary folders (CTest's short runs)
#
# Each target starts from its seeds (fuzz/corpus/<target>) and the inputs that once failed
# (fuzz/regressions/<target>); what it finds new is kept in <build-dir>/fuzz-corpus/<target>,
# failing inputs in <build-dir>/fuzz-findings/<target>. One line per target tells executions,
# seconds and findings; the exit status is 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=3600
runs=10000000
jobs=4
build_dir=build/fuzz
build=1
scratch=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --scratch) scratch=1; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

if [ "$build" -eq 1 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)"
fi
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build_dir"/fuzz/fuzz_*; do targets+=("$(basename "$program" | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# run_one TARGET RESULT_FILE: runs the target and writes "target executions seconds findings".
run_one() {
  local target=$1 result=$2
  local program="$build_dir/fuzz/fuzz_$target"
  local corpus findings
  if [ "$scratch" -eq 1 ]; then
    corpus=$(mktemp -d); findings=$(mktemp -d)
  else
    corpus="$build_dir/fuzz-corpus/$target"; findings="$build_dir/fuzz-findings/$target"
    mkdir -p "$corpus" "$findings"
  fi
  local inputs=("$root/fuzz/corpus/$target")
  [ -d "$root/fuzz/regressions/$target" ] && inputs+=("$root/fuzz/regressions/$target")
  local log="$findings/run.log"
  local start end status=0
  start=$(date +%s)
  nice -n 19 "$program" -max_total_time="$seconds" -runs="$runs" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$findings/" "$corpus" "${inputs[@]}" >"$log" 2>&1 || status=$?
  end=$(date +%s)
  local executions found
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' \
    -o -maxdepth 1 -name 'oom-*' | wc -l)
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi  # stopped by a report without an input file
  if [ "$found" -ne 0 ]; then
    echo "fuzz.sh: $target found something; its log:" >&2
    tail -n 40 "$log" >&2
  fi
  echo "$target ${executions:-0} $((end - start)) $found" >"$result"
  if [ "$scratch" -eq 1 ]; then rm -rf "$corpus" "$findings"; fi
}

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
running=0
for target in "${targets[@]}"; do
  if [ ! -x "$build_dir/fuzz/fuzz_$target" ]; then echo "fuzz.sh: no program for target $target in $build_dir" >&2; exit 2; fi
  run_one "$target" "$results/$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

total_found=0
printf '%-22s %12s %8s %8s\n' target executions seconds findings
for target in "${targets[@]}"; do
  read -r name executions elapsed found <"$results/$target"
  printf '%-22s %12s %8s %8s\n' "$name" "$executions" "$elapsed" "$found"
  total_found=$((total_found + found))
done
[ "$total_found" -eq 0 ]
