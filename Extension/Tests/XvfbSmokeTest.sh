#!/usr/bin/env bash
# The panel under a real X server: starts Xvfb on a free display, the stand-in and the extension as
# scripts/run does, waits for the panel to connect, keeps the extension's screenshot of its window
# (read back from the X server) and checks a few of its pixels (the green "connected" lamp at the top left, the dark background, the
# coloured region markers on the scrubber).
#   XvfbSmokeTest.sh EXTENSION STANDIN ARTEFACT_FOLDER
# Exits 77 (skipped) where Xvfb is missing or cannot start.
set -euo pipefail

extension="${1:?the extension executable}"
standin="${2:?the stand-in executable}"
artefacts="${3:?the artefact folder}"
screenshot="$artefacts/XvfbConnectedPanel.png"

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/bootstrap installs the xvfb package)"

work="$(mktemp -d "${TMPDIR:-/tmp}/muv-xvfb-XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

show_logs() {
  for log in "$work"/*.log; do echo "--- $log"; tail -n 40 "$log"; done >&2
}

# Xvfb picks a free display itself and writes its number to the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { show_logs; skip "Xvfb could not start"; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
echo "smoke: Xvfb on display $DISPLAY"

# A private runtime folder (the named host's socket) and preferences folder for this run.
mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
# Leaks are checked; outside libraries that keep allocations for the life of the process are
# suppressed by name.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/../.." && pwd)/cmake/LeakSanitizer.supp:print_suppressions=0}"
mkdir -p "$artefacts"
rm -f "$screenshot"

record="$work/calls.jsonl"
timeout 120 "$standin" --regions 12 --record "$record" >"$work/standin.log" 2>&1 &
pids+=($!)
# The picture is taken once the delay has passed; the connection is checked below before the pixels.
timeout 120 "$extension" --screenshot "$screenshot" --screenshot-delay 8 >"$work/extension.log" 2>&1 &
extension_pid=$!
pids+=("$extension_pid")

# Connected: the panel has asked for the summary and the frame rate.
for _ in $(seq 200); do
  grep -q 'muvRemoteTimelineFPSWithCompletionHandler' "$record" 2>/dev/null && break
  kill -0 "$extension_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'muvRemoteRequestTimelineSummaryWithCompletionHandler' "$record" 2>/dev/null \
  || { show_logs; fail "the panel did not connect to the stand-in"; }
echo "smoke: the panel connected"

status=0
timeout 60 tail --pid="$extension_pid" -f /dev/null || true
wait "$extension_pid" || status=$?
[ "$status" -eq 0 ] || { show_logs; fail "the extension ended with status $status"; }
[ -s "$screenshot" ] || { show_logs; fail "no screenshot at $screenshot"; }
echo "smoke: screenshot kept at $screenshot"

# A quiet terminal: the stand-in, started first, waits for the panel's host without an error, and
# logs no line per playhead request.
if grep -n '<Error>' "$work/standin.log" "$work/extension.log"; then show_logs; fail "errors on the terminal"; fi
if grep -q 'muvRemotePlayheadTimeWithCompletionHandler' "$work/standin.log"; then
  show_logs; fail "the stand-in logs every playhead request"
fi
echo "smoke: no errors, no line per playhead request"

# The pixels: a green lamp in the top-left corner, a dark background in the middle of the panel.
timeout 30 python3 - "$screenshot" <<'PY'
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            chunks["IHDR"] = body
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks["IHDR"])
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout"
    channels = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b, c = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])

width, height, pixel = read_png(sys.argv[1])
print(f"smoke: screenshot {width}x{height}")
corner = [(x, y) for y in range(min(80, height)) for x in range(min(80, width))]
green = [p for p in corner if (lambda r, g, b: g > 150 and g > r + 30 and g > b + 100)(*pixel(*p))]
if not green:
    sys.exit("FAIL: no green connected lamp in the top-left corner")
print(f"smoke: green lamp at {green[0]}: {pixel(*green[0])}")
r, g, b = pixel(width // 2, height - 3)
if max(r, g, b) > 90:
    sys.exit(f"FAIL: the background near the bottom is not dark: {(r, g, b)}")
print(f"smoke: dark background {(r, g, b)}")
# The scrubber under the header shows the stand-in's regions as coloured markers: the screen must show
# layer changes that no view reported.
band = [(x, y) for y in range(height // 8, height // 4) for x in range(0, width, 2)]
coloured = [p for p in band if (lambda r, g, b: max(r, g, b) - min(r, g, b) > 60)(*pixel(*p))]
if not coloured:
    sys.exit("FAIL: no coloured region markers on the scrubber")
print(f"smoke: region marker at {coloured[0]}: {pixel(*coloured[0])}")
PY
echo "smoke: passed"
