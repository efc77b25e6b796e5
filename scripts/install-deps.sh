#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build, tests and tools need
# that are missing. Runs as root (or through sudo when available).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev
  libsdl2-dev libfreetype-dev libfontconfig1-dev libharfbuzz-dev fonts-dejavu-core fonts-ipafont-gothic libpng-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libpixman-1-dev ffmpeg
  libopenimageio-dev openimageio-tools
  xvfb xdotool x11-utils libx11-dev libxi-dev
  libcurl4-openssl-dev python3-aiosmtpd openssl
  doxygen python3 groff-base desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q || true
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
