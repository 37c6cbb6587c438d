#!/usr/bin/env bash
# The test command: sets the machine up when needed, builds the Windows
# x86_64 targets and tests and runs them under Wine, compiles the i686
# libraries and programs, builds the native sanitizer tests and fuzz targets
# in one clang tree and runs them, and checks that every C++ file is
# formatted as .clang-format says.
# Every phase prints one "[phase] <name> <seconds>s" line.
#
#   test.sh                  everything
#   test.sh <kind> <lib>     one library's tests of one kind (native, x86_64,
#                            or i686, which only compiles the library)
#   test.sh fuzz <target>    one fuzz target's short pass (or: fuzz all)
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
    # Under Wine a failed program runs once more: veskGfx_tests still crashes
    # now and then in the Wine heap during combined runs (open); a second
    # failure fails the run.
    local again=()
    [ "$kind" = native ] || again=(--repeat until-pass:2)
    ctest --test-dir "$here/build/$kind" --output-on-failure -j "$(nproc)" "${again[@]}" "$@" </dev/null
}

# The fuzz targets' regression and smoke pass: the seed corpus, then a fixed
# number of mutations from a fixed seed, so the pass is the same every time.
# New inputs go to a scratch folder; the corpus in the repository stays.
fuzz_one() {  # fuzz_one <target>: leaves pass-<name>.log and .rc in the build
    local build="$here/build/native" name=${1#fuzz_} runs scratch rc=0
    # The script targets compile or load a program per input, the game skin
    # loads some two hundred pictures per input.
    case $name in script_*) runs=300 ;; game_skin) runs=1000 ;; *) runs=5000 ;; esac
    scratch=$(mktemp -d)
    "$build/fuzz/$1" "$scratch" "$here/fuzz/corpus/$name" -runs=$runs -seed=1 -timeout=25 \
        -rss_limit_mb=2048 </dev/null >"$build/pass-$name.log" 2>&1 || rc=$?
    rm -rf "$scratch"
    echo "$rc" >"$build/pass-$name.rc"
}

# Each target runs on one core: as many at once as there are cores.
fuzz_pass() {  # fuzz_pass <target|all>
    local build="$here/build/native" status=0 target name
    local targets=("$1")
    [ "$1" = all ] && mapfile -t targets < <("$here/scripts/fuzz.sh" --list)
    for target in "${targets[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
        fuzz_one "$target" &
    done
    wait
    for target in "${targets[@]}"; do
        name=${target#fuzz_}
        if [ "$(cat "$build/pass-$name.rc")" = 0 ]; then
            printf '  %-24s %s\n' "$target" "$(grep -E '^#[0-9]+\s+DONE' "$build/pass-$name.log" | sed 's/ *exec.*//')"
        else
            echo "  $target FAILED:"
            grep -E -A30 '^==[0-9]+==.*ERROR|^SUMMARY' "$build/pass-$name.log" | head -60
            status=1
        fi
    done
    return $status
}

state="$here/build/wine-session"
total_start=$SECONDS

if [ $# -ge 2 ] && [ "$1" = fuzz ]; then
    [ -f "$here/build/native/build.ninja" ] || tl_phase configure-native tl_configure native
    tl_phase build-fuzz cmake --build "$here/build/native" --target "$([ "$2" = all ] && echo fuzz_targets || echo "$2")" </dev/null
    tl_phase tests-fuzz fuzz_pass "$2"
    exit
fi

if [ $# -ge 2 ]; then
    kind=$1 lib=$2
    # Quick once the libraries are built; a new checkout needs them first.
    [ "$kind" = native ] || tl_phase deps "$here/scripts/build-deps.sh"
    [ -f "$here/build/$kind/build.ninja" ] || case $kind in
        native) tl_phase "configure-$kind" tl_configure native ;;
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
tl_phase configure-native tl_configure native

tl_phase build-x86_64 tl_build x86_64 || status=1
tl_phase build-i686 tl_build i686 || status=1
tl_phase build-native tl_build native || status=1

echo "== native tests (address and undefined-behaviour sanitizers)"
tl_phase tests-native run_tests native || status=1
echo "== fuzz targets, short pass on their corpora (clang, address and undefined-behaviour sanitizers)"
tl_phase tests-fuzz fuzz_pass all || status=1
echo "== Windows x86_64 tests under Wine"
tl_phase wine-start wine_start || status=1
tl_phase tests-x86_64 run_tests x86_64 || status=1
printf '[phase] %-16s %5ds\n' total $((SECONDS - total_start))
exit $status
