#!/usr/bin/env bash
# The main job: sets the machine up when needed, builds the Windows x86_64
# client with its test peer, makes the demo data set and runs the client
# under Wine (under Xvfb when no display is set) against the test peer as
# its local data server. A key sender presses Print Screen in the client's
# window, then the peer tells the client to quit.
#
# Exit code non-zero when the start-up did not finish ("Client App
# InitInstance done" missing), the client did not exit with 0, the peer
# failed or no screenshot appeared, or the screenshot is uniform (an all-black
# picture means the frame drew nothing or the capture read the wrong buffer).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
. "$here/scripts/build.sh"

tl_configure x86_64 -DTL_BUILD_TESTS=ON
echo "== building the client, the test peer, the launcher stand-in and the key sender"
cmake --build "$here/build/x86_64" --target TLClient tl_testpeer tl_standin tl_keysender </dev/null

bin="$here/build/x86_64"
demo="$here/build/demo"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rm -rf "$demo"
"$here/scripts/make-demo-data.sh" "$demo" "$bin/client/TLClient.exe" "$bin/testing/peer/tl_standin.exe" "$port"
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

cat > "$demo/peer.txt" <<PEER
# The local data server of the demo: takes the client's start-up messages,
# lets it run a few seconds, then asks it to quit.
log $(winpath "$demo/peer.log")
listen local $port
accept local 30000
wait local LSetting 1 30000
wait local LLaunch 4
delay 6000
send local LConnect 0
wait local LLaunch 3
wait local LConnect 2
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

"$wine" "$bin/testing/peer/tl_testpeer.exe" "$(winpath "$demo/peer.txt")" </dev/null >"$demo/peer.out" 2>&1 &
peer=$!
sleep 1
(cd "$demo/bin" && exec "$wine" TLClient.exe -autoconnect "127.0.0.1:$port" </dev/null >"$demo/client.log" 2>&1) &
client=$!
sleep 3
"$wine" "$bin/testing/peer/tl_keysender.exe" TessalandWinClass 20000 </dev/null || true

client_rc=0
wait "$client" || client_rc=$?
peer_rc=0
wait "$peer" || peer_rc=$?
shot=$(find "$demo/docs" -name 'Scr_*' -type f 2>/dev/null | head -n 1)

echo "client log (standard output, trace and log lines): $demo/client.log"
echo "peer log: $demo/peer.log"
echo "screenshot: ${shot:-none}"
echo "client exit code: $client_rc, peer exit code: $peer_rc"

failed=0
if ! tr -d '\r' <"$demo/client.log" | grep -qx "Client App InitInstance done"; then
    echo "FAILED: the client's start-up did not finish"; failed=1
fi
[ "$client_rc" = 0 ] || { echo "FAILED: the client exited with $client_rc"; failed=1; }
[ "$peer_rc" = 0 ] || { echo "FAILED: the peer exited with $peer_rc"; failed=1; }
if [ -z "$shot" ]; then
    echo "FAILED: no screenshot was written"; failed=1
elif ! python3 "$here/scripts/check-screenshot.py" "$shot"; then
    echo "FAILED: the screenshot shows nothing (one colour only)"; failed=1
fi
exit "$failed"
