#!/usr/bin/env bash
# The panel when its display server goes away (a session ends, the X server restarts): for each way the
# server can stop (SIGTERM, SIGKILL), starts a private Xvfb, the stand-in playing and the extension,
# waits for the panel to connect, stops the server and checks that the extension ends by itself, through
# its usual finish: a line saying the display went away, its own status (not a signal's, not the
# toolkit's exit), no sanitizer report, its socket removed and its waiting preferences written.
#   XvfbDisplayLostTest.sh EXTENSION STANDIN
# Exits 77 (skipped) where Xvfb is missing or cannot start.
set -euo pipefail

extension="${1:?the extension executable}"
standin="${2:?the stand-in executable}"

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; show_logs; exit 1; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/bootstrap installs the xvfb package)"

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

for signal in TERM KILL; do
  round="$signal"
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
  record="$here/calls.jsonl"
  timeout 120 "$standin" --play --record "$record" >"$here/standin.log" 2>&1 &
  pids+=($!)
  timeout 120 "$extension" >"$here/extension.log" 2>&1 &
  extension_pid=$!
  pids+=("$extension_pid")

  # Connected and playing: the panel follows the stand-in's playhead.
  playhead_calls() { local n; n="$(grep -c 'muvRemotePlayheadTimeWithCompletionHandler' "$record" 2>/dev/null)"; echo "${n:-0}"; }
  for _ in $(seq 300); do
    [ "$(playhead_calls)" -ge 20 ] && break
    kill -0 "$extension_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$(playhead_calls)" -ge 20 ] \
    || fail "$round: the panel did not connect to the stand-in and follow its playhead"
  [ -n "$(find "$here/runtime" -type s)" ] || fail "$round: no socket of the panel in the runtime folder"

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
  # 124: timeout's own status, the extension did not end; 128 and over: a signal.
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ "$status" -lt 128 ] \
    || fail "$round: the extension ended with status $status, not its own nonzero status"
  # The usual finish: the link's socket removed, the preferences written.
  if [ -n "$(find "$here/runtime" -type s)" ]; then
    find "$here/runtime" -type s >&2
    fail "$round: the socket is left in the runtime folder"
  fi
  [ -n "$(find "$here/config" -name '*.plist' -type f)" ] || fail "$round: no preferences written"
  kill -TERM "${pids[1]}" 2>/dev/null || true
  wait "${pids[1]}" 2>/dev/null || true
done
echo "lost: passed"
