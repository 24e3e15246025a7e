#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build needs and this machine lacks.
set -euo pipefail
packages=(cmake ninja-build g++ liblzf-dev libgtest-dev libbenchmark-dev zlib1g-dev libeigen3-dev libglm-dev libpng-dev libturbojpeg0-dev libsquish-dev libosmesa6-dev libbullet-dev libccd-dev libnanoflann-dev libmimalloc-dev libdeflate-dev libmuparser-dev libenet-dev librecast-dev libsamplerate0-dev libsoxr-dev libprotobuf-dev pkg-config ccache lld)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
