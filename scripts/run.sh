#!/usr/bin/env bash
# The main job: sets the machine up when needed, builds the Windows x86_64
# client with its test peer, makes the demo data set and runs the client
# under Wine (under Xvfb when no display is set) against the test peer as
# its local data server and game server. The peer plays the demo's scenario
# (testing/peer/demo.scenario): it names itself as the game server, sends
# the level, the island's terrain and the objects, takes the named shots
# (build/demo/shots/NN-<name>.tga) and tells the client to quit.
#
# Ends with a summary (frames drawn, triangles in the last frame, the shots,
# the objects, particle sources and particles drawn in the objects shot,
# the client's "absent" lines, both exit codes). Exit code non-zero when the
# start-up did not finish ("Client App InitInstance done" missing), the
# client did not exit with 0, the peer failed, a shot is missing or fails
# scripts/check-screenshot.py (every one with probes of the demo frame's
# caption bar and its panel's colours, the shot named "map" also with --map,
# --shadow and the triangle count the client logged for it, the one named "coast"
# with --coast, those of the level's world and the "minimap" shot with
# --minimap, the "minimap" shot also with --minimap-layers (its marks
# counted over the "ping" shot too), the one named
# "objects" with --object regions of the demo's building and walker and at
# least one particle drawn, the one named
# "cutscene" with --cutscene and no panel probe, the one named "snow" with
# --minimap and --snow against the "minimap" shot before it), one of the autostart
# macro's three shots (makro1-3.tga in the
# documents folder) is missing or uniform or shows the view of the shot
# before it, the "macro-low" or "flight" shot shows the view of the
# "entered" one, the demo log is missing, not finished or without "Frame"
# lines, or a log line the scenario
# requires is not in the client's log.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
. "$here/scripts/build.sh"

tl_configure x86_64 -DTL_BUILD_TESTS=ON
echo "== building the client, the test peer, the launcher stand-in and the demo graphic set and cut-scene writers"
cmake --build "$here/build/x86_64" --target TLClient tl_testpeer tl_standin tl_demogfx tl_seqdemo </dev/null

bin="$here/build/x86_64"
demo="$here/build/demo"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
server_port=$(free_port)
while [ "$server_port" = "$port" ]; do server_port=$(free_port); done
rm -rf "$demo"
"$here/scripts/make-demo-data.sh" "$demo" "$bin/client/TLClient.exe" "$bin/testing/peer/tl_standin.exe" "$port"
mkdir -p "$demo/scenario" "$demo/shots"
python3 "$here/testing/fixtures/make_terrain.py" --island "$demo/scenario/island.ter" "$demo"
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

cat > "$demo/peer.txt" <<PEER
# The local data server and game server of the demo: the scenario owns the
# timeline.
log $(winpath "$demo/peer.log")
listen local $port
listen server $server_port
play $(winpath "$here/testing/peer/demo.scenario") $(winpath "$demo/scenario") $(winpath "$demo/docs") $(winpath "$demo/shots")
exit
PEER

state="$here/build/wine-session"
if [ -n "${DISPLAY:-}" ]; then
    export TL_KEEP_DISPLAY=1
fi
trap '"$here/scripts/wine-session.sh" stop "$state"' EXIT
session=$("$here/scripts/wine-session.sh" start "$state")
eval "$session"
wine=/usr/lib/wine/wine64
# The demo starts as a fresh installation. The prefix's per-user temporary
# folder is shared with the test programs, whose clients leave script
# archives compiled from their own data there: with one present the demo
# skips its pre-compile and its source list refuses that archive.
find "$WINEPREFIX/drive_c/users" -ipath '*/temp/quillmarsh/tessaland/*.zbc' -type f -delete 2>/dev/null || true
find "$WINEPREFIX/drive_c/users" -ipath '*/temp/quillmarsh/tessaland/cardbitmapcache.bin' -type f -delete \
    2>/dev/null || true
find "$WINEPREFIX/drive_c/users" -ipath '*/temp/quillmarsh/tessaland/demolog.txt' -type f -delete 2>/dev/null || true

# The demo's graphic set: the tables and the registry bank of the three
# classes' slabs (testing/peer/TlDemoGfx.cpp).
"$wine" "$bin/testing/peer/tl_demogfx.exe" "$(winpath "$demo/Data/Base")" </dev/null >"$demo/demogfx.out" 2>&1 ||
    { cat "$demo/demogfx.out"; echo "FAILED: the demo graphic set"; exit 1; }
# The demo's cut-scene: Data/Base/Sequences/Demo.seq and Setup.ini
# (testing/peer/TlSeqDemo.cpp), which the scenario's "sequence" step starts.
"$wine" "$bin/testing/peer/tl_seqdemo.exe" "$(winpath "$demo")" </dev/null >"$demo/seqdemo.out" 2>&1 ||
    { cat "$demo/seqdemo.out"; echo "FAILED: the demo cut-scene"; exit 1; }

"$wine" "$bin/testing/peer/tl_testpeer.exe" "$(winpath "$demo/peer.txt")" </dev/null >"$demo/peer.out" 2>&1 &
peer=$!
sleep 1
(cd "$demo/bin" && exec "$wine" TLClient.exe -autoconnect "127.0.0.1:$port" </dev/null >"$demo/client.log" 2>&1) &
client=$!

client_rc=0
wait "$client" || client_rc=$?
peer_rc=0
wait "$peer" || peer_rc=$?
tr -d '\r' <"$demo/client.log" >"$demo/client.txt"
tr -d '\r' <"$demo/peer.log" >"$demo/peer-log.txt" 2>/dev/null || true

failed=0
fail() { echo "FAILED: $*"; failed=1; }
if ! grep -qx "Client App InitInstance done" "$demo/client.txt"; then
    fail "the client's start-up did not finish"
fi
[ "$client_rc" = 0 ] || fail "the client exited with $client_rc"
[ "$peer_rc" = 0 ] || fail "the peer exited with $peer_rc ($(grep -m1 '^error' "$demo/peer-log.txt" 2>/dev/null || true))"

# The demo's frame window "Demo" at (20, 20) (scripts/demo/DemoPanel.zsl):
# its caption bar, in the skin's caption colours, comes out as one grey
# (137, 137, 137) along the bar in this Wine prefix; probed right of the
# caption text, left of the caption buttons.
panel_probe=(--probe 200,30,137,137,137,8)
# The demo panel is the first page of the frame's tab control: its top
# left corner sits at (28, 66) on the screen. Its blue (32, 64, 128)
# inside, below its status box. The UI device keeps 4 bits a channel, so
# the probe expects the colour as it comes back from them: (34, 68, 136).
# The panel's OK button at (10, 110) in it, 80 x 24: the skin's white face
# beside its caption.
panel_probe+=(--probe 208,286,34,68,136,8 --probe 48,181,255,255,255,8)
# The panel's scroll window (at (10, 240) in it, 150 x 100) shows its
# vertical bar at its right edge: the track between the arrow buttons has
# the skin's BG_Scrollbar colour, the system scroll-bar colour, which the
# Wine prefix sets to white ("Scrollbar"="255 255 255"); the up button's
# grey frame beside it shows that the bar is there.
panel_probe+=(--probe 180,346,255,255,255,8 --probe 186,314,171,171,171,8)
# The panel's edit (at (165, 240) in it, 145 x 25) on the skin's window
# colour, right of its text "type here".
panel_probe+=(--probe 318,318,255,255,255,8)
# The panel's progress bar (at (165, 275) in it, 145 x 20) at 60 of 100:
# its filled part in the bar's own magenta.
panel_probe+=(--probe 208,351,255,0,255,8)
# The panel's list (at (165, 40) in it, 145 x 60) with its first row
# "Wood" selected: right of the text the row has the skin's BG_Selection
# colour, the system highlight colour, (48, 150, 250) in this Wine prefix,
# (51, 153, 255) after the device's 4 bits a channel.
panel_probe+=(--probe 308,112,51,153,255,8)
# The game mode's graph (scripts/demo/main.zsl) at (600, 450), 64 x 64,
# with a red line from its corner (0, 0) to (63, 63).
for k in 4 20 36 52; do
    panel_probe+=(--probe $((600 + k)),$((450 + k)),255,0,0,8)
done

# The shots in the order the peer took them, each with the client's line
# for its picture (same order).
mapfile -t shots < <(sed -n 's/^shot //p' "$demo/peer-log.txt" 2>/dev/null)
mapfile -t shot_lines < <(grep -o 'screenshot .*: frame [0-9]*, triangles -\?[0-9]*.*' "$demo/client.txt" || true)
echo "== shots"
for i in "${!shots[@]}"; do
    name=${shots[$i]}
    file="$demo/shots/$name.tga"
    triangles=$(sed -n 's/.*, triangles \(-\?[0-9]*\),.*/\1/p' <<<"${shot_lines[$i]:-}")
    echo "$file (triangles ${triangles:-unknown})"
    args=("$file" "${panel_probe[@]}")
    case $name in
    [0-9][0-9]-map) args+=(--map --triangles "${triangles:-0}") ;;
    [0-9][0-9]-coast) args+=(--coast) ;;
    # The cut-scene hides the UI, the demo frame with it.
    [0-9][0-9]-cutscene) args=("$file" --cutscene) ;;
    esac
    # The minimap from the level's terrain on (not under a cut-scene).
    case $name in
    [0-9][0-9]-map | [0-9][0-9]-coast | [0-9][0-9]-sky | [0-9][0-9]-objects | [0-9][0-9]-ping | [0-9][0-9]-minimap | \
        [0-9][0-9]-snow)
        args+=(--minimap) ;;
    esac
    # The same view with the server's snow: flakes against the minimap shot.
    case $name in
    [0-9][0-9]-minimap) snow_reference=$file ;;
    [0-9][0-9]-snow) args+=(--snow "${snow_reference:-$demo/shots/no-minimap-shot.tga}") ;;
    esac
    # The sun's shadow beside the island's block (testing/fixtures/make_terrain.py).
    case $name in
    [0-9][0-9]-map) args+=(--shadow) ;;
    esac
    # The island's scape layer at its centre.
    case $name in
    [0-9][0-9]-ping) ping_shot=$file ;;
    [0-9][0-9]-minimap) args+=(--minimap-layers ${ping_shot:+--marks-also "$ping_shot"}) ;;
    esac
    # The demo's building and walker (testing/peer/TlDemoObjects.cpp) before
    # the start camera: the roof's tiles, the walker's coat and its cloth
    # banner where they stand, and the chimney's smoke among the particles
    # drawn.
    case $name in
    [0-9][0-9]-objects)
        args+=(--object 430,195,500,235,roof,300 --object 382,228,402,262,coat,100
            --object 366,218,386,242,banner,60)
        objects_drawn=$(sed -n 's/.*\(objects listed: [0-9]*, particle sources drawn: [0-9]*, particles drawn: [0-9]*\).*/\1/p' \
            <<<"${shot_lines[$i]:-}")
        particles=$(sed -n 's/.*, particles drawn: \([0-9]*\).*/\1/p' <<<"$objects_drawn")
        [ "${particles:-0}" -gt 0 ] || fail "shot $name: no particles drawn (${objects_drawn:-no counts logged})"
        ;;
    esac
    [ -f "$file" ] || { fail "shot $name was not saved"; continue; }
    python3 "$here/scripts/check-screenshot.py" "${args[@]}" || fail "shot $name"
done
[ "${#shots[@]}" -gt 0 ] || fail "no shot was taken"
# The autostart macro's shots, in the documents folder.
echo "== macro shots"
for name in makro1 makro2 makro3; do
    file=$(find "$demo/docs" -name "$name.tga" -type f | head -n 1)
    [ -n "$file" ] || { fail "the macro's $name.tga was not saved"; continue; }
    echo "$file"
    python3 "$here/scripts/check-screenshot.py" "$file" || fail "macro shot $name"
done
# The tour moved the view between its shots: the level camera, the low
# camera, the view after the glide.
macro_shot() { find "$demo/docs" -name "$1.tga" -type f | head -n 1; }
for pair in "makro1 makro2" "makro2 makro3"; do
    read -r first second <<<"$pair"
    [ -n "$(macro_shot "$first")" ] && [ -n "$(macro_shot "$second")" ] || continue
    python3 "$here/scripts/compare-shots.py" "$(macro_shot "$first")" "$(macro_shot "$second")" ||
        fail "the macro's $first and $second show the same view"
done
# The peer's shots of the views the macro's camera and the benchmark flight
# moved, against the first one from the level camera.
entered_shot=$(find "$demo/shots" -name '[0-9][0-9]-entered.tga' | head -n 1)
for moved in macro-low flight; do
    file=$(find "$demo/shots" -name "[0-9][0-9]-$moved.tga" | head -n 1)
    [ -n "$file" ] && [ -n "$entered_shot" ] || { fail "no $moved or entered shot to compare"; continue; }
    python3 "$here/scripts/compare-shots.py" "$entered_shot" "$file" || fail "the $moved shot shows the level camera's view"
done
while IFS= read -r text; do
    grep -qF -- "$text" "$demo/client.txt" || fail "the client's log lacks the required line \"$text\""
done < <(sed -n 's/^require //p' "$demo/peer-log.txt" 2>/dev/null)
# The benchmark flight's log ("SGameCmd" 48), stopped at shutdown.
demolog=$(find "$WINEPREFIX/drive_c/users" -ipath '*/temp/quillmarsh/tessaland/demolog.txt' -type f | head -n 1)
if [ -z "$demolog" ]; then
    fail "no demolog.txt in the temporary folder"
else
    # Whole reads into variables: a reader that stops early (head, grep -q)
    # would break the pipe of a long log and, with pipefail, fail the check.
    demolog_text=$(tr -d '\r' <"$demolog")
    [[ $demolog_text == "Demo log started on "* ]] || fail "demolog.txt lacks its first line"
    [ "$(sed '/^$/d' <<<"$demolog_text" | tail -n 1)" = 'DemoLog finished' ] || fail "demolog.txt is not finished"
    # The flight drove the camera: one line a frame.
    [[ $'\n'$demolog_text == *$'\nFrame '* ]] || fail "demolog.txt has no Frame lines"
fi
# The pre-compile run and the start-up leave the card-bitmap cache.
if ! find "$WINEPREFIX/drive_c/users" -ipath '*/temp/quillmarsh/tessaland/cardbitmapcache.bin' -type f | grep -q .; then
    fail "no cardbitmapcache.bin in the temporary folder"
fi

frames=$(sed -n 's/.*frames drawn: \([0-9]*\), triangles in the last frame: \([0-9]*\).*/\1 \2/p' "$demo/client.txt" | tail -n 1)
absent=$(grep -ci 'absent' "$demo/client.txt" || true)
echo "== summary"
echo "client log (standard output, trace and log lines): $demo/client.log"
echo "peer log: $demo/peer.log"
echo "frames drawn: ${frames% *}, triangles in the last frame: ${frames#* }"
echo "shots: ${shots[*]:-none} (in $demo/shots)"
echo "objects shot: ${objects_drawn:-no counts logged}"
echo "\"absent\" lines in the client log: $absent"
grep -i 'absent' "$demo/client.txt" | sed 's/^/    /' || true
echo "client exit code: $client_rc, peer exit code: $peer_rc"
exit "$failed"
