#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libegl1 libegl-mesa0 libgl1-mesa-dri libopengl-dev libegl-dev libgl-dev
  libboost-dev libassimp-dev libstb-dev libcli11-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # twhost's allocator, told to keep its heap in transparent huge pages
  libjemalloc-dev
  clang libclang-rt-14-dev
  imagemagick python3 python3-jsonschema
  chromium python3-pytest
  # make test-farm: a one-node Slurm on loopback, and GNU parallel
  slurmd slurmctld slurm-client munge parallel
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
