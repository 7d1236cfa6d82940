#!/usr/bin/env bash
# Real drags under a real X server (Xvfb), driven by real pointer events (XTest) from a program of our
# own (DragPeer) that has a window of its own:
#  - drag-outs: each tile is readied, then dragged from its icon, its title and its background to the
#    peer's window, which must receive Final Cut Pro's XML types with the same bytes under each (import
#    and reconform) or the URL of the rendered file (bounce), and never an empty plain text;
#  - drops: the peer drags Final Cut Pro XML onto each drop zone, and the stand-in must receive the
#    share call with the zone's mode (0, 1, 3).
#   XvfbDragTest.sh EXTENSION STANDIN PEER
# Exits 77 (skipped) where Xvfb is missing or cannot start.
set -euo pipefail

extension="${1:?the extension executable}"
standin="${2:?the stand-in executable}"
peer="${3:?the drag peer executable}"

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; show_logs; exit 1; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/bootstrap installs the xvfb package)"

work="$(mktemp -d "${TMPDIR:-/tmp}/muv-xvfb-drag-XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

show_logs() {
  for log in "$work"/*.log "$work"/calls.jsonl; do [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }; done >&2
}

wait_for() { # wait_for SECONDS COMMAND...
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/display" || skip "Xvfb could not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
echo "drag: Xvfb on display $DISPLAY"

mkdir -m 700 "$work/runtime" "$work/config" "$work/drops"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

record="$work/calls.jsonl"
timeout 240 "$standin" --regions 4 --record "$record" >"$work/standin.log" 2>&1 &
pids+=($!)
timeout 240 "$extension" >"$work/extension.log" 2>&1 &
pids+=($!)
wait_for 30 grep -qs 'muvRemoteTimelineFPSWithCompletionHandler' "$record" || fail "the panel did not connect"
wait_for 10 "$peer" locate Muvola >/dev/null || fail "no panel window on the screen"
read -r px py pw ph < <("$peer" locate Muvola)
echo "drag: panel window at $px,$py size ${pw}x$ph"

# What the peer offers: a small Final Cut Pro XML document.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE fcpxml>\n<fcpxml version="1.10"><event name="Peer"/></fcpxml>\n' >"$work/offer.fcpxml"
offered=$(stat -c %s "$work/offer.fcpxml")
peer_x=$(( px + pw + 60 )); peer_y=$py
"$peer" window "$work/drops" "$peer_x" "$peer_y" com.apple.finalcutpro.xml "$work/offer.fcpxml" >"$work/peer.log" 2>&1 &
pids+=($!)
wait_for 10 "$peer" locate DragPeer >/dev/null || fail "no peer window"
read -r qx qy qw qh < <("$peer" locate DragPeer)
target_x=$(( qx + qw / 2 )); target_y=$(( qy + qh / 2 ))
echo "drag: peer window at $qx,$qy"

# A tile holds its item once the panel, handed the reply, has asked for the timeline again.
readied() {
  awk -v call="$1" 'index($0, call) { asked = 1; next }
    asked && /muvRemoteTimelineDurationWithCompletionHandler/ { found = 1 } END { exit !found }' "$record"
}

# Panel points (window coordinates, y down): the tiles span y 116..196 and x 8..132 (import), 138..262
# (reconform) and 268..392 (bounce). Each is readied with a click, then dragged from its icon, its title
# and its background.
at() { echo "$(( px + $1 )),$(( py + $2 ))"; }
drops=0
for tile in "import 8 muvRemoteImportProjectWithCompletionHandler xml" \
            "reconform 138 muvRemoteImportReconformAudioWithExportSettings xml" \
            "bounce 268 muvRemoteBounceAudioWithExportSettings file"; do
  read -r tile_name left selector kind <<<"$tile"
  "$peer" pointer "move:$(at $(( left + 62 )) 156)" press release wait:300
  wait_for 20 grep -qs "$selector" "$record" || fail "the $tile_name tile asked for nothing"
  wait_for 20 readied "$selector" || fail "the $tile_name tile's item never arrived"
  for part in "icon 62 150" "title 62 179" "background 14 128"; do
    read -r name x y <<<"$part"
    x=$(( left + x ))
    "$peer" pointer "move:$(at "$x" "$y")" press wait:200 "drag:$(at $(( x + 30 )) "$y")" "drag:$target_x,$target_y" wait:300 release wait:500
    wait_for 15 test -f "$work/drops/drop-$drops.done" || fail "a drag from the $tile_name tile's $name did not reach the peer"
    folder="$work/drops/drop-$drops"
    if [ "$kind" = xml ]; then
      for type in com.apple.finalcutpro.xml com.apple.finalcutpro.xml.v1-10; do
        [ -s "$folder/$type" ] || fail "the drop from the $tile_name tile's $name has no $type"
      done
      cmp -s "$folder/com.apple.finalcutpro.xml" "$folder/com.apple.finalcutpro.xml.v1-10" \
        || fail "the drop from the $tile_name tile's $name differs between the two XML types"
      grep -q '<fcpxml' "$folder/com.apple.finalcutpro.xml" || fail "the drop from the $tile_name tile's $name holds no project"
    else
      [ -s "$folder/text_uri-list" ] || fail "the drop from the $tile_name tile's $name has no file URL"
      path="$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(open(sys.argv[1]).readline().strip()).path))' "$folder/text_uri-list")"
      [ -s "$path" ] || fail "the drop from the $tile_name tile's $name names no rendered file: $path"
    fi
    # The tiles have no plain text of their own to give: none arrives empty (a file URL may still
    # reach the peer as text through the X server's own conversions).
    if [ -n "$(find "$folder" -name 'text_plain*' -empty)" ]; then
      fail "the drop from the $tile_name tile's $name offers an empty plain text: $(ls -s "$folder" | tr '\n' ' ')"
    fi
    if [ "$kind" = xml ] && ls "$folder" | grep -q '^text_plain'; then
      fail "the drop from the $tile_name tile's $name offers plain text: $(ls "$folder" | tr '\n' ' ')"
    fi
    echo "drag: the $tile_name tile's $name reached the peer"
    drops=$(( drops + 1 ))
  done
done

# Drops on the zones (window coordinates, y down): x centres 70, 200, 330; y 130.
shares=0
for zone in "70 0" "200 1" "330 3"; do
  read -r x mode <<<"$zone"
  "$peer" pointer "move:$target_x,$target_y" press wait:200 "drag:$(( target_x - 30 )),$target_y" \
    "drag:$(at 200 200)" wait:300 "drag:$(at "$x" 130)" wait:500 release wait:500
  shares=$(( shares + 1 ))
  wait_for 15 test "$(grep -c 'muvRemoteShareDescriptionWithData' "$record")" -ge "$shares" \
    || fail "a drop on the zone of mode $mode did not reach the stand-in"
  grep 'muvRemoteShareDescriptionWithData' "$record" | tail -n 1 | grep -q "\"$offered bytes\",\"$mode\"\]" \
    || fail "the drop on the zone of mode $mode arrived with another mode or other bytes: $(grep 'muvRemoteShareDescriptionWithData' "$record" | tail -n 1)"
  echo "drag: the zone of mode $mode reached the stand-in"
done
[ -n "${MUV_DRAG_TEST_SHOW_CALLS:-}" ] && grep 'muvRemoteShareDescriptionWithData' "$record" | cut -c1-300
echo "drag: passed"
