#!/usr/bin/env bash
# The check of a client whose files are all current, as the number of files
# grows, beside what the platform itself charges per file. For each count it
# generates that many files of one size (random bytes, fixed seed, at most
# 1,000 a folder), serves their list from an nginx of its own on 127.0.0.1
# and runs, ORVANE_BENCH_ROUNDS times in turn: the program's own download
# (bench/download_bench.cpp, four workers, every file digested and found
# current), the floor (bench/read_floor.cpp: four threads open, read and
# close every file under the same Wine and do nothing else) and md5sum -c,
# one native process. The table gives per count the median round and the
# spread of wall times, the driver's work phase and the floor's read phase,
# the time per file, peak memory and the Wine server's CPU time, and the
# ratio work phase / floor against the target 1.1, of the medians and of
# each round to the floor's round beside it (met, missed, or unsettled
# where the rounds' spread crosses it). Not a pass/fail. Writes
# the table and a chart (PNG, gnuplot: time per file against the count)
# into the results folder it names at the end.
#
#   bench/many_files_bench.sh [build folder, default: the one bench-build.sh picks]
#
# Environment: ORVANE_BENCH_FILES (default "2000 20000 200000"), the
# counts; ORVANE_BENCH_FILE_SIZE (default 1024), bytes per file;
# ORVANE_BENCH_ROUNDS (default 3); ORVANE_BENCH_OUT (default
# <build>/bench-results); ORVANE_BENCH_PORT (default 18291). The files live
# under /tmp and are deleted at the end. The driver points the launcher's
# registration in the build's Wine prefix at the bench's game folder for
# the run: do not run the workers tests at the same time.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/bench/bench-lib.sh" many_files_bench "${1:-}"
file_size=${ORVANE_BENCH_FILE_SIZE:-1024}
read -r -a counts <<<"${ORVANE_BENCH_FILES:-2000 20000 200000}"
for number in "$rounds" "$file_size" "${counts[@]}"; do
  if ! [[ $number =~ ^[1-9][0-9]*$ ]]; then
    echo "$bench_name: '$number' is no count (ORVANE_BENCH_FILES, ORVANE_BENCH_FILE_SIZE, ORVANE_BENCH_ROUNDS)" >&2
    exit 1
  fi
done

bench_build download_bench read_floor
driver="$build/bench/download_bench.exe"
floor="$build/bench/read_floor.exe"
bench_require md5sum nginx python3 gnuplot /usr/bin/time
bench_port_free "$port"

bench_work_folder /tmp/orvane-many-files-bench.XXXXXX
mkdir -p "$work/server" "$work/rounds" "$out_dir"
start_file_server "$port" "$work/server"
game_windows=$(windows_path "$work/game")
base="http://127.0.0.1:$port"

# COUNT files of file_size bytes into the game folder, written and digested
# in one pass, with the list the driver fetches, the sums for md5sum and
# the paths for the floor. The same seed makes a smaller count's files the
# first of a larger one's.
generate_client() { # count
  rm -rf "$work/game"
  python3 - "$work" "$1" "$file_size" <<'PY'
import hashlib, json, os, random, sys, time
work, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
started = time.monotonic()
rng = random.Random(20240611)
client = os.path.join(work, "game", "client")
names, entries, sums = [], [], []
for i in range(count):
    folder = "%04d" % (i // 1000)
    if i % 1000 == 0:
        os.makedirs(os.path.join(client, folder))
    name = "%s/%07d.bin" % (folder, i)
    data = rng.randbytes(size)
    with open(os.path.join(client, name), "wb") as out:
        out.write(data)
    md5 = hashlib.md5(data).hexdigest()
    names.append(name + "\n")
    entries.append({"file": name, "md5": md5})
    sums.append("%s  %s\n" % (md5, name))
with open(os.path.join(work, "server", "filelist.json"), "w") as out:
    json.dump(entries, out)
with open(os.path.join(work, "md5.txt"), "w") as out:
    out.writelines(sums)
with open(os.path.join(work, "paths.txt"), "w") as out:
    out.writelines(names)
print("%d files of %d bytes generated in %.1f s" % (count, size, time.monotonic() - started), file=sys.stderr)
PY
  sync
}

# Every file stays current: a round changes nothing, so each one checks
# the same generated client.
prepare() { :; }

# The floor under the same Wine, its "files bytes read-phase" kept for
# the round; a short count or size is a failed run.
run_floor() {
  measure_wine "$floor" "$game_windows\\client" "$(windows_path "$work/paths.txt")"
  tr -d '\r' <"$work/last.stdout" >"$work/round.inside"
  local files bytes
  read -r files bytes _ <"$work/round.inside"
  if [ "$files" != "$count" ] || [ "$bytes" != $((count * file_size)) ]; then
    echo "$bench_name: the floor read $files files, $bytes bytes of $count, $((count * file_size))" >&2
    exit 1
  fi
}

keep_wine_server
wine_start=$(wine_start_figures)

table="$out_dir/many_files_bench.txt"
chart_data="$out_dir/many_files_bench.dat"
: >"$table"
echo "# files driver-work-phase-ms floor-read-phase-ms md5sum-ms (per file, medians)" >"$chart_data"
say "$bench_build_name in $build; scenario (b), every file current: check only"
say "files of $file_size bytes, median of $rounds round(s) per tool, spread min-max;"
say "phase: the driver's work phase, the floor's read phase, md5sum's wall time; ms/file of the phase"
say "$(echo "$wine_start" | awk '{ printf "Wine start (no work): %.2f s, peak %.1f MiB", $1, $3 / 1024 }')"
# ms/file of the median phase of KEY.
per_file_ms() { awk -v p="$(median_field "$1" 1)" -v n="$count" 'BEGIN { printf "%.4f", p / n * 1000 }'; }
# row NAME KEY PHASE_KEY [wine]: the median round's wall time, its spread,
# the median phase and its spread, ms per file, peak memory and, for a
# Windows tool, the Wine server's CPU time.
row() {
  local line
  line=$(median_round "$2")
  say "$(awk -v n="$1" -v l="$line" -v s="$(spread_of "$2" 1)" -v p="$(median_field "$3" 1)" \
    -v ps="$(spread_of "$3" 1)" -v ms="$(per_file_ms "$3")" -v w="${4:-}" 'BEGIN {
    split(l, f, " "); split(s, r, " "); split(ps, q, " ");
    printf "%-30s %8.2f %13s %8.3f %13s %9.4f %8.1f %9s", n, f[1], sprintf("%.2f-%.2f", r[1], r[2]), p,
      sprintf("%.3f-%.3f", q[1], q[2]), ms, f[3] / 1024, w == "wine" ? f[4] : "-" }')"
}

for count in "${counts[@]}"; do
  echo "generating $count files under $work ..." >&2
  generate_client "$count"
  say ""
  say "$count files of $file_size bytes in $(((count + 999) / 1000)) folder(s)"
  say "$(printf '%-30s %8s %13s %8s %13s %9s %8s %9s' tool "wall s" "wall spread" "phase s" "phase spread" ms/file \
    "peak MiB" "server s")"
  rounds_in_turn "$work/game/client" "$count.driver run_driver" "$count.floor run_floor" "$count.md5sum run_md5sum"
  # The driver's line: wall cpu peak server files failures reports run last workers.
  work_phase_of "$count.driver" "$count.work"
  row "driver (4 workers, md5)" "$count.driver" "$count.work" wine
  # The floor's line: wall cpu peak server files bytes read-phase.
  awk '{ print $7 }' "$work/rounds/$count.floor" >"$work/rounds/$count.floorread"
  row "floor (4 threads, read only)" "$count.floor" "$count.floorread" wine
  row "md5sum -c (native, 1 process)" "$count.md5sum" "$count.md5sum"
  verdict "driver work phase / floor" "$count.work" "$count.floorread" 1.1
  paired_verdict "the same, round by round" "$count.work" "$count.floorread" 1.1
  verdict "driver work phase / md5sum" "$count.work" "$count.md5sum" ""
  echo "$count $(per_file_ms "$count.work") $(per_file_ms "$count.floorread") $(per_file_ms "$count.md5sum")" \
    >>"$chart_data"
done

# Half the smallest count to twice the largest, so a single count still
# has an axis.
read -r x_low x_high < <(printf '%s\n' "${counts[@]}" | sort -n |
  awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo / 2, hi * 2 }')
gnuplot <<GNUPLOT
set terminal png size 1000,520
set output "$out_dir/many_files_bench.png"
set title "Check of a current client, files of $file_size bytes: median time per file of $rounds round(s), lower is better ($bench_build_name)"
set logscale x
set xrange [$x_low:$x_high]
set xlabel "files"
set ylabel "time per file (ms)"
set yrange [0:*]
set key top right
set grid
plot "$chart_data" using 1:2 with linespoints lw 2 title "Orvane box, work phase (4 workers, md5)", \
     "" using 1:3 with linespoints lw 2 title "floor: open, read, close under Wine (4 threads)", \
     "" using 1:4 with linespoints lw 2 title "md5sum -c (native, 1 process)"
GNUPLOT

echo
echo "table: $table"
echo "chart: $out_dir/many_files_bench.png"
