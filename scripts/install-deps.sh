#!/usr/bin/env bash
# Installs the Debian 12 packages ScaleDesk needs to build, test and run, when missing.
# fonts-wqy-microhei: a font with Chinese characters, so the Chinese interface renders
# under Xvfb and in screenshots.
# The Debian package: dpkg-dev and file (dpkg-shlibdeps computes its dependencies),
# librsvg2-bin (renders the PNG icons), desktop-file-utils, appstream and lintian (check it).
# clang 14 builds the fuzz targets; clang-format and clang-tidy of the same version check the
# sources (scripts/check-format.sh, scripts/check-tidy.sh).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-serialport-dev
    libgl-dev libvulkan-dev libicu-dev libxlsxwriter-dev libminizip-dev zlib1g-dev libbenchmark-dev
    postgresql
    xvfb xauth fonts-wqy-microhei
    dpkg-dev file librsvg2-bin desktop-file-utils appstream lintian
    clang clang-14 clang-format-14 clang-tidy-14
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
