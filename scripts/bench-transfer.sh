#!/usr/bin/env bash
# Copies one file with the transfer engine and with plain tools, in one run, and prints the tables
# of seconds (min, median and max of the rounds), MB/s of the median, the ratio to the row's
# reference and the peak memory of the copying process:
#  1. over a long link: a relay (bench/relay/latency_relay.cpp) adds a delay in each direction in
#     front of nginx and of an Ice file server: curl of the whole file, the engine over HTTP, over
#     Ice on the plain and on the SSL endpoint; reference curl; and curl over TLS (nginx with the
#     Ice server's certificate), which shows what a TLS connection costs curl itself on that link;
#  2. the same over a link that also has a set bandwidth, shared by all its connections;
#  3. on plain loopback: cp, md5sum + cp, curl, curl asking the engine's 102400-byte ranges one by
#     one, and the engine disk to disk (reference md5sum + cp: the engine's disk source hashes the
#     whole file too), over HTTP and over Ice (reference curl), the Ice rows "cold" (the server
#     computes the file's MD5 again) and "cached" (the server knows it), and with the Ice file
#     server in the copying process itself;
#  4. peak memory of the engine copying one large file over each path, against the bound of the
#     bytes it may hold in flight.
# Every contender is timed the same way: the whole process, from the shell's clock before it starts
# to after it has ended, under /usr/bin/time for its peak memory. The engine's own clock (from
# making its devices to the last block, start-up and the end of the process left out) is shown
# beside it, labelled "inner s". Rows are interleaved: each round runs every row once, after one
# warm-up round that is not counted. Every copy but the ranges is checked by sha256 after each run.
# The page cache is warm for every tool. The load average is printed before each table and at the
# end: on a busy machine, read the ratios, not the seconds.
#
# usage: scripts/bench-transfer.sh [size in MB, default 200] [rounds, default 3]
#                                  [delay in ms each way, default 10]
#                                  [bandwidth of table 2 in Mbit/s, default 1000; 0 leaves it out]
#                                  [size of the memory table's file in MB, default 1024; 0 leaves
#                                   it out]
# Needs a built tree (scripts/build.sh); BUILD_DIR picks another build folder. BASELINE_BUILD_DIR
# adds rows "before, ..." run with the bench_transfer of another build (of an older engine),
# interleaved with the others. TABLES picks tables by name ("far link near memory", the default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
size_mb=${1:-200}
rounds=${2:-3}
delay_ms=${3:-10}
link_mbit=${4:-1000}
memory_mb=${5:-1024}
tables=" ${TABLES:-far link near memory} "
bin="${BUILD_DIR:-$root/build}/bin"
bench="$bin/bench_transfer"
relay="$bin/latency_relay"
before=${BASELINE_BUILD_DIR:+$BASELINE_BUILD_DIR/bin/bench_transfer}
for program in "$bench" "$relay" ${before:+"$before"} /usr/bin/time /usr/sbin/nginx; do
  [[ -x $program ]] || { echo "missing: $program (build first; /usr/bin/time is package time)" >&2; exit 1; }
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
declare -A expected
expected[data.bin]=$(sha256sum "$work/src/data.bin" | cut -d' ' -f1)
"$root/scripts/make-certs.sh" "$work/certs" >/dev/null 2>&1

load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min), $(nproc) cores"; }
echo "transfer benchmark, $(date '+%F %T'), $size_mb MB, $rounds rounds, $delay_ms ms each way"
load

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# nginx on loopback, over HTTP and over TLS.
port=$(free_port)
tls_port=$(free_port)
cat > "$work/nginx.conf" <<CONF
daemon off;
master_process off;
error_log $work/logs/error.log;
pid $work/logs/nginx.pid;
events { worker_connections 1024; }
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
    server {
        listen 127.0.0.1:$tls_port ssl;
        ssl_certificate $work/certs/s_rsa1024_pub.pem;
        ssl_certificate_key $work/certs/s_rsa1024_priv.pem;
        root $work/src;
        location / { }
    }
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
start_relay https "$tls_port"
start_relay tcp "$ice_tcp"
start_relay ssl "$ice_ssl"
# One relay per server carries all the rows of table 2, so they share its bandwidth as on one link.
link_rate=$((link_mbit * 1000000 / 8))
if ((link_mbit > 0)); then
  start_relay link_http "$port" "$link_rate"
  start_relay link_tcp "$ice_tcp" "$link_rate"
  start_relay link_ssl "$ice_ssl" "$link_rate"
fi

# The same 102400-byte ranges the engine asks for, fetched one by one by one curl process over
# one connection.
bytes=$((size_mb * 1024 * 1024))
for ((first = 0; first < bytes; first += 102400)); do
  last=$((first + 102399 < bytes - 1 ? first + 102399 : bytes - 1))
  printf 'url = "http://127.0.0.1:%s/data.bin"\nrange = "%d-%d"\noutput = "%s"\n' "$port" "$first" "$last" \
    "$work/dst/range.part"
done > "$work/ranges.curl"

cat "$work/src/data.bin" > /dev/null   # warm page cache for every tool

# Each row: a label and a command run in $work that copies $name from src (or a server) to dst.
# A label holding "(cold)" first touches the source, so the Ice server computes its MD5 again.
declare -A command reference seconds inner peak
# engine_rows <table> <label> <arguments after the program>: the row for this build and, with a
# baseline, the same row for the older one.
rows=()
engine_row() {
  command["$1:engine, $2"]="$bench $3"
  rows+=("engine, $2")
  if [[ -n $before ]]; then
    command["$1:before, $2"]="$before $3"
    rows+=("before, $2")
  fi
}
plain_row() {
  command["$1:$2"]=$3
  rows+=("$2")
}

# run <table> <label> <file>: one timed copy, destination removed first.
run() {
  local key="$1:$2" name=$3
  rm -f "$work/dst/"*
  [[ $2 == *"(cold)"* ]] && touch "$work/src/$name"
  local start end output
  start=$(date +%s.%N)
  output=$(cd "$work" && eval "/usr/bin/time -f 'peak %M' -o logs/time.out ${command[$key]}") \
    || { echo "$2: the copy failed" >&2; cat "$work/logs/time.out" >&2; exit 1; }
  end=$(date +%s.%N)
  if [[ $2 != "curl, 102400-byte ranges" ]]; then
    [[ $(sha256sum "$work/dst/$name" | cut -d' ' -f1) == "${expected[$name]}" ]] \
      || { echo "$2: the copy differs" >&2; exit 1; }
  fi
  seconds[$key]+="$(awk "BEGIN { print $end - $start }") "
  [[ $2 == engine* || $2 == before* ]] && inner[$key]+="$(echo "$output" | tail -1) "
  local kb
  kb=$(awk '/^peak/ {print $2}' "$work/logs/time.out")
  ((kb > ${peak[$key]:-0})) && peak[$key]=$kb
  return 0
}

stat_of() {   # stat_of min|median|max <values>
  echo "$2" | tr ' ' '\n' | awk NF | sort -g | awk -v what="$1" '{ v[NR] = $1 } END {
    if (NR == 0) exit
    if (what == "min") print v[1]; else if (what == "max") print v[NR];
    else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# table <name> <title> <MB> <file>: a warm-up round (unless warmup is 0), interleaved rounds of
# the rows gathered, then the table.
warmup=1
table() {
  local name=$1 title=$2 mb=$3 name_of_file=$4
  echo
  echo "$title"
  load
  if ((warmup)); then
    for row in "${rows[@]}"; do run "$name" "$row" "$name_of_file"; done
  fi
  for row in "${rows[@]}"; do seconds["$name:$row"]=""; inner["$name:$row"]=""; peak["$name:$row"]=0; done
  for ((round = 0; round < rounds; round++)); do
    for row in "${rows[@]}"; do run "$name" "$row" "$name_of_file"; done
  done
  printf '%-36s %7s %8s %7s %7s %7s %-12s %8s %8s\n' "copy of $mb MB, $rounds rounds" "min s" "median s" \
    "max s" "MB/s" "ratio" "to" "inner s" "peak MB"
  for row in "${rows[@]}"; do
    local values=${seconds[$name:$row]} ref=${reference[$row]:-}
    local med ratio="" inner_med
    med=$(stat_of median "$values")
    if [[ -n $ref && -n ${seconds[$name:$ref]:-} ]]; then
      ratio=$(awk "BEGIN { printf \"%.3f\", $(stat_of median "${seconds[$name:$ref]}") / $med }")
    fi
    inner_med=$(stat_of median "${inner[$name:$row]:-}")
    printf '%-36s %7.3f %8.3f %7.3f %7.0f %7s %-12s %8s %8.0f\n' "$row" "$(stat_of min "$values")" "$med" \
      "$(stat_of max "$values")" "$(awk "BEGIN { print $mb / $med }")" "${ratio:--}" "${ratio:+$ref}" \
      "${inner_med:--}" "$(awk "BEGIN { print ${peak[$name:$row]} / 1024 }")"
  done
  rows=()
}

for row in "engine, HTTP" "engine, Ice" "engine, Ice over SSL" "engine, Ice (cold)" "engine, Ice (cached)" \
           "engine, Ice over SSL (cached)" "engine, Ice (server in process)" "curl, 102400-byte ranges"; do
  reference[$row]=curl
  reference[${row/engine/before}]=curl
done
reference["curl over TLS"]=curl
reference["engine, disk"]="md5sum + cp"
reference["before, disk"]="md5sum + cp"
reference["md5sum + cp"]=cp

if [[ $tables == *" far "* ]]; then
  plain_row far curl "curl -sf -o dst/data.bin http://127.0.0.1:$relay_http/data.bin"
  plain_row far "curl over TLS" "curl -sf --cacert certs/cacert.pem -o dst/data.bin https://127.0.0.1:$relay_https/data.bin"
  engine_row far "HTTP" "http http://127.0.0.1:$relay_http data.bin dst"
  engine_row far "Ice" "ice-client 127.0.0.1 $relay_tcp $relay_ssl tcp data.bin dst"
  engine_row far "Ice over SSL" "ice-client 127.0.0.1 $relay_tcp $relay_ssl ssl data.bin dst"
  table far "1. Over a link of $delay_ms ms each way (relay in front of nginx and the Ice file server)" \
    "$size_mb" data.bin
fi
if [[ $tables == *" link "* ]] && ((link_mbit > 0)); then
  plain_row link curl "curl -sf -o dst/data.bin http://127.0.0.1:$relay_link_http/data.bin"
  engine_row link "HTTP" "http http://127.0.0.1:$relay_link_http data.bin dst"
  engine_row link "Ice" "ice-client 127.0.0.1 $relay_link_tcp $relay_link_ssl tcp data.bin dst"
  engine_row link "Ice over SSL" "ice-client 127.0.0.1 $relay_link_tcp $relay_link_ssl ssl data.bin dst"
  table link "2. Over a link of $delay_ms ms each way and $link_mbit Mbit/s" "$size_mb" data.bin
fi
if [[ $tables == *" near "* ]]; then
  plain_row near cp "cp --reflink=never src/data.bin dst/data.bin"
  plain_row near "md5sum + cp" "sh -c 'md5sum src/data.bin >/dev/null && cp --reflink=never src/data.bin dst/data.bin'"
  plain_row near curl "curl -sf -o dst/data.bin http://127.0.0.1:$port/data.bin"
  plain_row near "curl, 102400-byte ranges" "curl -sf -K ranges.curl"
  engine_row near "disk" "disk src data.bin dst"
  engine_row near "HTTP" "http http://127.0.0.1:$port data.bin dst"
  engine_row near "Ice (cold)" "ice-client 127.0.0.1 $ice_tcp $ice_ssl tcp data.bin dst"
  engine_row near "Ice (cached)" "ice-client 127.0.0.1 $ice_tcp $ice_ssl tcp data.bin dst"
  engine_row near "Ice over SSL (cached)" "ice-client 127.0.0.1 $ice_tcp $ice_ssl ssl data.bin dst"
  engine_row near "Ice (server in process)" "ice src data.bin dst"
  table near "3. On plain loopback" "$size_mb" data.bin
fi
if [[ $tables == *" memory "* ]] && ((memory_mb > 0)); then
  # One run each: peak memory does not depend on the load.
  head -c "${memory_mb}M" /dev/urandom > "$work/src/big.bin"
  expected[big.bin]=$(sha256sum "$work/src/big.bin" | cut -d' ' -f1)
  rounds_saved=$rounds
  rounds=1
  warmup=0
  engine_row memory "disk" "disk src big.bin dst"
  engine_row memory "HTTP" "http http://127.0.0.1:$port big.bin dst"
  engine_row memory "Ice" "ice-client 127.0.0.1 $ice_tcp $ice_ssl tcp big.bin dst"
  engine_row memory "HTTP, far" "http http://127.0.0.1:$relay_http big.bin dst"
  engine_row memory "Ice, far" "ice-client 127.0.0.1 $relay_tcp $relay_ssl tcp big.bin dst"
  table memory "4. Peak memory of one copy of $memory_mb MB (in-flight bound: $("$bench" bound 2>/dev/null || echo "?") MB per transfer)" \
    "$memory_mb" big.bin
  rounds=$rounds_saved
  rm -f "$work/src/big.bin"
fi
echo
load
