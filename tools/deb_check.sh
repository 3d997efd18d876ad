#!/usr/bin/env bash
# Installs the Debian package that `make deb` built, runs the installed
# program, removes the package and checks that nothing of it is left: what
# CI does with the package. Needs the superuser (sudo is used otherwise).
#
# Usage: tools/deb_check.sh PACKAGE.deb
set -euo pipefail
deb=$1
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

fail() {
  echo "deb_check: $*" >&2
  exit 1
}

# A static program depends on nothing.
depends=$(dpkg-deb -f "$deb" Depends)
[ -z "$depends" ] || fail "the package depends on: $depends"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kivo ./usr/share/man/man1/kivo.1 ./usr/share/bash-completion/completions/kivo \
  ./usr/share/doc/kivo/README.md ./usr/share/doc/kivo/docs/host.md; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done

$sudo dpkg -i "$deb"
mapfile -t installed < <(dpkg -L kivo)
version=$(/usr/bin/kivo --version </dev/null)
echo "installed: $version"
[[ $version == "kivo "* ]] || fail "kivo --version printed \"$version\""
bash -c 'source /usr/share/bash-completion/completions/kivo && complete -p kivo' >/dev/null ||
  fail "the completion does not load"

$sudo dpkg -r kivo
status=$(dpkg-query -W -f='${db:Status-Abbrev}' kivo 2>/dev/null || true)
[[ -z $status || $status == "un "* ]] || fail "after removal the package is \"$status\""
for path in "${installed[@]}"; do
  [ -d "$path" ] && continue  # directories such as /usr/share/doc stay for others
  [ ! -e "$path" ] || fail "$path is still there after removal"
done
echo "removed cleanly: ${#installed[@]} paths"
