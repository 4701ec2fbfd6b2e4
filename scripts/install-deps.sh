#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and play the game, and to build
# the fuzz targets (clang with its libFuzzer and sanitizer runtimes: libclang-rt-14-dev), the
# balance report's plots (python3-matplotlib), the real-window test (xvfb, xdotool, and
# imagemagick for its screenshots) and the check of the installed desktop entry (desktop-file-utils).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libglm-dev libbox2d-dev librecast-dev nlohmann-json3-dev libspdlog-dev libcli11-dev
  libopenal-dev libstb-dev fonts-dejavu-core
  desktop-file-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 python3-matplotlib
  xvfb xdotool imagemagick
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
