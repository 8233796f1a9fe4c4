#!/usr/bin/env bash
# The readers of outside bytes, fuzzed natively under AddressSanitizer and
# UndefinedBehaviorSanitizer (tests/fuzz/README.md). Builds the targets with
# Debian's clang into build-fuzz/ and runs each from its kept corpus for a
# time, several at once; fails on any finding and names its input.
#
#   bash scripts/fuzz.sh                  # every target, the short budget of the test run
#   bash scripts/fuzz.sh --seconds 1800   # every target for 30 minutes each
#   bash scripts/fuzz.sh --seconds 600 json_fuzz zip_archive_fuzz
#   bash scripts/fuzz.sh --merge          # minimise the kept corpora with what runs found
#
# ORVANE_FUZZ_JOBS sets how many targets run (and files compile) at once;
# the default is one per processor. ORVANE_FUZZ_UNIT_TIMEOUT (seconds, 10 by
# default) is how long one input may run before it counts as a finding; it
# is wall-clock time, so a long run at low priority on a busy machine needs
# more. What a run finds is written to
# build-fuzz/findings/<target>/, new inputs to build-fuzz/corpus/<target>/.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_FUZZ_BUILD_DIR:-$repo/build-fuzz}
kept=$repo/tests/fuzz/corpus
jobs=${ORVANE_FUZZ_JOBS:-$(nproc)}
unit_timeout=${ORVANE_FUZZ_UNIT_TIMEOUT:-10}
# The whole short run (every target, $jobs at a time) within about this.
short_budget=140

seconds="" merge=0 targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --merge) merge=1; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} = 0 ]; then
  mapfile -t targets < <(cd "$repo/tests/fuzz/targets" && ls -- *_fuzz.cpp | sed 's/\.cpp$//')
fi
if [ -z "$seconds" ]; then
  seconds=$(( short_budget * jobs / ${#targets[@]} ))
  [ "$seconds" -ge 10 ] || seconds=10
fi

for tool in clang++ cmake ninja; do
  command -v $tool >/dev/null || { echo "fuzz.sh: $tool is not installed (scripts/setup-machine.sh)" >&2; exit 1; }
done
mkdir -p "$build"

# zlib's upstream source from Debian's deb-src (scripts/setup-machine.sh adds
# it), built with the sanitizers into the zip target. The mirror may lack the
# newest Debian revision, so each known version is tried in turn; without
# any, the target links Debian's own libz and says so.
zlib_src=$build/zlib-src
if [ ! -f "$zlib_src/inflate.c" ]; then
  rm -rf "$build/zlib-fetch" && mkdir -p "$build/zlib-fetch"
  for version in $(apt-cache showsrc zlib 2>/dev/null | awk '/^Version:/ {print $2}' | sort -rV); do
    (cd "$build/zlib-fetch" && apt-get source --download-only -qq "zlib=$version" >>fetch.log 2>&1) || true
    tarball=$(find "$build/zlib-fetch" -maxdepth 1 -name "zlib_*.orig.tar.*" | head -n 1)
    if [ -n "$tarball" ]; then
      mkdir -p "$zlib_src" && tar -xf "$tarball" -C "$zlib_src" --strip-components=1
      break
    fi
  done
fi
zlib_note="zlib built with the sanitizers"
if [ ! -f "$zlib_src/inflate.c" ]; then
  zlib_src=""
  zlib_note="zlib's source could not be fetched (see $build/zlib-fetch/fetch.log): Debian's uninstrumented libz"
fi

cmake -S "$repo/tests/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVANE_FUZZ_ZLIB_SOURCE="$zlib_src" >"$build/configure.log" 2>&1 ||
  { tail -30 "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs" -- "${targets[@]}"

if [ $merge = 1 ]; then
  for target in "${targets[@]}"; do
    fresh=$build/merge/$target
    rm -rf "$fresh" && mkdir -p "$fresh" "$build/corpus/$target"
    "$build/$target" -merge=1 "$fresh" "$kept/$target" "$build/corpus/$target" >"$build/merge-$target.log" 2>&1 ||
      { tail -30 "$build/merge-$target.log" >&2; exit 1; }
    rm -rf "${kept:?}/$target" && mv "$fresh" "$kept/$target"
    echo "fuzz.sh: $target: kept corpus $(ls "$kept/$target" | wc -l) inputs, $(du -sk "$kept/$target" | cut -f1) KiB"
  done
  exit 0
fi

# One target's run: new inputs go to the build's corpus, the kept one is
# only read; an input running longer than the unit time-out or a memory
# peak of 2 GiB is a finding.
run_target() {
  local target=$1
  mkdir -p "$build/corpus/$target" "$build/findings/$target" "$kept/$target"
  "$build/$target" -max_total_time="$seconds" -timeout="$unit_timeout" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "$kept/$target" \
    >"$build/$target.log" 2>&1
}

echo "fuzz.sh: ${#targets[@]} targets, $seconds s each, $jobs at a time; $zlib_note"
declare -A pid_of
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
  pid_of[$target]=$!
done

failed=0
printf '%-24s %12s %10s %8s  %s\n' target executions per-second edges result
for target in "${targets[@]}"; do
  status=0
  wait "${pid_of[$target]}" || status=$?
  log=$build/$target.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  result=ok
  if [ $status != 0 ]; then
    result="FAILED (exit $status)"
    failed=1
  fi
  printf '%-24s %12s %10s %8s  %s\n' "$target" "${execs:-?}" "${rate:-?}" "${edges:-?}" "$result"
  if [ $status != 0 ]; then
    grep -E 'ERROR|invariant broken|SUMMARY|Test unit written|^    #[0-9]' "$log" | head -40 | sed 's/^/    /' >&2
  fi
done
[ $failed = 0 ] && echo "fuzz.sh: no finding" || echo "fuzz.sh: FINDINGS (logs: $build/<target>.log)" >&2
exit $failed
