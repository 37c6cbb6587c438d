#!/usr/bin/env bash
# The main job: sets the machine up when needed, builds the Windows x86_64
# programs and runs the client under Wine (under Xvfb when no display is set).
# Until the client exists, runs the programs and checks that do exist.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
. "$here/scripts/build.sh"

tl_configure x86_64 -DTL_BUILD_TESTS=ON
tl_build x86_64

state="$here/build/wine-session"
if [ -n "${DISPLAY:-}" ]; then
    export TL_KEEP_DISPLAY=1
fi
trap '"$here/scripts/wine-session.sh" stop "$state"' EXIT
session=$("$here/scripts/wine-session.sh" start "$state")
eval "$session"

client="$here/build/x86_64/client/TLClient.exe"
if [ -x "$client" ]; then
    cd "$(dirname "$client")"
    exec /usr/lib/wine/wine64 "$client" "$@" </dev/null
fi

echo "TLClient is not built yet: the client application does not exist so far."
echo "TLConnect is built: build/x86_64/launcher/TLConnect.exe <connect files>."
echo "Running what exists: TLConnect without a connect file, the platform smoke check and the tests."
/usr/lib/wine/wine64 "$here/build/x86_64/launcher/TLConnect.exe" </dev/null
echo "TLConnect exited with $?"
ctest --test-dir "$here/build/x86_64" --output-on-failure </dev/null
