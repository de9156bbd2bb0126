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

# A virtual display of its own: Xvfb picks a free one and tells its number.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$tmp/display")"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

unset QT_QPA_PLATFORM
"$tmp/Kalvaro" >"$tmp/app.log" 2>&1 &
app=$!

# The first visible window whose name matches, looked for again and again
# until the time is up: a window that appears, or goes away (the splash) while
# being looked at, makes a single look-up fail on a busy machine.
find_window() {
  local name=$1 seconds=$2 id
  for _ in $(seq 1 $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

fail() {
  echo "e2e: $*" >&2
  import -window root "$out/e2e-failure.png" 2>/dev/null || true
  cat "$tmp/app.log" >&2 || true
  exit 1
}

login=$(find_window "Авторизация пользователя" 90) || fail "the sign-in window did not appear"
# The keys go where the focus is: wait until the sign-in window has it (a busy
# machine takes its time to hand it over).
for _ in $(seq 1 100); do
  xdotool windowactivate "$login" 2>/dev/null || xdotool windowfocus "$login" 2>/dev/null || true
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$login" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus 2>/dev/null)" = "$login" ] || fail "the sign-in window did not get the focus"
sleep 0.5
xdotool type --delay 30 "admin"
xdotool key Return
xdotool type --delay 30 "$password"
xdotool key Return

# The sign-in window goes away and the main window stays.
for _ in $(seq 1 1800); do
  [ -z "$(xdotool search --onlyvisible --name "Авторизация пользователя" 2>/dev/null)" ] && break
  sleep 0.1
done
[ -n "$(xdotool search --onlyvisible --name "Авторизация пользователя" 2>/dev/null)" ] && fail "still at the sign-in"
kill -0 "$app" 2>/dev/null || fail "the program ended after the sign-in"
main=$(find_window "^Kalvaro( — .*)?$" 30) || fail "no main window"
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
