#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt 6 (qtbase, qtserialport, qtserialbus, UiTools of qttools), libmosquitto and GoogleTest for
# 64-bit Windows from Debian's source packages, and unpacks QCustomPlot with Debian's Qt 6
# patch. The result is kept in a folder outside the tree named by a hash of its inputs (this
# script, the toolchain file, the source package versions, the compiler's version); a second
# run finds it and prints its path at once.
# Prints the prefix on its last line of standard output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${KORVEX_WINDOWS_CACHE:-$HOME/.cache/korvex-windows}
jobs=${KORVEX_WINDOWS_JOBS:-12}
src_pkgs=(qt6-base qt6-serialport qt6-serialbus qt6-tools qcustomplot mosquitto googletest)
mkdir -p "$cache/src"

versions=""
for p in "${src_pkgs[@]}"; do
  v=$(apt-cache showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | head -1)
  [ -n "$v" ] || { echo "no source package $p: run tools/windows/install-deps.sh" >&2; exit 1; }
  versions+="$p=$v;"
done
key=$( { cat "$0" "$here/mingw-w64.cmake"; echo "$versions"; x86_64-w64-mingw32-g++-posix --version | head -1; } \
  | sha256sum | cut -c1-16)
prefix="$cache/win64-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "[$(date +%H:%M:%S)] $*" >&2; }
run() { nice -n 10 "$@"; }

# Sources, fetched once per version.
cd "$cache/src"
for p in "${src_pkgs[@]}"; do
  v=$(apt-cache showsrc "$p" | sed -n 's/^Version: //p' | head -1)
  if ! ls "${p}_${v#*:}.dsc" >/dev/null 2>&1; then
    log "fetching the source of $p $v"
    apt-get source -q --download-only "$p=$v" >&2
  fi
done

work="$cache/build-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
# The toolchain file goes with the libraries: Qt's qt-cmake names it, and the tree may move.
mkdir -p "$prefix/share/korvex"
cp "$here/mingw-w64.cmake" "$prefix/share/korvex/mingw-w64.cmake"
tc="$prefix/share/korvex/mingw-w64.cmake"
unpack() { # unpack PACKAGE: its original tarball into a folder of its own; prints the source folder
  local t
  t=$(ls "$cache/src/$1"_*.orig.tar.* | head -1)
  mkdir -p "$work/src-$1"
  tar -C "$work/src-$1" -xf "$t"
  echo "src-$1/$(ls "$work/src-$1")"
}

t0=$(date +%s)
log "qtbase"
d=$(unpack qt6-base)
run cmake -S "$work/$d" -B "$work/qtbase-build" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DINPUT_openssl=no \
  -DFEATURE_tabletevent=OFF -DINPUT_opengl=dynamic >&2
run cmake --build "$work/qtbase-build" -j "$jobs" >&2
cmake --install "$work/qtbase-build" >&2

qtcmake="$prefix/bin/qt-cmake"
log "qtserialport"
d=$(unpack qt6-serialport)
run "$qtcmake" -S "$work/$d" -B "$work/serialport-build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF >&2
run cmake --build "$work/serialport-build" -j "$jobs" >&2
cmake --install "$work/serialport-build" >&2

log "qtserialbus (the Modbus TCP server)"
d=$(unpack qt6-serialbus)
run "$qtcmake" -S "$work/$d" -B "$work/serialbus-build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF >&2
run cmake --build "$work/serialbus-build" -j "$jobs" >&2
cmake --install "$work/serialbus-build" >&2

log "qttools (UiTools)"
d=$(unpack qt6-tools)
off=""
for f in assistant designer distancefieldgenerator kmap2qmap linguist pixeltool qdbus qev \
  qtattributionsscanner qtdiag qtplugininfo clang clangcpp qdoc; do
  off+=" -DFEATURE_$f=OFF"
done
# shellcheck disable=SC2086
run "$qtcmake" -S "$work/$d" -B "$work/tools-build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF $off >&2
run cmake --build "$work/tools-build" -j "$jobs" >&2
cmake --install "$work/tools-build" >&2

log "libmosquitto"
d=$(unpack mosquitto)
run cmake -S "$work/$d" -B "$work/mosquitto-build" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DWITH_TLS=OFF -DWITH_TLS_PSK=OFF -DWITH_CJSON=OFF -DWITH_BROKER=OFF -DWITH_APPS=OFF \
  -DWITH_CLIENTS=OFF -DWITH_PLUGINS=OFF -DDOCUMENTATION=OFF -DWITH_STATIC_LIBRARIES=OFF \
  -DWITH_LIB_CPP=OFF -DWITH_THREADING=OFF -DWITH_SRV=OFF >&2
run cmake --build "$work/mosquitto-build" -j "$jobs" --target libmosquitto >&2
cmake --install "$work/mosquitto-build/lib" >&2 || true
[ -f "$prefix/include/mosquitto.h" ] || cp "$work/$d/include/"*.h "$prefix/include/"
# its install rule leaves out the import library that a program links with
cp "$work/mosquitto-build/lib/libmosquitto.dll.a" "$prefix/lib/"

log "googletest"
d=$(unpack googletest)
run cmake -S "$work/$d" -B "$work/gtest-build" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >&2
run cmake --build "$work/gtest-build" -j "$jobs" >&2
cmake --install "$work/gtest-build" >&2

log "QCustomPlot"
d=$(unpack qcustomplot)
tar -C "$work/$d" -xf "$(ls "$cache/src"/qcustomplot_*.debian.tar.xz | head -1)"
(cd "$work/$d" && patch -p1 <debian/patches/02_fix_header_build.patch >&2)
mkdir -p "$prefix/qcustomplot"
cp "$work/$d/qcustomplot.cpp" "$work/$d/qcustomplot.h" "$prefix/qcustomplot/"

rm -rf "$work"
echo "built in $(($(date +%s) - t0)) s" >"$prefix/.complete"
log "Windows libraries in $prefix ($(cat "$prefix/.complete"))"
echo "$prefix"
