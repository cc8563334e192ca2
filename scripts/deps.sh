#!/usr/bin/env bash
# Installs what the build and every test layer need on a fresh Debian machine.
# Idempotent: packages already present are not touched, and apt is only asked
# when something is missing.
set -euo pipefail

PKGS=(
  build-essential g++ clang cmake ninja-build ccache pkg-config dpkg-dev
  libsdl2-dev zlib1g-dev libpng-dev libjpeg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 libz-mingw-w64-dev
  wine64 xvfb xauth libgl1-mesa-dri libglx-mesa0 libgl1 mesa-utils
  zip unzip libgif-dev libfreetype-dev fonts-dejavu-core libsquish-dev libassimp-dev
  valgrind python3-pil libstb-dev libsdl2-image-dev
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"

# The mingw builds of libpng and libjpeg-turbo come from Debian's source
# packages, so the machine needs deb-src entries.
ensure_deb_src() {
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    $SUDO tee /etc/apt/sources.list.d/tavro-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    return 0
  fi
  return 1
}

need_update=0
ensure_deb_src && need_update=1
[ ${#missing[@]} -gt 0 ] && need_update=1
if [ "$need_update" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "deps: system packages ready"
