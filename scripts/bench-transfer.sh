#!/usr/bin/env bash
# Copies one file with the transfer engine (disk to disk, over HTTP from nginx, over Ice on
# loopback) and, in the same run, with cp and curl; prints seconds, MB/s and the ratios.
# Each figure is the median of the runs; every copy is checked by sha256.
#
# usage: scripts/bench-transfer.sh [size in MB, default 200] [runs, default 3]
# Needs a built tree (scripts/build.sh); BUILD_DIR picks another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
size_mb=${1:-200}
runs=${2:-3}
bench="${BUILD_DIR:-$root/build}/bin/bench_transfer"
[[ -x $bench ]] || { echo "build first: $bench is missing" >&2; exit 1; }

work=$(mktemp -d)
nginx_pid=
cleanup() {
  [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/src" "$work/dst" "$work/logs"
head -c "${size_mb}M" /dev/urandom > "$work/src/data.bin"
expected=$(sha256sum "$work/src/data.bin" | cut -d' ' -f1)
"$root/scripts/make-certs.sh" "$work/certs" >/dev/null 2>&1

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/nginx.conf" <<CONF
daemon off;
master_process off;
error_log $work/logs/error.log;
pid $work/logs/nginx.pid;
events { worker_connections 64; }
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
/usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" &
nginx_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$port/data.bin" -r 0-0 && break; sleep 0.05; done
url="http://127.0.0.1:$port/data.bin"

# The same 102400-byte ranges the engine asks for, fetched one by one by one curl process over
# one connection.
bytes=$((size_mb * 1024 * 1024))
for ((first = 0; first < bytes; first += 102400)); do
  last=$((first + 102399 < bytes - 1 ? first + 102399 : bytes - 1))
  printf 'url = "%s"\nrange = "%d-%d"\noutput = "%s"\n' "$url" "$first" "$last" "$work/dst/range.part"
done > "$work/ranges.curl"

cat "$work/src/data.bin" > /dev/null   # warm page cache for every tool

# run <label> <command...>: the median wall time of $runs runs, destination removed before each.
declare -A seconds
run() {
  local label=$1; shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/dst/"*
    local start end
    start=$(date +%s.%N)
    ( cd "$work" && "$@" ) >/dev/null
    end=$(date +%s.%N)
    if [[ $label != "curl, 102400-byte ranges" ]]; then
      [[ $(sha256sum "$work/dst/data.bin" | cut -d' ' -f1) == "$expected" ]] \
        || { echo "$label: the copy differs" >&2; exit 1; }
    fi
    times+=("$(awk "BEGIN { print $end - $start }")")
  done
  seconds[$label]=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
}

run "cp" cp --reflink=never src/data.bin dst/data.bin
run "md5sum + cp" sh -c 'md5sum src/data.bin && cp --reflink=never src/data.bin dst/data.bin'
run "engine, disk to disk" "$bench" disk src data.bin dst
run "curl" curl -sf -o dst/data.bin "$url"
run "curl, 102400-byte ranges" curl -sf -K ranges.curl
run "engine, HTTP" "$bench" http "http://127.0.0.1:$port" data.bin dst
run "engine, Ice" "$bench" ice src data.bin dst

div() { awk "BEGIN { print $1 / $2 }"; }
printf '%-28s %9s %9s %9s %9s %9s\n' "copy of ${size_mb} MB" "seconds" "MB/s" "vs cp" "vs curl" "vs ranges"
for label in "cp" "md5sum + cp" "engine, disk to disk" "curl" "curl, 102400-byte ranges" "engine, HTTP" "engine, Ice"; do
  s=${seconds[$label]}
  printf '%-28s %9.3f %9.0f %9.2f %9.2f %9.2f\n' "$label" "$s" "$(div "$size_mb" "$s")" \
    "$(div "${seconds[cp]}" "$s")" "$(div "${seconds[curl]}" "$s")" \
    "$(div "${seconds["curl, 102400-byte ranges"]}" "$s")"
done
