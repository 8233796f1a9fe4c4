# Sourced by the benchmarks that time Windows tools beside native ones
# (download_bench.sh, many_files_bench.sh) with the script's name and its
# build-folder argument: picks the build (bench-build.sh), reads the
# settings they share, and gives them building, the work folder, the file
# server, timing a round, the medians and spreads of the rounds, and the
# ratios to a target. The script calls bench_work_folder before anything
# that writes, names its table in table for say and verdict, and defines
# prepare DIR, which puts a tool's copy of the files into the state of a
# round. run_driver wants driver, game_windows and base as well; run_driver
# and run_md5sum check the game folder $work/game/client.
#
#   . bench/bench-lib.sh NAME "${1:-}"
bench_name=$1
. "$(dirname "${BASH_SOURCE[0]}")/bench-build.sh" "$2"
port=${ORVANE_BENCH_PORT:-18291}
rounds=${ORVANE_BENCH_ROUNDS:-3}
out_dir=${ORVANE_BENCH_OUT:-$build/bench-results}

bench_build() { # targets...
  local build_log
  if ! build_log=$(cmake --build "$build" --target "$@" 2>&1); then
    echo "$build_log" >&2
    exit 1
  fi
}

bench_require() { # commands...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$bench_name: $tool is missing" >&2; exit 1; }
  done
}

bench_port_free() { # port
  if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then
    echo "$bench_name: port $1 is taken (set ORVANE_BENCH_PORT)" >&2
    exit 1
  fi
}

# The work folder under /tmp, removed at the end with the file server and
# the Wine server stopped.
bench_work_folder() { # mktemp template
  work=$(mktemp -d "$1")
  nginx_pid=""
  trap bench_cleanup EXIT
}
bench_cleanup() {
  if [ -n "$nginx_pid" ] && kill -0 "$nginx_pid" 2>/dev/null; then
    kill -QUIT "$nginx_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$nginx_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}

# An nginx of its own on 127.0.0.1, serving ROOT.
start_file_server() { # port, root
  local user_directive=""
  [ "$(id -u)" = 0 ] && user_directive="user root;"
  mkdir -p "$work/nginx"
  cat >"$work/nginx/nginx.conf" <<EOF
$user_directive
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  default_type application/octet-stream;
  types { application/json json; }
  server {
    listen 127.0.0.1:$1;
    root $2;
  }
}
EOF
  nginx -p "$work/nginx/" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log"
  nginx_pid=$(cat "$work/nginx/nginx.pid")
}

windows_path() { local p="Z:${1//\//\\}"; echo "$p"; }

# One Wine server for the whole run: one that ended while a copy was being
# prepared (more than its few seconds of persistence) would make the next
# Windows tool pay a cold start of about a second, Wine's own background
# processes included, which no native tool pays.
keep_wine_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1
}

# CPU seconds (user + system) of every wineserver: the driver's window
# messages are partly paid for there.
wineserver_cpu() {
  local total=0 pid ticks
  for pid in $(pgrep wineserver || true); do
    ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
    total=$((total + ticks))
  done
  awk -v t="$total" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}

# Runs a command under /usr/bin/time and prints "wall cpu peak_kib".
measure() {
  local out="$work/time.out" rc=0
  /usr/bin/time -o "$out" -f "%e %U %S %M" "$@" >"$work/last.stdout" 2>"$work/last.stderr" || rc=$?
  if [ "$rc" != 0 ]; then
    echo "$bench_name: '$*' failed ($rc):" >&2
    tail -n 5 "$work/last.stderr" >&2
    cat "$work/last.stdout" >&2
    exit 1
  fi
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$out"
}

# A Windows program under Wine, measured, with the Wine server's CPU time
# of the run kept in $work/round.server.
measure_wine() {
  local before after
  before=$(wineserver_cpu)
  measure "$build/wine-run" "$@" >"$work/wine.measure"
  after=$(wineserver_cpu)
  # A wineserver that ended and restarted during the run leaves no figure.
  awk -v a="$after" -v b="$before" 'BEGIN { if (a >= b) printf "%.2f\n", a - b; else print "n/a" }' \
    >"$work/round.server"
  cat "$work/wine.measure"
}

# Wine's own start and end, paid by every driver run: "wall cpu peak_kib"
# of the driver started with nothing to do, after one warm-up.
wine_start_figures() {
  measure "$build/wine-run" "$driver" >/dev/null
  measure "$build/wine-run" "$driver"
}

# One round of a tool on a freshly prepared copy in DIR, its "wall cpu
# peak [server cpu] [figures the tool printed]" added as a line of
# $work/rounds/KEY.
one_round() { # key, dir, command...
  local key="$1" dir="$2" line
  shift 2
  prepare "$dir"
  rm -f "$work/round.server" "$work/round.inside"
  line=$("$@") || exit 1
  [ -f "$work/round.server" ] && line="$line $(cat "$work/round.server")"
  [ -f "$work/round.inside" ] && line="$line $(cat "$work/round.inside")"
  echo "$line" >>"$work/rounds/$key"
}

# Runs a tool for every round, each on a freshly prepared copy in DIR.
rounds_of() { # key, dir, command...
  : >"$work/rounds/$1"
  for _ in $(seq "$rounds"); do one_round "$@"; done
}

# Runs the tools in turn, one round each, for every round, so a drift in
# the machine's state during the run (the caches warming, the writeback of
# files just made) falls on all of them alike, not on the one that ran
# first. Each "KEY FUNCTION" pair keeps its rounds as rounds_of does.
rounds_in_turn() { # dir, "key function"...
  local dir="$1" pair
  shift
  for pair in "$@"; do : >"$work/rounds/${pair%% *}"; done
  for _ in $(seq "$rounds"); do
    for pair in "$@"; do one_round "${pair%% *}" "$dir" "${pair#* }"; done
  done
}

# The whole line of the round with the median wall time (the lower middle
# of an even count).
median_round() {
  sort -n -k1,1 "$work/rounds/$1" | awk '{ l[NR] = $0 } END { print l[int((NR + 1) / 2)] }'
}
# Field N of the round with the median wall time (the lower middle of an
# even count).
median_field() {
  sort -n -k1,1 "$work/rounds/$1" | awk -v n="$2" '{ v[NR] = $n } END { print v[int((NR + 1) / 2)] }'
}
# "min max" of field N over the rounds.
spread_of() {
  awk -v n="$2" 'NR == 1 || $n < lo { lo = $n } NR == 1 || $n > hi { hi = $n } END { print lo, hi }' \
    "$work/rounds/$1"
}

# The program's own download against the bench's game folder, with the
# driver's figures kept for rounds_of.
run_driver() {
  measure_wine "$driver" "$game_windows" "$base/" "${list_name:-filelist.json}" "$base/client/"
  # files failures reports run last workers: the work phase is last - workers.
  tr -d '\r' <"$work/last.stdout" >"$work/round.inside"
}
# md5sum, one native process, over the bench's game folder against the
# sums in $work/md5.txt.
run_md5sum() {
  (cd "$work/game/client" && measure md5sum --quiet -c "$work/md5.txt")
}
# The driver's work phase (queue filled to the last file done) of each
# round of KEY, as the rounds of WORK_KEY.
work_phase_of() { # key, work key
  awk '{ printf "%.3f\n", $9 - $10 }' "$work/rounds/$1" >"$work/rounds/$2"
}

say() { printf '%s\n' "$*" | tee -a "$table"; }

# verdict_line NAME TARGET RATIO LOW HIGH: the ratio with its range, and
# met, missed or unsettled where that range crosses the target (no
# target: reported).
verdict_line() {
  say "$(awk -v n="$1" -v t="$2" -v r="$3" -v lo="$4" -v hi="$5" 'BEGIN {
    v = t == "" ? "reported" : (hi <= t ? "met" : (lo > t ? "missed" : "unsettled"));
    printf "  %-34s %5.2f  (rounds %.2f-%.2f)  target %s: %s", n, r, lo, hi, t == "" ? "none" : "<= " t, v }')"
}

# verdict NAME KEY_A KEY_B TARGET [field]: the ratio of the medians and the
# range the rounds allow (min/max to max/min).
verdict() {
  local name=$1 a=$2 b=$3 target=$4 field=${5:-1} ra rb
  [ -s "$work/rounds/$a" ] && [ -s "$work/rounds/$b" ] || return 0
  read -r -a ra <<<"$(spread_of "$a" "$field")"
  read -r -a rb <<<"$(spread_of "$b" 1)"
  verdict_line "$name" "$target" "$(awk -v a="$(median_field "$a" "$field")" -v b="$(median_field "$b" 1)" \
    'BEGIN { print a / b }')" "$(awk -v a="${ra[0]}" -v b="${rb[1]}" 'BEGIN { print a / b }')" \
    "$(awk -v a="${ra[1]}" -v b="${rb[0]}" 'BEGIN { print a / b }')"
}

# paired_verdict NAME KEY_A KEY_B TARGET: for tools run in turn
# (rounds_in_turn), the ratio of each round of A to the round of B beside
# it, which the drift of the machine over a run does not widen: their
# median (the lower middle of an even count) and range. FIELD (default 1,
# the wall time) picks the figure of both.
paired_verdict() {
  local name=$1 a=$2 b=$3 target=$4 field=${5:-1} ratios
  [ -s "$work/rounds/$a" ] && [ -s "$work/rounds/$b" ] || return 0
  ratios=$(paste -d' ' <(awk -v n="$field" '{ print $n }' "$work/rounds/$a") \
    <(awk -v n="$field" '{ print $n }' "$work/rounds/$b") |
    awk '{ print $1 / $2 }' | sort -g)
  verdict_line "$name" "$target" "$(awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }' <<<"$ratios")" \
    "$(head -n 1 <<<"$ratios")" "$(tail -n 1 <<<"$ratios")"
}
