#!/usr/bin/env bash
# End to end, as a user would: a new database, the program started on a
# virtual display, the administrator signs in, the main window is seen, the
# program is closed. Leaves a screenshot of the main window in OUT_DIR.
#
#   tests/e2e/sign-in.sh BIN_DIR OUT_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d /tmp/kalvaro-e2e.XXXXXX)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The program folder: the program and a new database beside it.
cp "$bin/Kalvaro" "$tmp/"
password="e2e-$RANDOM$RANDOM"
KALVARO_ADMIN_PASSWORD=$password "$bin/kalvaro-newdb" --file "$tmp/DataBASE.KV" >/dev/null

# A virtual display of its own.
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

unset QT_QPA_PLATFORM
"$tmp/Kalvaro" >"$tmp/app.log" 2>&1 &
app=$!

fail() {
  echo "e2e: $*" >&2
  import -window root "$out/e2e-failure.png" 2>/dev/null || true
  cat "$tmp/app.log" >&2 || true
  exit 1
}

login=$(timeout 60 xdotool search --sync --onlyvisible --name "Авторизация пользователя" | head -n 1) \
  || fail "the sign-in window did not appear"
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
sleep 0.3
xdotool type --delay 30 "admin"
xdotool key Return
xdotool type --delay 30 "$password"
xdotool key Return

# The sign-in window goes away and the main window stays.
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --name "Авторизация пользователя" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "Авторизация пользователя" >/dev/null 2>&1 && fail "still at the sign-in"
kill -0 "$app" 2>/dev/null || fail "the program ended after the sign-in"
main=$(xdotool search --onlyvisible --name "^Kalvaro$" | head -n 1) || fail "no main window"
sleep 1
import -window root "$out/e2e-main-window.png"

# Close it as the window manager would, and wait for the end.
/usr/bin/python3 "$here/close_window.py" "$main"
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end when closed"
wait "$app" || fail "the program ended with an error"
app=""

# The session was recorded and ended.
/usr/bin/python3 - "$tmp/DataBASE.KV" <<'PY' || fail "the database does not show the session"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.create_collation("CI", lambda a, b: (a.upper() > b.upper()) - (a.upper() < b.upper()))
actions = [r[0] for r in db.execute("select Действие from Протокол order by ID")]
assert actions[-2:] == ["Вход в систему", "Завершение работы"], actions
assert db.execute("select ST from Пользователи where Логин='admin'").fetchone()[0] == 0
PY
echo "e2e: signed in, saw the main window, closed it"
