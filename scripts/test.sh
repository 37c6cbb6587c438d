#!/usr/bin/env bash
# The test command: sets the machine up when needed, builds the Windows
# x86_64 targets and tests and runs them under Wine, compiles the i686
# libraries and programs, and builds and runs the native sanitizer tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
. "$here/scripts/build.sh"

tl_configure x86_64 -DTL_BUILD_TESTS=ON
tl_configure i686 -DTL_BUILD_TESTS=OFF
tl_configure native -DTL_BUILD_TESTS=ON -DTL_SANITIZE=ON

state="$here/build/wine-session"
trap '"$here/scripts/wine-session.sh" stop "$state"' EXIT
session=$("$here/scripts/wine-session.sh" start "$state")
eval "$session"

status=0
tl_build x86_64 || status=1
tl_build i686 || status=1
tl_build native || status=1

echo "== native tests (address and undefined-behaviour sanitizers)"
ctest --test-dir "$here/build/native" --output-on-failure </dev/null || status=1
echo "== Windows x86_64 tests under Wine"
ctest --test-dir "$here/build/x86_64" --output-on-failure </dev/null || status=1
exit $status
