#!/usr/bin/env bash
# The panel under a real X server: starts Xvfb on a free display, the stand-in and the extension as
# scripts/run does, waits for the panel to connect, then reads its window back from the X server (xwd)
# until a few of its pixels show the connected panel (the green "connected" lamp at the top left, the
# dark background, the coloured region markers on the scrubber), keeps that picture and stops the
# extension as a termination signal does.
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
command -v xwd >/dev/null || skip "xwd is not installed (scripts/bootstrap installs the x11-apps package)"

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
# intercept_tls_get_addr=0: see Platform/Testing/TestEnvironment.cpp.
export ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_tls_get_addr=0}"
mkdir -p "$artefacts"
rm -f "$screenshot"

record="$work/calls.jsonl"
timeout 120 "$standin" --regions 12 --record "$record" >"$work/standin.log" 2>&1 &
pids+=($!)
timeout 120 "$extension" >"$work/extension.log" 2>&1 &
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

# The panel draws its connected state some time after it connects, later on a busy machine: its window
# is read back from the X server until the pixels show that state, within a bound. The picture last
# read is kept either way.
timeout 90 python3 - "$screenshot" 60 <<'PY' || { show_logs; exit 1; }
import struct, subprocess, sys, time, zlib

def read_xwd(data):
    # The header's fields are big-endian whatever the machine; the pixels follow the header's byte order.
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, colours = fields[14:17], fields[19]
    assert pixmap_format == 2 and bits_per_pixel in (24, 32), "unexpected window dump layout"
    pixels = data[header_size + 12 * colours:]
    assert len(pixels) >= bytes_per_line * height, "short window dump"
    size, order = bits_per_pixel // 8, "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]

    def pixel(x, y):
        at = y * bytes_per_line + x * size
        value = int.from_bytes(pixels[at:at + size], order)
        return tuple((value & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel

def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                   + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

def check(width, height, pixel):
    """What the picture lacks of the connected panel, or nothing, and what it shows."""
    seen = [f"screenshot {width}x{height}"]
    corner = [(x, y) for y in range(min(80, height)) for x in range(min(80, width))]
    green = [p for p in corner if (lambda r, g, b: g > 150 and g > r + 30 and g > b + 100)(*pixel(*p))]
    if not green:
        return "no green connected lamp in the top-left corner", seen
    seen.append(f"green lamp at {green[0]}: {pixel(*green[0])}")
    r, g, b = pixel(width // 2, height - 3)
    if max(r, g, b) > 90:
        return f"the background near the bottom is not dark: {(r, g, b)}", seen
    seen.append(f"dark background {(r, g, b)}")
    # The scrubber under the header shows the stand-in's regions as coloured markers: the screen must
    # show layer changes that no view reported.
    band = [(x, y) for y in range(height // 8, height // 4) for x in range(0, width, 2)]
    coloured = [p for p in band if (lambda r, g, b: max(r, g, b) - min(r, g, b) > 60)(*pixel(*p))]
    if not coloured:
        return "no coloured region markers on the scrubber", seen
    seen.append(f"region marker at {coloured[0]}: {pixel(*coloured[0])}")
    return None, seen

path, deadline = sys.argv[1], time.monotonic() + float(sys.argv[2])
picture, lacking = None, "the panel window could not be read back"
while True:
    dump = subprocess.run(["xwd", "-silent", "-name", "Muvola"], capture_output=True, timeout=30)
    if dump.returncode == 0 and dump.stdout:
        picture = read_xwd(dump.stdout)
        lacking, seen = check(*picture)
        if not lacking:
            break
    if time.monotonic() > deadline:
        break
    time.sleep(0.2)
if picture:
    write_png(path, *picture)
    print(f"smoke: screenshot kept at {path}")
if lacking:
    sys.exit(f"FAIL: {lacking}")
for line in seen:
    print(f"smoke: {line}")
PY

# Stopped by a termination signal, the extension ends as when its window closes.
kill -TERM "$extension_pid"
status=0
wait "$extension_pid" || status=$?
[ "$status" -eq 0 ] || { show_logs; fail "the extension ended with status $status"; }

# A quiet terminal: the stand-in, started first, waits for the panel's host without an error, and
# logs no line per playhead request.
if grep -n '<Error>' "$work/standin.log" "$work/extension.log"; then show_logs; fail "errors on the terminal"; fi
if grep -q 'muvRemotePlayheadTimeWithCompletionHandler' "$work/standin.log"; then
  show_logs; fail "the stand-in logs every playhead request"
fi
echo "smoke: no errors, no line per playhead request"
echo "smoke: passed"
