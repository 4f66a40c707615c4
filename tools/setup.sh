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

vortrack_install() {
  local missing=()
  local p
  for p in "${VORTRACK_PACKAGES[@]}"; do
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

# vortrack_build [DIR [CMAKE_OPTION...]]: builds into DIR (build/ by default), configuring it with
# the options given when it has no build files yet.
vortrack_build() {
  local dir=${1:-build}
  shift $(($# > 0 ? 1 : 0))
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  # A configure that failed leaves a cache but no build files: configure again until it succeeds.
  if [ ! -f "$dir/Makefile" ] && [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || return 1
  fi
  cmake --build "$dir" -j "$jobs" || return 1
}
