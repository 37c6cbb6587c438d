#!/usr/bin/env bash
# The test command: sets the machine up when needed, builds the Windows
# x86_64 targets and tests and runs them under Wine, compiles the i686
# libraries and programs, builds and runs the native sanitizer tests, and
# checks that every C++ file is formatted as .clang-format says.
# Every phase prints one "[phase] <name> <seconds>s" line.
#
#   test.sh                  everything
#   test.sh <kind> <lib>     one library's tests of one kind (native, x86_64,
#                            or i686, which only compiles the library)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/build.sh"

tl_phase() {  # tl_phase <name> <command...>: runs it and prints its time
    local name=$1 start=$SECONDS rc=0
    shift
    "$@" || rc=$?
    printf '[phase] %-16s %5ds\n' "$name" $((SECONDS - start))
    return $rc
}

wine_start() {
    trap '"$here/scripts/wine-session.sh" stop "$state"' EXIT
    local session
    session=$("$here/scripts/wine-session.sh" start "$state") || return 1
    eval "$session"
}

run_tests() {  # run_tests <kind> [ctest args...]
    local kind=$1
    shift
    ctest --test-dir "$here/build/$kind" --output-on-failure "$@" </dev/null
}

state="$here/build/wine-session"
total_start=$SECONDS

if [ $# -ge 2 ]; then
    kind=$1 lib=$2
    [ -f "$here/build/$kind/build.ninja" ] || case $kind in
        native) tl_phase "configure-$kind" tl_configure native -DTL_BUILD_TESTS=ON -DTL_SANITIZE=ON ;;
        x86_64) tl_phase "configure-$kind" tl_configure x86_64 -DTL_BUILD_TESTS=ON ;;
        i686) tl_phase "configure-$kind" tl_configure i686 -DTL_BUILD_TESTS=OFF ;;
        *) echo "test.sh: kind is native, x86_64 or i686" >&2; exit 2 ;;
    esac
    if [ "$kind" = i686 ]; then
        tl_phase "build-$kind" cmake --build "$here/build/$kind" --target "$lib" </dev/null
        exit 0
    fi
    tl_phase "build-$kind" cmake --build "$here/build/$kind" --target "${lib}_tests" </dev/null
    [ "$kind" = native ] || tl_phase wine-start wine_start
    tl_phase "tests-$kind" run_tests "$kind" -L "^${lib}\$"
    exit
fi

status=0
tl_phase setup "$here/scripts/setup.sh" --packages
tl_phase format "$here/scripts/format.sh" --check || status=1
tl_phase deps "$here/scripts/build-deps.sh"
tl_phase configure-x86_64 tl_configure x86_64 -DTL_BUILD_TESTS=ON
tl_phase configure-i686 tl_configure i686 -DTL_BUILD_TESTS=OFF
tl_phase configure-native tl_configure native -DTL_BUILD_TESTS=ON -DTL_SANITIZE=ON

tl_phase build-x86_64 tl_build x86_64 || status=1
tl_phase build-i686 tl_build i686 || status=1
tl_phase build-native tl_build native || status=1

echo "== native tests (address and undefined-behaviour sanitizers)"
tl_phase tests-native run_tests native || status=1
echo "== Windows x86_64 tests under Wine"
tl_phase wine-start wine_start || status=1
tl_phase tests-x86_64 run_tests x86_64 || status=1
printf '[phase] %-16s %5ds\n' total $((SECONDS - total_start))
exit $status
