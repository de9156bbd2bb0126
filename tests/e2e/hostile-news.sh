#!/usr/bin/env bash
# End to end: the program started against a fake update service on
# 127.0.0.1 that serves hostile news (a picture of "/dev/zero", tags nested
# deep, table rows by the thousand; then an answer of 20 MB) stays up after
# the sign-in, its memory flat, and closes as asked. One start per news text.
#
#   tests/e2e/hostile-news.sh BIN_DIR OUT_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d /tmp/kalvaro-e2e-news.XXXXXX)
xvfb=""
app=""
web=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$web" ] && kill "$web" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "e2e news: $*" >&2
  import -window root "$out/e2e-news-failure.png" 2>/dev/null || true
  cat "$tmp/app.log" >&2 2>/dev/null || true
  exit 1
}

# The news texts, each a file the fake service serves as news.txt.
mkdir -p "$tmp/news"
/usr/bin/python3 - "$tmp/news" <<'PY'
import sys, os
d = sys.argv[1]
deep = '<div>' * 10000 + 'глубоко' + '</div>' * 10000
rows = '<table>' + '<tr><td>строка</td></tr>' * 2000 + '</table>'
small = ('Новость <img src="/dev/zero"> <img src="file:///dev/zero"> '
         '<div style="background-image:url(/dev/zero)">фон</div> ' + deep + rows)
open(os.path.join(d, '1'), 'wb').write(small.encode('utf-8'))
open(os.path.join(d, '2'), 'wb').write(('Новость ' + 'ж' * 10_000_000).encode('utf-8'))
PY

# The fake update service: news.txt is the file named in "current".
cat >"$tmp/web.py" <<'PY'
import http.server, os, sys
root = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == '/update/news.txt':
            name = open(os.path.join(root, 'current')).read().strip()
            body = open(os.path.join(root, 'news', name), 'rb').read()
            self.send_response(200)
            self.send_header('Content-Type', 'text/html; charset=utf-8')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        self.send_response(404)
        self.send_header('Content-Length', '0')
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
open(os.path.join(root, 'port'), 'w').write(str(server.server_address[1]))
server.serve_forever()
PY
/usr/bin/python3 "$tmp/web.py" "$tmp" &
web=$!
for _ in $(seq 1 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
[ -s "$tmp/port" ] || fail "the fake update service did not start"

# The program folder: the program, a new database, the service's address
# (plain http said so explicitly).
cp "$bin/Kalvaro" "$tmp/"
password="e2e-$RANDOM$RANDOM"
KALVARO_ADMIN_PASSWORD=$password "$bin/kalvaro-newdb" --file "$tmp/DataBASE.KV" >/dev/null
printf '[Service]\nHost=http://127.0.0.1:%s\n' "$(cat "$tmp/port")" >"$tmp/config.ini"

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$tmp/display")"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM

find_window() {
  local name=$1 seconds=$2 id
  for _ in $(seq 1 $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

rss_mb() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$1/status" 2>/dev/null || echo 0; }

for news in 1 2; do
  echo "$news" >"$tmp/current"
  "$tmp/Kalvaro" >"$tmp/app.log" 2>&1 &
  app=$!
  login=$(find_window "Авторизация пользователя" 90) || fail "news $news: the sign-in window did not appear"
  # The keys go where the focus is; on a busy machine a key may be lost:
  # the password is typed again until the sign-in window goes.
  for attempt in 1 2 3; do
    for _ in $(seq 1 100); do
      xdotool windowactivate "$login" 2>/dev/null || xdotool windowfocus "$login" 2>/dev/null || true
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$login" ] && break
      sleep 0.1
    done
    sleep 0.5
    if [ "$attempt" = 1 ]; then
      xdotool type --delay 30 "admin"
      xdotool key Return
    else
      xdotool key ctrl+a BackSpace
    fi
    xdotool type --delay 30 "$password"
    xdotool key Return
    for _ in $(seq 1 300); do
      [ -z "$(xdotool search --onlyvisible --name "Авторизация пользователя" 2>/dev/null)" ] && break
      sleep 0.1
    done
    [ -z "$(xdotool search --onlyvisible --name "Авторизация пользователя" 2>/dev/null)" ] && break
  done
  [ -z "$(xdotool search --onlyvisible --name "Авторизация пользователя" 2>/dev/null)" ] ||
    fail "news $news: still at the sign-in"
  kill -0 "$app" 2>/dev/null || fail "news $news: the program ended at the sign-in"
  main=$(find_window "^Kalvaro( — .*)?$" 60) || fail "news $news: no main window"
  # The news is asked 100 ms after the main window shows: the program must
  # stay up, its memory flat, while it is fetched and shown.
  first=$(rss_mb "$app")
  peak=$first
  for _ in $(seq 1 25); do
    kill -0 "$app" 2>/dev/null || fail "news $news: the program ended after the sign-in"
    now=$(rss_mb "$app")
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.2
  done
  [ $((peak - first)) -lt 300 ] || fail "news $news: the memory grew from $first MB to $peak MB"
  [ "$peak" -lt 1500 ] || fail "news $news: the program holds $peak MB"
  import -window root "$out/e2e-news-$news.png" 2>/dev/null || true
  # A busy machine may still be laying out the news when the close comes.
  /usr/bin/python3 "$here/close_window.py" "$main"
  for _ in $(seq 1 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "news $news: the program did not end when closed"
  wait "$app" || fail "news $news: the program ended with an error"
  app=""
  echo "e2e news: news $news shown, memory $first..$peak MB, closed"
done
