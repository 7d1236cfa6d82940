#!/usr/bin/env bash
# Real drags under a real X server (Xvfb), driven by real pointer events (XTest) from a program of our
# own (DragPeer) that has a window of its own:
#  - drag-outs: each tile is readied, then dragged from its icon, its title and its background (and its
#    icon again with the panel, then the peer, stalled on the way) to the peer's window, which must
#    receive Final Cut Pro's XML types with the same bytes under each (import and reconform) or the URL
#    of the rendered file (bounce), and never an empty plain text;
#  - drops: the peer drags Final Cut Pro XML onto each drop zone, and the stand-in must receive the
#    share call with the zone's mode (0, 1, 3);
#  - documents larger than one X request can carry (about 16 MB): drops of 20 MB and 50 MB, held still
#    over the zone before the release, released where the panel (stopped) never heard the pointer, and
#    dropped as a hand does (across another drop target and another zone, released 0.1 to 0.5 s after
#    reaching the zone, beside busy processors) on each zone in turn: each makes one
#    share call with the released zone's mode and the document's bytes (the X selection hands them
#    over in pieces);
#  - the panel answers a click and repaints while a drop whose source stopped is read, then gives it
#    up saying why; a document larger than the link carries is refused before it is read; clicks on
#    play in the first seconds after a drop, taken or refused, are answered (beside busy processes);
#  - a drop whose transfer fails, which the panel refuses without a share call, saying why; and a drop
#    on a disconnected panel, which says to connect first;
#  - a source that offers a move hears a drop the panel refused end as not taken, and one it took as
#    taken (the drag protocol's finished message).
#   XvfbDragTest.sh EXTENSION STANDIN PEER [PART]
# PART runs one part, each on a server, panel and stand-in of its own, so that the parts run side by
# side: out (the drag-outs), held (the drops on the zones, and large documents held still or released
# unheard), busy (large documents dropped as a hand does beside busy processes) or rest (the stalled
# drop, the refusals, the clicks after drops and the disconnected panel); all of them by default.
# Exits 77 (skipped) where Xvfb is missing or cannot start.
set -euo pipefail

extension="${1:?the extension executable}"
standin="${2:?the stand-in executable}"
peer="${3:?the drag peer executable}"
only="${4:-all}"
case "$only" in
  all | out | held | busy | rest) ;;
  *) echo "XvfbDragTest.sh: no part named $only (out, held, busy or rest)" >&2; exit 2 ;;
esac
runs() { [ "$only" = all ] || [ "$only" = "$1" ]; }

skip() { echo "SKIP: $*"; exit 77; }
failed= MUV_DRAG_TEST_KEEP="${MUV_DRAG_TEST_KEEP:-}"
fail() { { echo -n "FAIL: $*"; ended; echo; } >&2; failed=1; show_logs; exit 1; }
# A failed step also names the test's programs that had ended, and how: a peer killed from outside
# (by a signal) leaves the drag over no window and the pointer waiting for an answer that cannot come.
# (In this shell, not a subshell: only this shell can wait for the peer and read how it ended.)
ended() {
  local status
  if [ -n "${peer_pid:-}" ] && ! kill -0 "$peer_pid" 2>/dev/null; then
    status=0
    wait "$peer_pid" 2>/dev/null || status=$?
    if [ "$status" -gt 128 ]; then
      echo -n " (the peer had ended: killed by SIG$(kill -l $(( status - 128 ))))"
    else
      echo -n " (the peer had ended with $status)"
    fi
  fi
  if [ -n "${panel_pid:-}" ] && ! kill -0 "$panel_pid" 2>/dev/null; then echo -n " (the panel had ended)"; fi
}

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/bootstrap installs the xvfb package)"
command -v xwd >/dev/null || skip "xwd is not installed (scripts/bootstrap installs the x11-apps package)"

work="$(mktemp -d "${TMPDIR:-/tmp}/muv-xvfb-drag-XXXXXX")"
pids=()
cleanup() {
  # A program stalled by a drag that failed half-way must run again to end.
  for pid in ${panel_pid:-} ${peer_pid:-}; do kill -CONT "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; done
  # A failed run keeps its folder (logs, drops, calls) for a look afterwards; MUV_DRAG_TEST_KEEP keeps
  # every run's.
  if [ -n "$failed$MUV_DRAG_TEST_KEEP" ]; then echo "drag: the run's folder is kept in $work" >&2; else rm -rf "$work"; fi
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
# Both sides of every drag log the drag protocol's messages, for a failed run's logs and for the
# pointer driver, which moves a drag on only once its source has begun it (last, so that no other rule
# turns them off).
export QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}qt.qpa.xdnd*=true"
pattern='%{time HH:mm:ss.zzz} %{category}: %{message}'
export QT_MESSAGE_PATTERN="${QT_MESSAGE_PATTERN:-$pattern}"
echo "drag: Xvfb on display $DISPLAY"

mkdir -m 700 "$work/runtime" "$work/config" "$work/drops"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
# The test reads the programs' debug lines: the panel's status messages, the peer's transfers.
export MUV_LOG_DEBUG=1
# Leaks are checked; outside libraries that keep allocations for the life of the process are
# suppressed by name.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/../.." && pwd)/cmake/LeakSanitizer.supp:print_suppressions=0}"
# intercept_tls_get_addr=0: see Platform/Testing/TestEnvironment.cpp.
export ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_tls_get_addr=0}"

# Large documents: an event of N MB of clips. One X request carries about 16 MB (BIG-REQUESTS).
large_document() { # large_document FILE MB
  python3 - "$1" "$2" <<'PY'
import sys
size = int(sys.argv[2]) << 20
clip = '<asset-clip name="Clip {:09d}" offset="0s" duration="1001/30000s"/>\n'
with open(sys.argv[1], 'w') as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE fcpxml>\n<fcpxml version="1.10"><event name="Large">\n')
    for n in range(size // len(clip.format(0))):
        out.write(clip.format(n))
    out.write('</event></fcpxml>\n')
PY
}
# The 20 MB and 50 MB documents the drops offer, made once.
large_documents() {
  local mb
  for mb in 20 50; do
    [ -s "$work/document-$mb.fcpxml" ] || large_document "$work/document-$mb.fcpxml" "$mb"
  done
}
seconds_since() { echo "$(( $(date +%s) - $1 ))"; }

record="$work/calls.jsonl"
timeout 900 "$standin" --regions 4 --record "$record" >"$work/standin.log" 2>&1 &
standin_pid=$!
pids+=($standin_pid)
timeout 900 "$extension" >"$work/extension.log" 2>&1 &
pids+=($!)
wait_for 30 grep -qs 'muvRemoteTimelineFPSWithCompletionHandler' "$record" || fail "the panel did not connect"
panel_pid=$(pgrep -P "$!") || fail "no panel process"
# A program's window counts once it is shown (a press there then reaches it).
wait_for 10 "$peer" locate Muvola >/dev/null || fail "no panel window on the screen"
read -r px py pw ph < <("$peer" locate Muvola)
echo "drag: panel window at $px,$py size ${pw}x$ph"

# What the peer offers: a small Final Cut Pro XML document.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE fcpxml>\n<fcpxml version="1.10"><event name="Peer"/></fcpxml>\n' >"$work/offer.fcpxml"
peer_x=$(( px + pw + 60 )); peer_y=$py
# start_peer [fail]: the peer's window, offering whatever offer.fcpxml holds at each press.
peer_pid=
start_peer() {
  if [ -n "$peer_pid" ]; then
    kill -TERM "$peer_pid"
    timeout 10 tail --pid="$peer_pid" -f /dev/null || fail "the peer did not stop"
  fi
  "$peer" window "$work/drops" "$peer_x" "$peer_y" com.apple.finalcutpro.xml "$work/offer.fcpxml" "$@" >>"$work/peer.log" 2>&1 &
  peer_pid=$!
  pids+=($peer_pid)
  wait_for 10 "$peer" locate DragPeer >/dev/null || fail "no peer window"
}
start_peer
read -r qx qy qw qh < <("$peer" locate DragPeer)
target_x=$(( qx + qw / 2 )); target_y=$(( qy + qh / 2 ))
echo "drag: peer window at $qx,$qy"
# Another drop target, below the panel, that the ordinary drops cross on their way in.
# (the host's timeline strip lies just below the panel).
other_x=$(( px + pw / 2 )); other_y=$(( py + ph + 100 + 150 ))
mkdir "$work/other-drops"
"$peer" window "$work/other-drops" "$(( other_x - 150 ))" "$(( py + ph + 100 ))" >>"$work/other.log" 2>&1 &
pids+=($!)
wait_for 10 "$peer" locate "DragPeer target" >/dev/null || fail "no second drop target"

# Each drag out of the panel is released once the peer has taken it with the pointer where it is, as a
# hand waits for the cursor: the panel drops only if the last answer it has read took the drag, and
# gives the drag up otherwise.
accepted="accepted:$work/drops/accepted"
# A hand goes on once the drag shows under the pointer: each drag moves on only once its source has
# begun it (a source that began it late, with the pointer already further on, would take the moves it
# had not yet read for a drag that left, and not hear the pointer again until it moves away).
panel_begun="begun:$work/extension.log" peer_begun="begun:$work/peer.log"

# A tile holds its item once the panel, handed the reply, has asked for the timeline again.
readied() {
  awk -v call="$1" 'index($0, call) { asked = 1; next }
    asked && /muvRemoteTimelineDurationWithCompletionHandler/ { found = 1 } END { exit !found }' "$record"
}

# Panel points (window coordinates, y down): the tiles span y 116..196 and x 8..132 (import), 138..262
# (reconform) and 268..392 (bounce). Each is readied with a click, then dragged from its icon, its title
# and its background, and from its icon twice more with a side stalled (stopped) all the way to the
# peer: the panel (it reads the whole way at once when it resumes), then the peer (the panel has sent
# where the pointer entered the peer and waits for the answer while the pointer moves on, so the
# pointer's last place is heard only after a move).
at() { echo "$(( px + $1 )),$(( py + $2 ))"; }
# Which side of a drag out stopped, from the drag protocol's lines both sides logged since the marks:
# once the drag is over the peer's window, the panel sends the pointer's place (XdndPosition) only when
# the peer has answered the place before (XdndStatus), so the counts on each side name the step that
# did not come. (The panel's own windows take part in the drag too, in its own log.)
drag_out_stalled() {
  local window panel_lines peer_lines sent received answered heard
  peer_lines="$(tail -n +"$(( peer_mark + 1 ))" "$work/peer.log" | grep 'qt.qpa.xdnd' || true)"
  window=$(printf '%s\n' "$peer_lines" | grep -o 'target: [0-9]* received XdndEnter' | tail -n 1 | cut -d' ' -f2)
  if [ -z "$window" ]; then
    echo "the drag never entered the peer's window (the panel's last drag line: $(tail -n +"$(( panel_mark + 1 ))" "$work/extension.log" | grep 'qt.qpa.xdnd' | tail -n 1))"
    return
  fi
  panel_lines="$(tail -n +"$(( panel_mark + 1 ))" "$work/extension.log" | sed -n "/sending XdndEnter to target: $window\$/,\$p")"
  sent=$(printf '%s\n' "$panel_lines" | grep -c "sending XdndPosition to target: $window\$" || true)
  heard=$(printf '%s\n' "$panel_lines" | grep -c 'received XdndStatus' || true)
  received=$(printf '%s\n' "$peer_lines" | grep -c 'received XdndPosition' || true)
  answered=$(printf '%s\n' "$peer_lines" | grep -c 'sending XdndStatus' || true)
  last_sent=$(printf '%s\n' "$panel_lines" | grep "sending XdndPosition to target: $window\$" | tail -n 1 | cut -c1-12)
  if [ "$received" -lt "$sent" ]; then
    echo "the peer did not receive the panel's last place of the drag (sent at $last_sent; $received of $sent received)"
  elif [ "$answered" -lt "$received" ]; then
    echo "the peer did not answer the panel's last place of the drag ($answered of $received answered)"
  elif [ "$heard" -lt "$answered" ]; then
    echo "the panel did not read the peer's last answer ($heard of $answered read)"
  else
    echo "the panel's drag stopped following the pointer: the peer answered each of the $sent places the panel sent, the last at $last_sent, and the panel sent none for the pointer's moves after it (its last input line: $(tail -n +"$(( panel_mark + 1 ))" "$work/extension.log" | grep 'qt.qpa' | tail -n 1))"
  fi
}
drops=0
if runs out; then
  for tile in "import 8 muvRemoteImportProjectWithCompletionHandler xml" \
              "reconform 138 muvRemoteImportReconformAudioWithExportSettings xml" \
              "bounce 268 muvRemoteBounceAudioWithExportSettings file"; do
    read -r tile_name left selector kind <<<"$tile"
    "$peer" pointer "move:$(at $(( left + 62 )) 156)" press release
    wait_for 60 grep -qs "$selector" "$record" || fail "the $tile_name tile asked for nothing"
    wait_for 60 readied "$selector" || fail "the $tile_name tile's item never arrived"
    for part in "icon 62 150" "title 62 179" "background 14 128" "icon 62 150 panel $panel_pid" \
                "icon 62 150 peer $peer_pid"; do
      read -r name x y stalled stalled_pid <<<"$part"
      x=$(( left + x ))
      stall=() resume=()
      if [ -n "$stalled" ]; then
        name="$name (the $stalled stalled)" stall=("stop:$stalled_pid") resume=("continue:$stalled_pid")
      fi
      started=$(date +%s)
      panel_mark=$(wc -l <"$work/extension.log") peer_mark=$(wc -l <"$work/peer.log")
      "$peer" pointer "move:$(at "$x" "$y")" press wait:200 "drag:$(at $(( x + 30 )) "$y")" "$panel_begun" "${stall[@]}" \
        "drag:$target_x,$target_y" "${resume[@]}" "$accepted" release \
        || fail "the peer did not take a drag from the $tile_name tile's $name: $(drag_out_stalled)"
      wait_for 30 test -f "$work/drops/drop-$drops.done" || fail "a drag from the $tile_name tile's $name did not reach the peer"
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
      echo "drag: the $tile_name tile's $name reached the peer in $(seconds_since "$started") s"
      drops=$(( drops + 1 ))
    done
  done
fi

# Drops on the zones (window coordinates, y down): x centres 70, 200, 330; y 130. Each is released once
# the panel has answered with the pointer over the zone, as a hand waits for the cursor to show that the
# drop will be taken: a source drops where the target last heard the pointer was, or gives the drag up
# where the target has not yet taken it.
answered="answered:$work/drops/answers"
shared() { grep -c 'muvRemoteShareDescriptionWithData' "$record" || true; }
shared_at_least() { [ "$(shared)" -ge "$1" ]; }
drop_on_zone() { # drop_on_zone X
  "$peer" pointer "move:$target_x,$target_y" press "$peer_begun" "drag:$(( target_x - 30 )),$target_y" \
    "drag:$(at 200 200)" wait:300 "drag:$(at "$1" 130)" "$answered" release \
    || fail "the panel did not answer a drag over the zone at $1, 130"
}
# A held drop: still over the zone for a while, nudged by one pixel, then released.
drop_held_on_zone() { # drop_held_on_zone X
  "$peer" pointer "move:$target_x,$target_y" press "$peer_begun" "drag:$(( target_x - 30 )),$target_y" \
    "drag:$(at 200 200)" wait:300 "drag:$(at "$1" 130)" wait:1500 "drag:$(at "$1" 131)" "$answered" release \
    || fail "the panel did not answer a drag over the zone at $1, 130"
}
# An ordinary drop, as a hand makes it: pressed in the peer, across the other drop target, into the
# panel over another zone, held there until the cursor shows the panel takes the drag (the panel has
# answered: a source that has heard no answer from the panel gives the drag up at the release), onto
# the zone, and released a moment later (PAUSE ms, 100 by default) whether or not the panel has
# answered there yet.
drop_ordinary_on_zone() { # drop_ordinary_on_zone X [PAUSE]
  local across=200
  [ "$1" -eq 200 ] && across=330
  "$peer" pointer "move:$target_x,$target_y" press "$peer_begun" "drag:$(( target_x - 30 )),$target_y" \
    "drag:$other_x,$other_y" "drag:$(at "$across" 130)" "$answered" "drag:$(at "$1" 130)" "wait:${2:-100}" release \
    || fail "the panel did not answer a drag over the zone at $across, 130"
}
# A drop released while the panel does not run: answered over the zone at 200, then (the panel
# stopped) moved on to the zone at X and released there; the panel runs again once the source has let
# go. The drop is handled late, at a place the panel never heard from the source.
drop_unheard_on_zone() { # drop_unheard_on_zone X
  "$peer" pointer "move:$target_x,$target_y" press "$peer_begun" "drag:$(( target_x - 30 )),$target_y" \
    "drag:$(at 200 130)" "$answered" "stop:$panel_pid" "drag:$(at "$1" 130)" wait:200 release wait:300 \
    "continue:$panel_pid" || fail "the peer could not drag to the zone at $1, 130"
}
# The peer hands a large document over in pieces, and only when the drop asks for it.
handed_over() { grep -c 'bytes in pieces' "$work/peer.log" || true; }
# expect_share MODE SECONDS: the next share call carries offer.fcpxml's bytes (size and digest) and MODE.
shares=0
expect_share() {
  local size digest
  size=$(stat -c %s "$work/offer.fcpxml")
  digest=$(sha256sum "$work/offer.fcpxml" | cut -d' ' -f1)
  shares=$(( shares + 1 ))
  wait_for "$2" shared_at_least "$shares" || fail "a drop of $size bytes on the zone of mode $1 did not reach the stand-in"
  [ "$(shared)" -eq "$shares" ] || fail "one drop made more than one share call"
  grep 'muvRemoteShareDescriptionWithData' "$record" | tail -n 1 | grep -q "\"$size bytes sha256 $digest\",\"$1\"\]" \
    || fail "the drop of $size bytes on the zone of mode $1 arrived with another mode or other bytes: $(grep 'muvRemoteShareDescriptionWithData' "$record" | tail -n 1)"
}
# Every processor busy, beside what the machine already runs: a busy process for each processor that
# nothing else runs on now (at least one). Where other programs already keep the processors busy (a
# parallel test run), more would only slow the programs under test, not make the processors busier.
busy_start() {
  local running fewest=
  for _ in 1 2 3 4 5; do
    # Runnable now, without the reader of the count.
    running=$(( $(cut -d' ' -f4 /proc/loadavg | cut -d/ -f1) - 1 ))
    [ -z "$fewest" ] || [ "$running" -lt "$fewest" ] && fewest=$running
    sleep 0.1
  done
  local idle=$(( $(nproc) - fewest ))
  [ "$idle" -ge 1 ] || idle=1
  busy=()
  for _ in $(seq "$idle"); do { while :; do :; done; } & busy+=($!); pids+=($!); done
  echo "drag: ${#busy[@]} busy processes beside $fewest running on $(nproc) processors"
}

drop_large() { # drop_large MB X MODE HOW [PAUSE]
  local before started
  cp "$work/document-$1.fcpxml" "$work/offer.fcpxml"
  before=$(handed_over)
  started=$(date +%s)
  "drop_$4_on_zone" "$2" ${5:+"$5"}
  expect_share "$3" 120
  [ "$(handed_over)" -gt "$before" ] || fail "the drop of $1 MB was not handed over in pieces"
  large_drops=$(( large_drops + 1 ))
  echo "drag: $4 drop of $(stat -c %s "$work/offer.fcpxml") bytes on the zone of mode $3 arrived whole in $(seconds_since "$started") s"
}

# The zones, and large documents dropped on them: held still over the zone and released where the
# panel never heard the pointer (held), then as a hand drops them beside busy processes (busy).
if runs held; then
  for zone in "70 0" "200 1" "330 3"; do
    read -r x mode <<<"$zone"
    drop_on_zone "$x"
    expect_share "$mode" 15
    echo "drag: the zone of mode $mode reached the stand-in"
  done

  # Large documents (more than one X request carries): held drops of 20 MB and 50 MB, and one released
  # unheard here; ten ordinary drops of both over the zones in turn in the busy part. Each arrives
  # whole, once, with the released zone's mode.
  large_documents
  large_drops=0
  drop_large 20 70 0 held
  drop_large 50 330 3 held
  # Released where the panel never heard the pointer: the drop goes to the zone under the release.
  drop_large 20 70 0 unheard
  echo "drag: $large_drops of $large_drops large drops arrived whole with the released zone's mode"
fi
if runs busy; then
  large_documents
  large_drops=0
  # Ten in a row beside busy processors, released 0.1 to 0.5 s after reaching the zone: the zones in
  # turn, the sizes by turns, so that the first six make every pair.
  busy_start
  zones=("70 0" "200 1" "330 3") sizes=(20 50) pauses=(100 300 500 200 400)
  for n in $(seq 0 9); do
    read -r x mode <<<"${zones[n % 3]}"
    drop_large "${sizes[n % 2]}" "$x" "$mode" ordinary "${pauses[n % 5]}"
  done
  kill "${busy[@]}"
  echo "drag: $large_drops of $large_drops large drops arrived whole with the released zone's mode"
fi

# A drop the panel reads while it answers clicks, drops it refuses, and a disconnected panel.
if runs rest; then
  large_documents
  # The panel goes on while a drop is read: a drop whose source stops handing it over (the peer holds
  # back every piece after its first few) leaves the panel answering a click on play, its picture
  # changing, and is given up with the reason once nothing has come for a while.
  play_calls() { grep -c 'muvRemotePlayAt\|muvRemoteStop' "$record" || true; }
  # Counted anew at each try: a call that comes after the peer has let go is seen too.
  play_calls_more() { [ "$(play_calls)" -gt "$1" ]; }
  click_answered() { # click_answered WHAT [AFTER]: a click on play, AFTER ms from now, makes a play or stop call within 8 s
    local before
    before=$(play_calls)
    "$peer" pointer "wait:${2:-0}" "move:$(at 119 93)" press wait:80 release || fail "the peer could not click"
    wait_for 8 play_calls_more "$before" || fail "a click on play $1 was not answered"
  }
  panel_picture() { xwd -silent -name Muvola >"$work/picture-$1.xwd" || fail "no picture of the panel"; }
  picture_changed() { panel_picture after; ! cmp -s "$work/picture-before.xwd" "$work/picture-after.xwd"; }
  mark=$(wc -l <"$work/extension.log")
  messages_since_mark() { tail -n +"$(( mark + 1 ))" "$work/extension.log" | grep -o 'Status message: .*' || true; }
  # Held back from the start of the drop, so that the panel is still reading, however quick the first
  # pieces were.
  held_back() { grep -c 'holding back the drag' "$work/peer.log" || true; }
  cp "$work/document-50.fcpxml" "$work/offer.fcpxml"
  before=$(held_back)
  touch "$work/drops/stall"
  drop_ordinary_on_zone 70 300
  held_back_more() { [ "$(held_back)" -gt "$1" ]; }
  wait_for 30 held_back_more "$before" || fail "the peer did not hold back the drop's data"
  panel_picture before
  standin_mark=$(wc -l <"$work/standin.log")
  click_answered "while a stalled drop was read"
  # Answered while the read still waits for the source, not once it has given up: the stand-in had the
  # click's call before the panel gave the read up. (Each log line begins with its time, to the
  # millisecond, in the same form.)
  first_line() { # first_line FILE AFTER PATTERN: the time of the first line after line AFTER that matches
    tail -n +"$(( $2 + 1 ))" "$1" | grep "$3" | head -n 1 | cut -c1-23 || true
  }
  played=$(first_line "$work/standin.log" "$standin_mark" 'muvRemotePlayAt\|muvRemoteStop')
  given_up=$(first_line "$work/extension.log" "$mark" "no piece came from the drag's source")
  [ -n "$played" ] || fail "the stand-in did not log the click's call"
  [ -z "$given_up" ] || [[ "$played" < "$given_up" ]] \
    || fail "a click was answered only once the stalled drop was given up: the call at $played, the read given up at $given_up"
  wait_for 8 picture_changed || fail "the panel did not repaint while a stalled drop was read"
  wait_for 30 grep -q 'Status message: The XML source stopped sending' "$work/extension.log" \
    || fail "a stalled drop was not given up with its reason: $(messages_since_mark)"
  rm "$work/drops/stall"
  [ "$(shared)" -eq "$shares" ] || fail "a stalled drop was sent on"
  echo "drag: the panel answered a click while a stalled drop was read, and gave the drop up saying why"

  # A document the link cannot carry is refused as soon as its source announces its size, saying so.
  large_document "$work/offer.fcpxml" 129
  before=$(handed_over)
  mark=$(wc -l <"$work/extension.log")
  drop_ordinary_on_zone 200 300
  wait_for 10 grep -q 'Status message: The dropped XML is too large' "$work/extension.log" \
    || fail "a drop larger than the link carries was not refused: $(messages_since_mark)"
  [ "$(handed_over)" -eq "$before" ] || fail "a drop larger than the link carries was read before it was refused"
  [ "$(shared)" -eq "$shares" ] || fail "a drop larger than the link carries was sent on"
  echo "drag: a drop larger than the link carries was refused at once"

  # A click in the first seconds after a drop is answered, beside busy processors. The drag began with
  # a press in the peer, which took the keyboard then: the click activates the panel and is a click all
  # the same.
  clicks=0
  cp "$work/document-20.fcpxml" "$work/offer.fcpxml"
  busy_start
  for delay in 500 1000 1500 2000 2500; do
    drop_ordinary_on_zone 330 200
    expect_share 3 120
    click_answered "$delay ms after a drop" "$delay"
    clicks=$(( clicks + 1 ))
  done
  kill "${busy[@]}"
  echo "drag: $clicks of $clicks clicks on play after drops were answered"

  # The peer gives up the transfer of the too-large drop the panel stopped reading: the target's
  # choice, which the peer logs as information, not as its own error.
  wait_for 30 grep -q 'A drop target stopped reading' "$work/peer.log" \
    || fail "the peer did not give up the transfer of the refused drop"
  ! grep -q '<Error> A drop target stopped reading' "$work/peer.log" \
    || fail "the peer logged the panel's refusal of a drop as an error"

  # A source that offered a move hears how each drop ended (it deletes what it dragged only for a drop
  # taken): a drop refused as too large ends not taken, one taken ends taken.
  finished() { grep -c "finished the drop: $1" "$work/peer.log" || true; }
  finished_more() { [ "$(finished "$1")" -ge "$2" ]; }
  too_large() { grep -c 'Status message: The dropped XML is too large' "$work/extension.log" || true; }
  too_large_more() { [ "$(too_large)" -gt "$1" ]; }
  start_peer move
  large_document "$work/offer.fcpxml" 129
  not_taken=$(finished 'not taken') taken=$(finished 'taken with') before=$(too_large)
  drop_ordinary_on_zone 200 300
  wait_for 10 too_large_more "$before" || fail "a drop larger than the link carries, offered for a move, was not refused"
  wait_for 10 finished_more 'not taken' $(( not_taken + 1 )) \
    || fail "the refused drop was not finished towards its source as not taken: $(grep 'finished the drop' "$work/peer.log" | tail -n 1)"
  [ "$(finished 'taken with')" -eq "$taken" ] || fail "the refused drop was finished towards its source as taken"
  cp "$work/document-20.fcpxml" "$work/offer.fcpxml"
  drop_ordinary_on_zone 330 200
  expect_share 3 120
  wait_for 10 finished_more 'taken with' $(( taken + 1 )) || fail "a drop taken was not finished towards its source as taken"
  [ "$(finished 'not taken')" -eq $(( not_taken + 1 )) ] || fail "a drop taken was finished towards its source as not taken"
  echo "drag: a source offering a move heard the refused drop end not taken and the drop taken end taken"

  # A drop whose transfer fails is refused with a message and no share call.
  not_taken=$(finished 'not taken') taken=$(finished 'taken with')
  start_peer fail
  errors_before=$(grep -c '<Error>' "$work/extension.log" || true)
  drop_on_zone 200
  wait_for 60 grep -q 'Status message: The XML source refused the drop' "$work/extension.log" \
    || fail "a drop whose transfer failed was not refused with its reason"
  # The other program's refusal, which the person is told of, is information, not an error.
  grep -q "<Info> Could not read the dropped com.apple.finalcutpro.xml: the drag's source refused to convert it" \
    "$work/extension.log" || fail "the panel's log does not say, as information, why the drop's transfer failed"
  errors_after=$(grep -c '<Error>' "$work/extension.log" || true)
  [ "$(( errors_after - errors_before ))" -eq 0 ] \
    || fail "a refused drop was logged as $(( errors_after - errors_before )) errors, not none"
  [ "$(shared)" -eq "$shares" ] || fail "a drop whose transfer failed was sent on"
  echo "drag: a drop whose transfer failed was refused"
  # A click in the first seconds after a refused drop is answered as well, twice at each pause.
  refused() { grep -c 'Status message: The XML source refused the drop' "$work/extension.log" || true; }
  refused_more() { [ "$(refused)" -gt "$1" ]; }
  clicks=0
  busy_start
  for delay in 500 1000 1500 2000 2500 500 1000 1500 2000 2500; do
    before=$(refused)
    drop_ordinary_on_zone 200 200
    wait_for 60 refused_more "$before" || fail "a drop whose transfer failed was not refused: $(messages_since_mark)"
    click_answered "$delay ms after a refused drop" "$delay"
    clicks=$(( clicks + 1 ))
  done
  kill "${busy[@]}"
  [ "$(shared)" -eq "$shares" ] || fail "a drop whose transfer failed was sent on"
  echo "drag: $clicks of $clicks clicks on play after refused drops were answered"
  wait_for 10 finished_more 'not taken' $(( not_taken + 1 + clicks )) \
    || fail "of $(( 1 + clicks )) drops whose transfer failed, $(( $(finished 'not taken') - not_taken )) were finished towards their source as not taken"
  [ "$(finished 'taken with')" -eq "$taken" ] || fail "a drop whose transfer failed was finished towards its source as taken"

  # Disconnected, a drop (here one whose transfer fails as well) says to connect first, and only that.
  # A drag that enters the panel afterwards, held there until the panel has answered, shows that the drop
  # has been handled.
  kill -TERM "$standin_pid"
  wait_for 30 grep -q 'MUV is disconnected' "$work/extension.log" || fail "the panel did not see the stand-in go"
  mark=$(wc -l <"$work/extension.log")
  messages_since_mark() { tail -n +"$(( mark + 1 ))" "$work/extension.log" | grep -o 'Status message: .*' || true; }
  messages_at_least() { [ "$(messages_since_mark | wc -l)" -ge "$1" ]; }
  drop_ordinary_on_zone 70
  "$peer" pointer "move:$target_x,$target_y" press "$peer_begun" "drag:$(( target_x - 30 )),$target_y" \
    "drag:$(at 200 200)" "$answered" "drag:$(( px + pw + 30 )),$(( py + ph / 2 ))" wait:300 release \
    || fail "the disconnected panel did not answer a drag"
  wait_for 30 messages_at_least 3 || fail "the panel did not answer the drags while disconnected: $(messages_since_mark)"
  [ "$(messages_since_mark | sort -u)" = "Status message: Connect to MUV first" ] \
    || fail "a drop on a disconnected panel showed: $(messages_since_mark | tr '\n' '|')"
  echo "drag: a drop on a disconnected panel said to connect first"
  [ -n "${MUV_DRAG_TEST_SHOW_CALLS:-}" ] && grep 'muvRemoteShareDescriptionWithData' "$record" | cut -c1-300
fi
echo "drag: passed ($only)"
