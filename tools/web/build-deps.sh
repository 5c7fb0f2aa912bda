#!/usr/bin/env bash
# Builds the libraries of the browser build as static emscripten libraries,
# from Debian's own source packages, into PREFIX (lib/, include/, lib/cmake/):
#   zlib, libpng, freetype, harfbuzz, fribidi, SDL2, Box2D: what the app links.
# Sources come from `apt-get source` (tools/web/setup-web.sh adds the deb-src
# entry); nothing else is downloaded, and emscripten's own "ports" are never
# used. Single-threaded throughout: no -pthread anywhere.
#
#   tools/web/build-deps.sh PREFIX        (JOBS=N to limit parallel jobs)
#
# Sources go to PREFIX/../src, build trees to PREFIX/../obj. A second run with
# the same source versions, emscripten and script returns at once.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
PREFIX="$(realpath -m "$1")"
TOP="$(dirname "$PREFIX")"
SRC="$TOP/src"
OBJ="$TOP/obj"
JOBS="${JOBS:-$(nproc)}"
SCRIPT="$(realpath "${BASH_SOURCE[0]}")"
STAMP="$PREFIX/share/oxyra-webdeps/stamp"
# emcc's optimising link step runs acorn under node; Debian installs it in
# /usr/share/nodejs, which a node from outside Debian does not search.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# Debian source package names. libpng needs zlib; freetype zlib; harfbuzz
# freetype.
PACKAGES=(zlib libpng1.6 freetype harfbuzz fribidi libsdl2 box2d)

for tool in emcmake emcc cmake ninja apt-get apt-cache dpkg-source; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run tools/web/setup-web.sh" >&2; exit 1; }
done

# All source versions apt knows for PKG, newest first (Debian ordering).
source_versions() {
  local versions v sorted=() i j
  mapfile -t versions < <(apt-cache showsrc --only-source "$1" 2>/dev/null |
                          awk '/^Version:/ { print $2 }' | sort -u)
  for v in "${versions[@]}"; do
    sorted+=("$v")
    for ((i = ${#sorted[@]} - 1; i > 0; i--)); do
      j=$((i - 1))
      dpkg --compare-versions "${sorted[i]}" gt "${sorted[j]}" || break
      v="${sorted[i]}"; sorted[i]="${sorted[j]}"; sorted[j]="$v"
    done
  done
  printf '%s\n' "${sorted[@]}"
}

# What the prefix is built from: the script, the compiler and the versions on
# offer. A changed source package, emscripten or script means a rebuild.
stamp_text() {
  local p
  echo "script $(sha256sum "$SCRIPT" | cut -d' ' -f1)"
  echo "emcc $(emcc --version 2>/dev/null | head -1)"
  for p in "${PACKAGES[@]}"; do
    echo "$p $(source_versions "$p" | tr '\n' ' ')"
  done
}

wanted_stamp="$(stamp_text)"
for p in "${PACKAGES[@]}"; do
  if ! grep -q "^$p [^ ]" <<<"$wanted_stamp"; then
    echo "apt knows no source package $p: run tools/web/setup-web.sh (deb-src entry)" >&2
    exit 1
  fi
done
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$wanted_stamp" ]; then
  echo "web dependencies in $PREFIX are up to date"
  exit 0
fi

# The prefix is rebuilt from scratch, so it must be ours (or empty).
if [ -d "$PREFIX" ] && [ -n "$(ls -A "$PREFIX")" ] && [ ! -d "$PREFIX/share/oxyra-webdeps" ]; then
  echo "$PREFIX is not empty and was not made by this script; not touching it" >&2
  exit 1
fi
mkdir -p "$SRC" "$OBJ"
rm -rf "$PREFIX"
mkdir -p "$PREFIX"

apt_opts=(-qq)
# As root apt drops to the _apt user for downloads, which may not be allowed
# to write here; it then warns and downloads as root anyway.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)

# Downloads and unpacks the newest version of PKG that the mirrors actually
# serve: a security archive may list a version whose source it does not carry.
# apt-get skips files it has already downloaded and verified. Prints the
# source tree's path.
fetch_source() {
  local pkg="$1" ver dsc dir log="$OBJ/apt-source-$1.log"
  : >"$log"
  while read -r ver; do
    if ! (cd "$SRC" && apt-get source "${apt_opts[@]}" --download-only "$pkg=$ver") >>"$log" 2>&1; then
      echo "  $pkg $ver: source not on the mirror, trying an older version" >&2
      continue
    fi
    dsc="$(printf '%s_%s.dsc' "$pkg" "${ver#*:}")"
    dir="$SRC/${dsc%.dsc}"
    rm -rf "$dir"
    # apt has verified the files against the signed index; dpkg-source would
    # only look for a keyring that a build machine needs not have.
    dpkg-source -q --no-check -x "$SRC/$dsc" "$dir" >/dev/null
    echo "$pkg $ver" >>"$PREFIX/share/oxyra-webdeps/versions"
    echo "$dir"
    return 0
  done < <(source_versions "$pkg")
  cat "$log" >&2
  echo "no version of $pkg could be downloaded" >&2
  return 1
}

# Configures, builds and installs one CMake project for emscripten.
# Release with -O2; static only; finds its dependencies only in PREFIX (the
# toolchain appends emscripten's sysroot to CMAKE_FIND_ROOT_PATH after it).
cmake_build() {
  local name="$1" src="$2"
  shift 2
  rm -rf "${OBJ:?}/$name"
  EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" emcmake cmake -S "$src" -B "$OBJ/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    "$@" >"$OBJ/$name.configure.log" 2>&1 || {
      tail -30 "$OBJ/$name.configure.log" >&2
      echo "$name: configure failed, log: $OBJ/$name.configure.log" >&2
      return 1
    }
  cmake --build "$OBJ/$name" -j "$JOBS" \
    >"$OBJ/$name.build.log" 2>&1 || {
      tail -30 "$OBJ/$name.build.log" >&2
      echo "$name: build failed, log: $OBJ/$name.build.log" >&2
      return 1
    }
  cmake --install "$OBJ/$name" >"$OBJ/$name.install.log" 2>&1
}

build_zlib() {
  # Debian's zlib source drops win32/, which zlib's CMake file needs even off
  # Windows; Debian itself builds with ./configure, and so does this.
  rm -rf "${OBJ:?}/zlib"
  cp -a "$1" "$OBJ/zlib"
  (cd "$OBJ/zlib" &&
    CFLAGS="-O2" emconfigure ./configure --static --prefix="$PREFIX" --libdir="$PREFIX/lib" &&
    emmake make -j "$JOBS" libz.a &&
    emmake make install) >"$OBJ/zlib.build.log" 2>&1 || {
      tail -30 "$OBJ/zlib.build.log" >&2
      echo "zlib: build failed, log: $OBJ/zlib.build.log" >&2
      return 1
    }
}

build_libpng1.6() {
  # Consumers use CMake's FindPNG (PNG::PNG, which brings ZLIB::ZLIB along).
  cmake_build libpng "$1" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
}

build_freetype() {
  # zlib as Debian builds it: freetype's bundled inflate leaves some zlib
  # symbols global, which clash with libz.a in one link. Colour (PNG) glyphs
  # and harfbuzz-driven autohinting are left out, so nothing else is needed.
  cmake_build freetype "$1" \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_harfbuzz() {
  # HB_NO_MT: single-threaded, no locking; Threads is kept from being found
  # so no -pthread reaches the exported target.
  cmake_build harfbuzz "$1" \
    -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_HAVE_GRAPHITE2=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON -DCMAKE_CXX_FLAGS="-DHB_NO_MT"
}

build_libsdl2() {
  cmake_build sdl2 "$1" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

build_fribidi() {
  # Debian builds fribidi with its shipped ./configure; the Unicode tables
  # come generated in the tarball, so only lib/ (and the .pc file) is built.
  # Its config.sub predates WebAssembly: any host other than the build
  # machine makes configure cross-compile instead of running test programs.
  rm -rf "${OBJ:?}/fribidi"
  cp -a "$1" "$OBJ/fribidi"
  (cd "$OBJ/fribidi" &&
    CFLAGS="-O2" emconfigure ./configure --host=i686-pc-linux-gnu \
      --enable-static --disable-shared --disable-docs --prefix="$PREFIX" --libdir="$PREFIX/lib" &&
    emmake make -C lib -j "$JOBS" &&
    emmake make -C lib install &&
    emmake make install-pkgconfigDATA) >"$OBJ/fribidi.build.log" 2>&1 || {
      tail -30 "$OBJ/fribidi.build.log" >&2
      echo "fribidi: build failed, log: $OBJ/fribidi.build.log" >&2
      return 1
    }
}

build_box2d() {
  cmake_build box2d "$1" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

# Links one program against every library through the installed CMake files,
# then makes sure the link line asks for no emscripten port and no threads
# (a port would try to download, and -pthread changes the whole memory model).
link_check() {
  local dir="$OBJ/linkcheck"
  rm -rf "$dir"
  mkdir -p "$dir/src"
  cat >"$dir/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(linkcheck CXX)
find_package(SDL2 2.26 CONFIG REQUIRED)
find_package(box2d 2.4 CONFIG REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
# HarfBuzz's installed CMake file names a wrong include folder; both it and
# fribidi are found by hand, as cmake/Web.cmake does.
find_path(HARFBUZZ_INCLUDE hb.h PATH_SUFFIXES harfbuzz REQUIRED)
find_library(HARFBUZZ_LIBRARY harfbuzz REQUIRED)
find_path(FRIBIDI_INCLUDE fribidi.h PATH_SUFFIXES fribidi REQUIRED)
find_library(FRIBIDI_LIBRARY fribidi REQUIRED)
add_executable(linkcheck main.cpp)
target_include_directories(linkcheck PRIVATE ${HARFBUZZ_INCLUDE} ${FRIBIDI_INCLUDE})
target_link_libraries(linkcheck PRIVATE SDL2::SDL2 box2d::box2d ${HARFBUZZ_LIBRARY}
                      Freetype::Freetype ZLIB::ZLIB ${FRIBIDI_LIBRARY} PNG::PNG)
EOF
  cat >"$dir/src/main.cpp" <<'EOF'
#include <SDL.h>
#include <box2d/box2d.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <png.h>
int main() {
  b2World world(b2Vec2(0.0f, -10.0f));
  world.Step(1.0f / 60.0f, 6, 2);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_destroy_read_struct(&png, nullptr, nullptr);
  FT_Library ft = nullptr;
  FT_Init_FreeType(&ft);
  FT_Face face = nullptr;
  FT_New_Face(ft, "missing.ttf", 0, &face);  // links freetype and its zlib
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_destroy(buffer);
  FriBidiCharType type = fribidi_get_bidi_type(0x05D0);
  FT_Done_FreeType(ft);
  return SDL_Init(SDL_INIT_VIDEO) == 0 && FRIBIDI_IS_RTL(type) ? 0 : 1;
}
EOF
  if ! { emcmake cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" >"$dir/configure.log" 2>&1 &&
         cmake --build "$dir/build" -v >"$dir/build.log" 2>&1; }; then
    tail -n 30 "$dir/configure.log" "$dir/build.log" >&2
    echo "link check failed, logs in $dir" >&2
    return 1
  fi
  if grep -E -e '-s ?USE_[A-Z0-9_]+=[1-9]|-pthread|USE_PTHREADS' "$dir/build.log" >&2; then
    echo "link check: the link line above pulls in an emscripten port or threads" >&2
    return 1
  fi
  if grep -rE -e '-s ?USE_[A-Z0-9_]+|-pthread' "$PREFIX/lib/cmake" >&2; then
    echo "link check: an installed CMake file asks for a port or threads" >&2
    return 1
  fi
}

mkdir -p "$PREFIX/share/oxyra-webdeps"
: >"$PREFIX/share/oxyra-webdeps/versions"
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
total_start=$(date +%s.%N)

declare -A TREE
start=$(date +%s.%N)
for p in "${PACKAGES[@]}"; do
  TREE[$p]="$(fetch_source "$p")"
done
printf '%-41s %6s s\n' "sources (download, unpack)" "$(elapsed "$start")"

build_one() {
  local p="$1" start
  start=$(date +%s.%N)
  "build_$p" "${TREE[$p]}"
  printf '%-12s %-28s %6s s\n' "$p" "$(awk -v p="$p" '$1 == p { print $2 }' \
    "$PREFIX/share/oxyra-webdeps/versions")" "$(elapsed "$start")"
}

# SDL2 needs none of the others, and most of its time is a long serial chain
# of configure checks (one emcc link each), so it runs beside the rest.
build_one libsdl2 >"$OBJ/libsdl2.out" 2>&1 &
sdl2_pid=$!
trap 'kill "$sdl2_pid" 2>/dev/null || true' EXIT
for p in zlib libpng1.6 freetype harfbuzz fribidi box2d; do
  build_one "$p"
done
if ! wait "$sdl2_pid"; then
  cat "$OBJ/libsdl2.out" >&2
  exit 1
fi
trap - EXIT
cat "$OBJ/libsdl2.out"

start=$(date +%s.%N)
link_check
printf '%-41s %6s s\n' "link check" "$(elapsed "$start")"
printf '%-41s %6s s\n' "total" "$(elapsed "$total_start")"

echo "$wanted_stamp" >"$STAMP"
