#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the sample run need.
# Idempotent: packages already present are left alone and apt is not touched.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libzip-dev uuid-dev libssl-dev
  xvfb xauth xdotool fonts-liberation tango-icon-theme imagemagick
  gdal-bin
  libxlsxwriter-dev libxml2-dev libfreexl-dev libcurl4-openssl-dev
  unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-mariadb odbc-mdbtools mariadb-server
  libreoffice-calc-nogui xdg-utils python3
  libwmf-bin fonts-urw-base35 proj-bin libproj-dev
  libxml2-utils unzip python3-pyftpdlib sqlite3 python3-dbf poppler-utils
  odbc-mdbtools python3-openssl
  libpq-dev postgresql postgresql-15 postgresql-15-postgis-3 libshp-dev
)

# The unprivileged account the tests start PostgreSQL under when they run as
# root (the server refuses to run as root).
test_user=qdtest
add_test_user() {
  if ! getent passwd "$test_user" >/dev/null; then
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
      sudo="sudo"
    fi
    $sudo useradd --system --no-create-home --shell /usr/sbin/nologin "$test_user"
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  add_test_user
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
add_test_user
