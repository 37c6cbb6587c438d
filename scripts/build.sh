# Sourced: configure and build helpers shared by the test and main commands.
tl_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

tl_configure() {  # tl_configure <x86_64|i686|native> [cmake args...]
    local kind=$1; shift
    local args=(-G Ninja -S "$tl_root" -B "$tl_root/build/$kind" -DCMAKE_BUILD_TYPE=RelWithDebInfo
                -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    case $kind in
        # Clang: libFuzzer comes with it, so one tree serves the tests and
        # the fuzz targets.
        native) args+=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTL_BUILD_TESTS=ON
                       -DTL_SANITIZE=ON -DTL_STRESS_VM_STACK=ON) ;;
        *) args+=(-DCMAKE_TOOLCHAIN_FILE="$tl_root/cmake/toolchain-$kind-w64-mingw32.cmake") ;;
    esac
    cmake "${args[@]}" "$@" </dev/null >"$tl_root/build/configure-$kind.log" 2>&1 ||
        { cat "$tl_root/build/configure-$kind.log"; return 1; }
}

tl_build() {  # tl_build <kind>
    echo "== building $1"
    cmake --build "$tl_root/build/$1" </dev/null
}
mkdir -p "$tl_root/build"
# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$tl_root" CCACHE_NOHASHDIR=1
