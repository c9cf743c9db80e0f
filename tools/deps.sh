# Installs the Debian packages the project needs (sourced by run.sh and test.sh).
# Only missing packages are installed; works as root and through sudo.

LUMORA_RUN_PACKAGES="build-essential cmake ninja-build pkg-config libsdl2-dev libglew-dev libglm-dev libstb-dev
  libfreetype-dev libimgui-dev libgl1-mesa-dri xvfb xauth fonts-dejavu-core fonts-liberation"
LUMORA_TEST_PACKAGES="$LUMORA_RUN_PACKAGES libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  libbox2d-dev libsdl2-mixer-dev dpkg-dev file python3 desktop-file-utils lintian man-db
  xdotool x11-utils xfonts-base"
# The Debian packages (tools/package-deb.sh).
LUMORA_PACKAGE_PACKAGES="$LUMORA_RUN_PACKAGES dpkg-dev file fonts-dejavu-core fonts-liberation"
# The Windows build (tools/windows/build.sh): cross compilers, wine, and what builds the
# libraries from Debian's source packages.
LUMORA_WINDOWS_PACKAGES="build-essential cmake ninja-build pkg-config dpkg-dev g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine64 wine xvfb xauth libglm-dev googletest xdotool x11-utils"

# New build folders are made for Ninja (a folder made before keeps its generator): it
# starts a target's sources as soon as the headers they need exist, not after everything
# the target links is built, which keeps both processors busy.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
# The web build (tools/web/build.sh): emscripten, the browser the tests run in, and what
# fetches and unpacks source packages.
LUMORA_WEB_PACKAGES="emscripten binaryen chromium python3 nodejs build-essential cmake ninja-build pkg-config ccache
  dpkg-dev xz-utils libglm-dev googletest"

lumora_install_packages() {
  local wanted="$1" missing=() package
  for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
