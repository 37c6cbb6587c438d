#!/usr/bin/env bash
# Checks or applies .clang-format on every tracked C++ file.
#   format.sh --check   lists the files that differ, exits 1 if any do
#   format.sh --apply   formats them in place
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# Formatting differs between clang-format releases: the one the config was tuned for.
tool=${CLANG_FORMAT:-clang-format-14}
command -v "$tool" >/dev/null || tool=clang-format
if ! "$tool" --version | grep -q 'version 14\.'; then
    echo "format: need clang-format 14, found: $("$tool" --version)" >&2
    exit 2
fi

[ -f .clang-format ] || { echo "format: no .clang-format in $here" >&2; exit 2; }

files() { git ls-files -z -- '*.cpp' '*.h'; }

case "${1:-}" in
--apply)
    files | xargs -0 -r -n 50 -P "$(nproc)" "$tool" -i --style=file
    ;;
--check)
    status=0
    out=$(files | xargs -0 -r "$tool" --dry-run --Werror --ferror-limit=1 --style=file 2>&1) || status=$?
    bad=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
    if [ -n "$bad" ]; then
        echo "format: these files differ from .clang-format (run scripts/format.sh --apply):"
        echo "$bad"
        exit 1
    fi
    if [ "$status" != 0 ]; then
        printf '%s\n' "$out" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: $0 --check|--apply" >&2
    exit 2
    ;;
esac
