#!/usr/bin/env bash
# Copies one file with the transfer engine and with plain tools, in one run, and prints three
# tables of seconds (min, median, max of the rounds), MB/s of the median and the ratio to curl:
#  1. over a long link: a relay (bench/relay/latency_relay.cpp) adds a delay in each direction in
#     front of nginx and of an Ice file server: curl of the whole file, the engine over HTTP, the
#     engine over Ice on the plain and on the SSL endpoint;
#  1b. the same over a link that also has a set bandwidth (shared by all its connections), with a
#     smaller file (at most 50 MB);
#  2. on plain loopback: cp, md5sum + cp, curl, curl asking the engine's 102400-byte ranges one by
#     one, and the engine disk to disk, over HTTP and over Ice, "cold" (the source's MD5, the check
#     text of every block, still to be computed) and "cached" (already known to the source device).
# Rows are interleaved: each round runs every row once. Every copy but the ranges is checked by
# sha256. The page cache is warm for every tool. cp and curl rows are timed from their start; the
# engine's rows by the program itself, from making its devices (and Ice client) to the last block,
# so a Qt program's start-up and, for the cached disk row, the reading that fills the MD5 are left
# out.
#
# usage: scripts/bench-transfer.sh [size in MB, default 200] [rounds, default 3]
#                                  [delay in ms each way, default 10]
#                                  [bandwidth of table 1b in Mbit/s, default 100; 0 leaves it out]
# Needs a built tree (scripts/build.sh); BUILD_DIR picks another build folder. BASELINE_BUILD_DIR
# adds rows "engine before, ..." run with the bench_transfer of another build (of this program's
# sources, over an older engine), interleaved with the others.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
size_mb=${1:-200}
rounds=${2:-3}
delay_ms=${3:-10}
link_mbit=${4:-100}
link_mb=$((size_mb < 50 ? size_mb : 50))
bin="${BUILD_DIR:-$root/build}/bin"
bench="$bin/bench_transfer"
relay="$bin/latency_relay"
before=${BASELINE_BUILD_DIR:+$BASELINE_BUILD_DIR/bin/bench_transfer}
for program in "$bench" "$relay"; do
  [[ -x $program ]] || { echo "build first: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/src" "$work/dst" "$work/logs"
head -c "${size_mb}M" /dev/urandom > "$work/src/data.bin"
head -c "${link_mb}M" /dev/urandom > "$work/src/link.bin"
declare -A expected
for name in data.bin link.bin; do
  expected[$name]=$(sha256sum "$work/src/$name" | cut -d' ' -f1)
done
"$root/scripts/make-certs.sh" "$work/certs" >/dev/null 2>&1

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# nginx on loopback.
port=$(free_port)
cat > "$work/nginx.conf" <<CONF
daemon off;
master_process off;
error_log $work/logs/error.log;
pid $work/logs/nginx.pid;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $work/logs/body;
    proxy_temp_path $work/logs/proxy;
    fastcgi_temp_path $work/logs/fastcgi;
    uwsgi_temp_path $work/logs/uwsgi;
    scgi_temp_path $work/logs/scgi;
    sendfile on;
    keepalive_requests 100000;
    server { listen 127.0.0.1:$port; root $work/src; location / { } }
}
CONF
/usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$port/data.bin" -r 0-0 && break; sleep 0.05; done

# The Ice file server, serving until its input closes.
ice_tcp=$(free_port)
ice_ssl=$(free_port)
mkfifo "$work/ice.in"
exec 3<>"$work/ice.in"
(cd "$work" && exec "$bench" ice-server src "$ice_tcp" "$ice_ssl" < "$work/ice.in" > "$work/ice.out" 2>&1) &
pids+=($!)
for _ in $(seq 200); do grep -q ready "$work/ice.out" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$work/ice.out" || { cat "$work/ice.out" >&2; exit 1; }

# start_relay <name> <target port> [rate bytes/s]: a relay in front of the port; its own port
# goes to relay_<name>.
start_relay() {
  local out="$work/relay.$1"
  "$relay" 0 127.0.0.1 "$2" "$delay_ms" -1 "${3:-0}" > "$out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $out ]] && break; sleep 0.02; done
  printf -v "relay_$1" '%s' "$(awk '/^port/ {print $2}' "$out")"
}
start_relay http "$port"
start_relay tcp "$ice_tcp"
start_relay ssl "$ice_ssl"
# One relay carries all the rows of table 1b, so they share its bandwidth as on one link.
link_rate=$((link_mbit * 1000000 / 8))
if ((link_mbit > 0)); then
  start_relay link_http "$port" "$link_rate"
  start_relay link_tcp "$ice_tcp" "$link_rate"
  start_relay link_ssl "$ice_ssl" "$link_rate"
fi

url="http://127.0.0.1:$port/data.bin"
far_url="http://127.0.0.1:$relay_http/data.bin"

# The same 102400-byte ranges the engine asks for, fetched one by one by one curl process over
# one connection.
bytes=$((size_mb * 1024 * 1024))
for ((first = 0; first < bytes; first += 102400)); do
  last=$((first + 102399 < bytes - 1 ? first + 102399 : bytes - 1))
  printf 'url = "%s"\nrange = "%d-%d"\noutput = "%s"\n' "$url" "$first" "$last" "$work/dst/range.part"
done > "$work/ranges.curl"

cat "$work/src/data.bin" > /dev/null   # warm page cache for every tool

# Each row: a label and a command run in $work, copying data.bin unless file names another. A label
# ending in "(cold)" first touches the source, so the Ice server's device computes its MD5 again.
declare -A command
declare -A file
declare -A seconds
link_rows=("curl" "engine, HTTP" "engine, Ice" "engine, Ice over SSL")
if ((link_mbit > 0)); then
  command["link:curl"]="curl -sf -o dst/link.bin http://127.0.0.1:$relay_link_http/link.bin"
  command["link:engine, HTTP"]="$bench http http://127.0.0.1:$relay_link_http link.bin dst"
  command["link:engine, Ice"]="$bench ice-client 127.0.0.1 $relay_link_tcp $relay_link_ssl tcp link.bin dst"
  command["link:engine, Ice over SSL"]="$bench ice-client 127.0.0.1 $relay_link_tcp $relay_link_ssl ssl link.bin dst"
  command["link:engine before, HTTP"]="$before http http://127.0.0.1:$relay_link_http link.bin dst"
  command["link:engine before, Ice"]="$before ice-client 127.0.0.1 $relay_link_tcp $relay_link_ssl tcp link.bin dst"
  if [[ -n $before ]]; then link_rows+=("engine before, HTTP" "engine before, Ice"); fi
  for row in "${link_rows[@]}"; do file["link:$row"]=link.bin; done
fi
far_rows=("curl" "engine, HTTP" "engine, Ice" "engine, Ice over SSL")
command["far:curl"]="curl -sf -o dst/data.bin $far_url"
command["far:engine, HTTP"]="$bench http http://127.0.0.1:$relay_http data.bin dst"
command["far:engine, Ice"]="$bench ice-client 127.0.0.1 $relay_tcp $relay_ssl tcp data.bin dst"
command["far:engine, Ice over SSL"]="$bench ice-client 127.0.0.1 $relay_tcp $relay_ssl ssl data.bin dst"
command["far:engine before, HTTP"]="$before http http://127.0.0.1:$relay_http data.bin dst"
command["far:engine before, Ice"]="$before ice-client 127.0.0.1 $relay_tcp $relay_ssl tcp data.bin dst"
near_rows=("cp" "md5sum + cp" "curl" "curl, 102400-byte ranges" "engine, disk (cold)" "engine, disk (cached)"
           "engine, HTTP" "engine, Ice (cold)" "engine, Ice (cached)" "engine, Ice over SSL (cached)")
command["near:cp"]="cp --reflink=never src/data.bin dst/data.bin"
command["near:md5sum + cp"]="sh -c 'md5sum src/data.bin >/dev/null && cp --reflink=never src/data.bin dst/data.bin'"
command["near:curl"]="curl -sf -o dst/data.bin $url"
command["near:curl, 102400-byte ranges"]="curl -sf -K ranges.curl"
command["near:engine, disk (cold)"]="$bench disk src data.bin dst"
command["near:engine, disk (cached)"]="$bench disk src data.bin dst cached"
command["near:engine, HTTP"]="$bench http http://127.0.0.1:$port data.bin dst"
command["near:engine, Ice (cold)"]="$bench ice-client 127.0.0.1 $ice_tcp $ice_ssl tcp data.bin dst"
command["near:engine, Ice (cached)"]="$bench ice-client 127.0.0.1 $ice_tcp $ice_ssl tcp data.bin dst"
command["near:engine, Ice over SSL (cached)"]="$bench ice-client 127.0.0.1 $ice_tcp $ice_ssl ssl data.bin dst"
command["near:engine before, HTTP"]="$before http http://127.0.0.1:$port data.bin dst"
command["near:engine before, Ice (cached)"]="$before ice-client 127.0.0.1 $ice_tcp $ice_ssl tcp data.bin dst"
if [[ -n $before ]]; then
  far_rows+=("engine before, HTTP" "engine before, Ice")
  near_rows+=("engine before, HTTP" "engine before, Ice (cached)")
fi

# run <table> <label>: one timed copy, destination removed first; appends its seconds.
run() {
  local key="$1:$2"
  local name=${file[$key]:-data.bin}
  rm -f "$work/dst/"*
  [[ $2 == *"(cold)"* ]] && touch "$work/src/$name"
  local start end output
  start=$(date +%s.%N)
  output=$(cd "$work" && eval "${command[$key]}") || { echo "$2: the copy failed" >&2; exit 1; }
  end=$(date +%s.%N)
  if [[ $2 != "curl, 102400-byte ranges" ]]; then
    [[ $(sha256sum "$work/dst/$name" | cut -d' ' -f1) == "${expected[$name]}" ]] \
      || { echo "$2: the copy differs" >&2; exit 1; }
  fi
  if [[ $2 == engine* ]]; then
    seconds[$key]+="$(echo "$output" | tail -1) "
  else
    seconds[$key]+="$(awk "BEGIN { print $end - $start }") "
  fi
}

# table <name> <title> <MB> <rows...>: interleaved rounds, then the table.
table() {
  local name=$1 title=$2 mb=$3
  shift 3
  local rows=("$@")
  for row in "${rows[@]}"; do run "$name" "$row"; seconds["$name:$row"]=""; done   # warm-up
  for ((round = 0; round < rounds; round++)); do
    for row in "${rows[@]}"; do run "$name" "$row"; done
  done
  median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  local curl_median
  curl_median=$(echo "${seconds[$name:curl]}" | median)
  echo
  echo "$title"
  printf '%-32s %8s %8s %8s %8s %8s\n' "copy of ${mb} MB, $rounds rounds" "min s" "median s" "max s" "MB/s" "vs curl"
  for row in "${rows[@]}"; do
    local values=${seconds[$name:$row]}
    local min max med
    min=$(echo "$values" | tr ' ' '\n' | grep . | sort -g | head -1)
    max=$(echo "$values" | tr ' ' '\n' | grep . | sort -g | tail -1)
    med=$(echo "$values" | median)
    printf '%-32s %8.3f %8.3f %8.3f %8.0f %8.2f\n' "$row" "$min" "$med" "$max" \
      "$(awk "BEGIN { print $mb / $med }")" "$(awk "BEGIN { print $curl_median / $med }")"
  done
}

table far "Over a link of $delay_ms ms each way (relay in front of nginx and the Ice file server)" \
  "$size_mb" "${far_rows[@]}"
if ((link_mbit > 0)); then
  table link "Over a link of $delay_ms ms each way and $link_mbit Mbit/s" "$link_mb" "${link_rows[@]}"
fi
table near "On plain loopback" "$size_mb" "${near_rows[@]}"
