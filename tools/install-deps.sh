#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and playing need; does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
  libfreetype-dev libvorbis-dev libogg-dev libboost-dev portaudio19-dev libasound2-dev libjack-jackd2-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-utils x11-apps xdotool imagemagick
  fonts-dejavu-core sox vorbis-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
