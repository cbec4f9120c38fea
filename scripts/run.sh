#!/usr/bin/env bash
# Installs what is missing, builds what it starts (the browser, its check and the demo servers,
# not the tests and benchmarks) and starts the browser against local demo servers on 127.0.0.1,
# which it stops again when the browser exits:
# - nginx (a configuration of its own) on port 8123 as configuration and shop server: the demo
#   configuration tree under /browser_config and the demo shop pages of src/ZuBrowser/demo/site;
# - the demo translation server (the suite's translation server with src/ZuBrowser/demo's
#   dictionary) on 10005 (tcp, udp) and 10006 (ssl), with certificates made for this setup;
# - the demo word service (the same dictionary, for the form panel's word tool) on 8124 and the
#   demo currency service (SOAP, made-up rates, for its currency tool) on 8125.
# The browser runs from an installed copy (build/run/prefix/bin/ZuBrowser, its settings file
# ZuBrowser.ini beside it) in the working folder build/run/work, which keeps its files between
# runs.
#
# Without a display (DISPLAY unset) the check program runs instead, under Xvfb, in a fresh
# working folder: it builds the browser's main window, opens the demo shop page, turns the
# translation on, fills the page's form, looks up a word and converts an amount, writes
# build/run/zubrowser.png and exits 0 only when all of that worked.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build.sh ZuBrowser ZuBrowserCheck ZuDemoTranslater ZuDemoServices

build=$root/build
run=$build/run
demo=$root/src/ZuBrowser/demo
config_port=8123
translate_port=10005
translate_ssl_port=10006
word_port=8124
currency_port=8125
currency_namespace=http://tempuri.org/
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_for_port() { # wait_for_port <port> <pid> <name>
  for _ in $(seq 200); do
    port_in_use "$1" && return 0
    kill -0 "$2" 2>/dev/null || { echo "error: $3 ended at start (see $run/logs)" >&2; return 1; }
    sleep 0.05
  done
  echo "error: $3 does not answer on port $1" >&2
  return 1
}

ports="$config_port $translate_port $translate_ssl_port $word_port $currency_port"
for port in $ports; do
  if port_in_use "$port"; then
    echo "error: port $port on 127.0.0.1 is in use; the demo servers need ${ports// /, }" >&2
    exit 1
  fi
done

mkdir -p "$run/work" "$run/logs" "$run/nginx"
# The demo's own set, kept between runs; made again (--replace) only when its authority is lost.
[[ -s $run/work/certs/cacert.pem ]] || scripts/make-certs.sh --replace "$run/work/certs" >/dev/null
# The browser and the libraries it loads (the build made only those).
scripts/install-set.sh browser-demo "$run/prefix" >/dev/null

cat > "$run/prefix/bin/ZuBrowser.ini" <<INI
[Service]
Host=127.0.0.1
ConfigPort=$config_port
CommandPort=8639
[Translation]
TcpPort=$translate_port
UdpPort=$translate_port
SslPort=$translate_ssl_port
TimeoutMs=10000
[Browser]
ProductTitle=ZuBrowser
HomeUrl=http://127.0.0.1:$config_port/shop/index.html
ForumUrl=http://127.0.0.1:$config_port/forum.html
; the demo has no update server
SkipUpdater=true
[WordService]
BaseUrl=http://127.0.0.1:$word_port
[Currency]
Host=127.0.0.1
Port=$currency_port
Namespace=$currency_namespace
[Katakana]
Url=http://127.0.0.1:$config_port/katakana.html
INI

cat > "$run/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
error_log $run/logs/nginx-error.log;
pid $run/nginx/nginx.pid;
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    charset utf-8;
    charset_types text/xml text/plain application/xml;
    access_log $run/logs/nginx-access.log;
    client_body_temp_path $run/nginx/client_body;
    proxy_temp_path $run/nginx/proxy;
    fastcgi_temp_path $run/nginx/fastcgi;
    uwsgi_temp_path $run/nginx/uwsgi;
    scgi_temp_path $run/nginx/scgi;
    server {
        listen 127.0.0.1:$config_port;
        root $demo/site;
        location / { }
    }
}
CONF

# The servers, and the browser (or the check with its X server) in a session of its own, so that
# it is stopped with whatever it started. Whenever this script ends, by a signal (INT, TERM, HUP)
# too, all of them are stopped.
pids=()
front=
stop_all() {
  if [[ -n $front ]]; then
    kill -TERM -- "-$front" 2>/dev/null || true
    wait "$front" 2>/dev/null || true
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# run_front <folder> <command...>: runs the command in the folder, in a new session (a background
# child of this script is no process group leader, so setsid makes the session in place and the
# command keeps the child's process id), and waits for it; the wait ends early on a signal.
run_front() {
  (cd "$1" && shift && exec setsid "$@") &
  front=$!
  local code=0
  wait "$front" || code=$?
  front=
  return $code
}

/usr/sbin/nginx -p "$run/nginx" -c "$run/nginx/nginx.conf" -e "$run/logs/nginx-error.log" &
pids+=($!)
wait_for_port $config_port "${pids[-1]}" nginx

# The translation server reads its certificates from "certs" in its working folder.
(cd "$run/work" && exec "$build/bin/ZuDemoTranslater" "$demo/dictionary.tsv" 127.0.0.1 \
   $translate_port $translate_port $translate_ssl_port) > "$run/logs/translater.log" 2>&1 &
pids+=($!)
wait_for_port $translate_ssl_port "${pids[-1]}" "the translation server"

"$build/bin/ZuDemoServices" "$demo/dictionary.tsv" 127.0.0.1 $word_port $currency_port "$currency_namespace" \
  > "$run/logs/services.log" 2>&1 &
pids+=($!)
wait_for_port $word_port "${pids[-1]}" "the word service"
wait_for_port $currency_port "${pids[-1]}" "the currency service"

# The demo servers are on loopback: no proxy of the environment in between (the browser's own
# proxy settings, 代理设置, still apply).
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

status=0
if [[ -n ${DISPLAY:-} ]]; then
  echo "ZuBrowser: configuration and shop server http://127.0.0.1:$config_port, translation server" \
       "127.0.0.1:$translate_port/$translate_ssl_port, word service :$word_port, currency service" \
       ":$currency_port; working folder $run/work"
  run_front "$run/work" "$run/prefix/bin/ZuBrowser" || status=$?
else
  check=$run/check
  rm -rf "$check"
  mkdir -p "$check/work" "$check/config"
  cp -r "$run/work/certs" "$check/work/"
  # xvfb-run under bash: stopped by a signal, it still runs its clean-up (its X server's
  # authority folder), which /bin/sh skips.
  run_front "$check/work" env XDG_CONFIG_HOME="$check/config" QT_QPA_PLATFORM=xcb \
     bash "$(command -v xvfb-run)" -a -s "-screen 0 1280x800x24" \
     "$build/bin/ZuBrowserCheck" "$run/prefix/bin/ZuBrowser.ini" "$run/zubrowser.png" || status=$?
fi
exit $status
