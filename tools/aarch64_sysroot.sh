#!/usr/bin/env bash
# The 64-bit ARM libraries the cross build links that the cross compiler
# does not bring (tinfo, vterm, vectorscan, utf8proc, GoogleTest): Debian's arm64 -dev packages,
# downloaded and unpacked into DIR rather than installed, so that the build
# machine's own packages stay as they are. Only the static libraries are
# kept, so that the programs and tests run under qemu-user with nothing but
# the cross compiler's C library.
#
# Needs arm64 among dpkg's architectures (`dpkg --add-architecture arm64;
# apt-get update`, as .ci/run does). Usage: aarch64_sysroot.sh DIR
set -euo pipefail
dir=$1
packages=(libncurses-dev:arm64 libvterm-dev:arm64 libvectorscan-dev:arm64 libutf8proc-dev:arm64 libgtest-dev:arm64)
stamp="$dir/.packages"
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "${packages[*]}" ] && exit 0

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "$0: arm64 is not one of dpkg's architectures;" \
    "run: dpkg --add-architecture arm64 && apt-get update" >&2
  exit 1
fi
rm -rf "$dir"
mkdir -p "$dir"
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT
# Downloaded as the user running this, into a directory only it can write.
(cd "$debs" && apt-get download -q -o APT::Sandbox::User="$(id -un)" "${packages[@]}")
for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$dir"; done
# The shared libraries' links point into packages that are not here.
find "$dir/usr/lib" -name '*.so' -delete
echo "${packages[*]}" >"$stamp"
