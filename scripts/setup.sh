#!/usr/bin/env bash
# Installs what building and testing need, on Debian, where it is missing.
set -euo pipefail
packages=(build-essential cmake g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev qt6-base-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev xvfb xauth fonts-liberation fonts-dejavu-core qt6-translations-l10n
          librsvg2-bin desktop-file-utils appstream libxss-dev dbus-daemon x11-xserver-utils
          xscreensaver pkg-config liblcms2-dev libtiff-dev libtiff-tools imagemagick poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
