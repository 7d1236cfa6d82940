#!/usr/bin/env bash
# The panel when its display server goes away (a session ends, the X server restarts): starts a private
# Xvfb, the stand-in playing and the extension, and stops the server while the panel starts (SIGTERM, as
# soon as the panel has made its link's host), then while it runs, for each way the server can stop
# (SIGTERM, SIGKILL): once the panel follows the stand-in, right after a click has turned the panel's
# timeline sync on, a preference not yet written then. Each time the extension must end by itself,
# through its usual finish: a line saying the display went away, status 3 (not a signal's, not the
# toolkit's 1), no sanitizer report, its socket removed and, running, the sync's preference written on.
#   XvfbDisplayLostTest.sh EXTENSION STANDIN PEER
# Exits 77 (skipped) where Xvfb or python3 is missing or Xvfb cannot start.
set -euo pipefail

extension="${1:?the extension executable}"
standin="${2:?the stand-in executable}"
peer="${3:?the drag peer executable, whose pointer clicks}"

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; show_logs; exit 1; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/bootstrap installs the xvfb package)"
# The preferences are binary property lists, which python3's plistlib reads and writes.
command -v python3 >/dev/null || skip "python3 is not installed"

work="$(mktemp -d "${TMPDIR:-/tmp}/muv-xvfb-lost-XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

round=
show_logs() {
  for log in "$work/$round"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 40 "$log"; }; done >&2
}

export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/../.." && pwd)/cmake/LeakSanitizer.supp:print_suppressions=0}"
# intercept_tls_get_addr=0: see Platform/Testing/TestEnvironment.cpp.
export ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_tls_get_addr=0}"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

sync_preference() { # sync_preference FILE [VALUE]: writes or prints the panel's timelineSync
  python3 - "$@" <<'PY'
import plistlib, sys
path = sys.argv[1]
if len(sys.argv) > 2:
    with open(path, "wb") as f:
        plistlib.dump({"timelineSync": sys.argv[2] == "true"}, f, fmt=plistlib.FMT_BINARY)
else:
    with open(path, "rb") as f:
        print(str(plistlib.load(f).get("timelineSync")).lower())
PY
}

for round in start TERM KILL; do
  signal="${round/start/TERM}"
  here="$work/$round"
  mkdir -p "$here"
  pids=()
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$here/display" >"$here/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 100); do
    [ -s "$here/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$here/display" ] || { show_logs; skip "Xvfb could not start"; }
  export DISPLAY=":$(tr -d '[:space:]' <"$here/display")"

  mkdir -m 700 "$here/runtime" "$here/config"
  export XDG_RUNTIME_DIR="$here/runtime" XDG_CONFIG_HOME="$here/config"
  preferences="$here/config/muvola/preferences/com.muvola.MUV.MUVFCPBridge.plist"
  mkdir -p "$(dirname "$preferences")"
  # The sync off: the panel asks for no playhead until the click turns it on.
  sync_preference "$preferences" false
  record="$here/calls.jsonl"
  timeout 120 "$standin" --play --record "$record" >"$here/standin.log" 2>&1 &
  pids+=($!)
  timeout 120 "$extension" >"$here/extension.log" 2>&1 &
  extension_pid=$!
  pids+=("$extension_pid")

  calls() { local n; n="$(grep -c "${1:-}" "$record" 2>/dev/null)"; echo "${n:-0}"; }
  if [ "$round" = start ]; then
    # The panel has made its link's host: the application object is made, the panel is being shown.
    for _ in $(seq 3000); do
      grep -q 'Created host' "$here/extension.log" 2>/dev/null && break
      kill -0 "$extension_pid" 2>/dev/null || break
      sleep 0.01
    done
    grep -q 'Created host' "$here/extension.log" || fail "$round: the panel did not make its link's host"
  else
    # Connected: the panel asks the stand-in for its timeline.
    for _ in $(seq 300); do
      [ "$(calls)" -ge 1 ] && break
      kill -0 "$extension_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ "$(calls)" -ge 1 ] || fail "$round: the panel did not connect to the stand-in"
    [ "$(calls muvRemotePlayheadTime)" -eq 0 ] || fail "$round: the panel asks for the playhead with its sync off"
    read -r px py _ _ < <("$peer" locate Muvola) || fail "$round: no panel window on the screen"
    # A click on the sync's switch (its centre 256, 93 from the panel's top left); the server stops as
    # soon as the panel acts on it, well before its preferences are written (a fifth of a second on).
    before="$(calls)"
    "$peer" pointer "move:$(( px + 256 )),$(( py + 93 ))" press release >"$here/peer.log" 2>&1 &
    for _ in $(seq 3000); do
      [ "$(calls)" -gt "$before" ] && break
      sleep 0.005
    done
    [ "$(calls)" -gt "$before" ] || fail "$round: the click did not turn the sync on"
  fi

  kill -"$signal" "$xvfb_pid"
  # The extension ends by itself, within its finish's patience.
  for _ in $(seq 200); do kill -0 "$extension_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$extension_pid" 2>/dev/null && fail "$round: the extension still runs 20 s after its display went away"
  status=0
  wait "$extension_pid" || status=$?
  echo "lost: $round: the extension ended with status $status"

  grep -q 'The display server went away' "$here/extension.log" \
    || fail "$round: no line saying that the display went away"
  if grep -nE 'runtime error|AddressSanitizer|LeakSanitizer|X11 connection broke' "$here/extension.log"; then
    fail "$round: a sanitizer report, or the toolkit ended the program itself"
  fi
  [ "$status" -eq 3 ] || fail "$round: the extension ended with status $status, not 3"
  # The usual finish: the link's socket removed, the preferences written.
  if [ -n "$(find "$here/runtime" -type s)" ]; then
    find "$here/runtime" -type s >&2
    fail "$round: the socket is left in the runtime folder"
  fi
  if [ "$round" != start ]; then
    [ "$(sync_preference "$preferences")" = true ] || fail "$round: the sync turned on is not in the preferences"
  fi
  kill -TERM "${pids[1]}" 2>/dev/null || true
  wait "${pids[1]}" 2>/dev/null || true
done
echo "lost: passed"
