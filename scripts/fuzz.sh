#!/usr/bin/env bash
# Runs one fuzz target for longer than the test command's short pass.
#
#   fuzz.sh TARGET [MINUTES]    (default 10 minutes; TARGET e.g. fuzz_propdb)
#   fuzz.sh --list
#
# Builds the target in the native clang sanitizer tree (build/native), starts
# from the target's seed corpus (fuzz/corpus/<name>) plus what earlier runs
# found (build/fuzz-work/<name>/corpus), and keeps every crash, leak or
# timeout input in build/fuzz-work/<name>/crashes. A crash found goes into
# that library's tests as a fixture before its fix. The last lines printed
# are libFuzzer's totals: executions (number_of_executed_units) and the
# coverage reached (cov:, ft:).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/build.sh"

build="$here/build/native"
[ -f "$build/build.ninja" ] || tl_configure native
if [ "${1:-}" = --list ]; then
    sed -n 's/^tl_fuzz_target(\([a-z_0-9]*\) .*/\1/p' "$here/fuzz/CMakeLists.txt"
    exit 0
fi
target=${1:?"usage: fuzz.sh TARGET [MINUTES] (fuzz.sh --list names them)"}
minutes=${2:-10}
name=${target#fuzz_}

cmake --build "$build" --target "$target" </dev/null >"$build/fuzz-build-$name.log" 2>&1 ||
    { cat "$build/fuzz-build-$name.log"; exit 1; }
work="$here/build/fuzz-work/$name"
mkdir -p "$work/corpus" "$work/crashes"
seeds=()
[ -d "$here/fuzz/corpus/$name" ] && seeds+=("$here/fuzz/corpus/$name")
# New inputs go to the work corpus only; the seeds in the repository stay.
"$build/fuzz/$target" "$work/corpus" "${seeds[@]}" -max_total_time=$((minutes * 60)) \
    -artifact_prefix="$work/crashes/" -print_final_stats=1 -rss_limit_mb=2048 -timeout=25 \
    </dev/null >"$work/run.log" 2>&1 || status=$?
grep -E "^#[0-9]+\s+DONE|^stat::number_of_executed_units|^stat::peak_rss_mb|^==.*ERROR|^SUMMARY|Test unit written" \
    "$work/run.log" || true
ls "$work/crashes"
exit "${status:-0}"
