#!/usr/bin/env bash
# Cross-builds libogg, libvorbis, libjpeg-turbo and Lua 5.4 (the benchmarks'
# reference) from Debian's source packages as static libraries for both
# Windows targets, into deps/<triple>.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps="$here/deps"
srcdir="$deps/src"
mkdir -p "$srcdir"

all_built=1
for t in x86_64-w64-mingw32 i686-w64-mingw32; do
    for lib in libogg.a libvorbisfile.a libjpeg.a liblua5.4.a; do
        [ -f "$deps/$t/lib/$lib" ] || all_built=0
    done
done
[ "$all_built" = 1 ] && exit 0

cd "$srcdir"
for pkg in libogg libvorbis libjpeg-turbo lua5.4; do
    ls ${pkg}_*.orig.tar.* >/dev/null 2>&1 ||
        apt-get source --download-only "$pkg" </dev/null >"$deps/source-$pkg.log" 2>&1 ||
        { cat "$deps/source-$pkg.log" >&2; exit 1; }
done
unpack() {  # unpack <pkg> -> prints folder
    local tarball dir
    tarball=$(ls "$1"_*.orig.tar.* | head -n 1)
    dir="$srcdir/$1"
    if [ ! -d "$dir" ]; then
        mkdir -p "$dir"
        tar -xf "$tarball" -C "$dir" --strip-components=1
    fi
    echo "$dir"
}
ogg_src=$(unpack libogg)
vorbis_src=$(unpack libvorbis)
jpeg_src=$(unpack libjpeg-turbo)
lua_src=$(unpack lua5.4)

# Lua's own makefile, library only, on a copy per triple (it builds in its
# source folder). Headers go to include/lua5.4 as Debian installs them.
build_lua() {
    local t=$1 prefix="$deps/$1" b="$deps/build/$1/lua"
    rm -rf "$b"
    mkdir -p "$b" "$prefix/lib" "$prefix/include/lua5.4"
    cp -a "$lua_src/src" "$b/src"
    make -C "$b/src" a CC="$t-gcc-posix" AR="$t-ar rcu" RANLIB="$t-ranlib"
    cp "$b/src/liblua.a" "$prefix/lib/liblua5.4.a"
    cp "$lua_src"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h,lua.hpp} "$prefix/include/lua5.4/"
}

build_triple() {
    local t=$1 prefix="$deps/$1" tc="$here/cmake/toolchain-$1.cmake" b="$deps/build/$1"
    build_lua "$t"
    [ -f "$prefix/lib/libjpeg.a" ] && return 0
    local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release
                  -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
                  -DCMAKE_PREFIX_PATH="$prefix" -DYEM_DEPS_PREFIX="$prefix")
    cmake -S "$ogg_src" -B "$b/ogg" "${common[@]}" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$b/ogg" --target install >/dev/null
    cmake -S "$vorbis_src" -B "$b/vorbis" "${common[@]}" >/dev/null
    cmake --build "$b/vorbis" --target install >/dev/null
    cmake -S "$jpeg_src" -B "$b/jpeg" "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
          -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON >/dev/null
    cmake --build "$b/jpeg" --target install >/dev/null
}
echo "setup: cross-building libogg, libvorbis, libjpeg-turbo, Lua 5.4"
build_triple x86_64-w64-mingw32 > "$deps/build-x86_64.log" 2>&1 &
p1=$!
build_triple i686-w64-mingw32 > "$deps/build-i686.log" 2>&1 &
p2=$!
ok=1
wait $p1 || { ok=0; cat "$deps/build-x86_64.log"; }
wait $p2 || { ok=0; cat "$deps/build-i686.log"; }
[ "$ok" = 1 ] || { echo "setup: dependency build failed" >&2; exit 1; }
