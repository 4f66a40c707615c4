# Shared by ./run and ./test (sourced): installs what is missing, then configures and builds.
# Every step is idempotent and quick when nothing changed.

VORTRACK_PACKAGES=(
  g++ cmake make pkg-config
  libglfw3-dev libglew-dev libglm-dev libassimp-dev libbullet-dev libfreetype-dev
  libsoil-dev libstb-dev libsdl2-mixer-dev libmpg123-dev libasound2-dev libmp3lame-dev libgtest-dev
  libx11-dev libgl1-mesa-dri libglx-mesa0 fonts-liberation
  xvfb xdotool imagemagick
  # the bench: its command line and the plot of its per-frame log
  libcli11-dev gnuplot-nox
  # the settings file
  libtomlplusplus-dev
  # the Debian package (dpkg-shlibdeps, file, lintian's check), the desktop entry's check, the
  # software-centre entry's check and the manual page's
  dpkg-dev file lintian desktop-file-utils appstream man-db
)

# What the suite needs besides: Debian's clang with its libFuzzer and sanitizer run-times for the
# fuzz runs (tools/fuzz.sh too), and clang-format for the layout check (tools/check-format.sh).
# The game's own build needs none of it.
VORTRACK_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev clang-format)

# vortrack_install [PACKAGE...]: installs whichever of the packages (the game's by default) are
# missing.
vortrack_install() {
  local missing=()
  local p
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${VORTRACK_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # A fresh machine may have empty package lists.
  "${sudo[@]}" apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" || return 1
}

# vortrack_configure DIR [CMAKE_OPTION...]: writes DIR's build files with the options given when
# it has none yet.
vortrack_configure() {
  local dir=$1
  shift
  # A configure that failed leaves a cache but no build files: configure again until it succeeds.
  if [ ! -f "$dir/Makefile" ] && [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || return 1
  fi
}

# vortrack_build [DIR [CMAKE_OPTION...]]: builds everything (the game, its content, the test suite,
# the bench) into DIR (build/ by default).
vortrack_build() {
  local dir=${1:-build}
  shift $(($# > 0 ? 1 : 0))
  vortrack_configure "$dir" "$@" || return 1
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" || return 1
}

# vortrack_build_game: builds the game and its run-time tree only into build/, which is what
# playing needs; the test suite and the bench come with the next vortrack_build.
vortrack_build_game() {
  vortrack_configure build || return 1
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target vortrack || return 1
}

# vortrack_build_fuzz [DIR]: installs clang and builds the fuzz targets of the file readers into
# DIR (build-fuzz/ by default; fuzz/CMakeLists.txt), a tree of their own.
vortrack_build_fuzz() {
  vortrack_install "${VORTRACK_FUZZ_PACKAGES[@]}" || return 1
  local dir=${1:-build-fuzz}
  if [ ! -f "$dir/Makefile" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTRACK_FUZZ=ON || return 1
  fi
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" || return 1
}
