#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs; only the missing ones.
# Name real packages, never virtual ones (a virtual package never shows as
# installed, so every run would call the package manager again).
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config git python3 clang libclang-rt-14-dev
  # libraries
  libssl-dev openssl libsqlite3-dev sqlite3 libxml2-dev libxml2-utils libpcre2-dev
  libacl1-dev libmnl-dev libpcsclite-dev pcscd libp11-kit-dev qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools qt6-tools-dev
  fonts-dejavu-core adwaita-icon-theme
  # Qt's own texts in Polish (Debian 12 has them only in the Qt 5 package)
  qttranslations5-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev softhsm2 opensc unrtf xxd libc-bin coreutils tzdata iso-codes
  # programs the windows start (the certificate viewer, and xdg-open that
  # starts it)
  gcr xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
