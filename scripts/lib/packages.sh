# shellcheck shell=bash
# Installs the Debian packages that building and testing Galevox need, when
# some are missing. Sourced by scripts/run and scripts/test.
galevox_packages=(
  cmake ninja-build g++ pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libcli11-dev libfftw3-dev nlohmann-json3-dev libssl-dev
  xvfb xauth python3-matplotlib python3-numpy locales
  libnetcdf-dev libhdf5-dev zlib1g-dev python3-netcdf4 python3-xarray libtomlplusplus-dev
  pybind11-dev python3-pybind11 python3-pytest python3-venv python3-pip python3-build
  flake8 shellcheck
  libopenmpi-dev openmpi-bin
)

# The InflowWind driver beside the project (../shared/tools), used by the
# interoperability tests, needs the Fortran run time and LAPACK.
if [ -e "$(dirname "${BASH_SOURCE[0]}")/../../../shared/tools/inflowwind_driver" ]; then
  galevox_packages+=(libgfortran5 liblapack3 libblas3)
fi

# What scripts/screenshot-gui needs beyond the build: xwininfo and import.
# shellcheck disable=SC2034 # used by scripts/screenshot-gui
screenshot_packages=(xvfb xauth x11-utils imagemagick)

# Installs the given packages (default: galevox_packages) when some are missing.
ensure_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${galevox_packages[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# A locale with "," as decimal separator, so the tests can show that typed
# numbers are read with "." whatever the locale.
ensure_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE.utf-\?8$' && return 0
  [ "$(id -u)" -eq 0 ] || return 0
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
}
