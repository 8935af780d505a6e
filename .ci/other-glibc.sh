#!/usr/bin/env bash
# other-glibc.sh SUITE PROGRAM EXPECTED WORK_DIR: runs PROGRAM under the C
# library of another Debian release and compares its output with EXPECTED.
#
# libc6, libstdc++6 and libgcc-s1 of SUITE (e.g. trixie) are fetched with
# apt-get download through a temporary sources list and package cache in
# WORK_DIR, from the archive that this machine's own apt sources name, and
# unpacked there with dpkg-deb -x; the machine's apt sources and installed
# libraries are left alone. PROGRAM then runs through that release's own
# loader, with its libraries first, as glibc chooses its maths functions on
# this processor and with the FMA and then also the AVX builds hidden.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: other-glibc.sh SUITE PROGRAM EXPECTED WORK_DIR" >&2
  exit 2
fi
suite=$1 program=$(realpath "$2") expected=$(realpath "$3")
work=$4
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/debs" "$work/root"
work=$(realpath "$work")

# The archive this machine installs its own release from.
. /etc/os-release
archive=$(apt-cache policy | awk -v release="$VERSION_CODENAME/main" '$3 == release { print $2; exit }')
if [ -z "$archive" ]; then
  echo "other-glibc: no archive for $VERSION_CODENAME/main in this machine's apt sources" >&2
  exit 1
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
echo "deb [signed-by=$keyring] $archive $suite main" > "$work/apt/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
             -o "APT::Sandbox::User=root" -qq)
if ! apt-get "${apt_options[@]}" update; then
  echo "other-glibc: the package registry ($archive, $suite) cannot be reached" >&2
  exit 1
fi
(cd "$work/debs" && apt-get "${apt_options[@]}" download libc6 libstdc++6 libgcc-s1)
for deb in "$work"/debs/*.deb; do
  dpkg-deb -x "$deb" "$work/root"
done

loader=$(find "$work/root" -name 'ld-linux-x86-64.so.2' | head -1)
libraries=$work/root/usr/lib/x86_64-linux-gnu:$work/root/lib/x86_64-linux-gnu
version=$("$loader" --version | head -1)
echo "loader: $version"
for hide in "" -FMA,-FMA4,-AVX2 -FMA,-FMA4,-AVX2,-AVX; do
  GLIBC_TUNABLES=${hide:+glibc.cpu.hwcaps=$hide} "$loader" --library-path "$libraries" "$program" |
    cmp - "$expected"
  echo "same output with hwcaps '${hide:-as detected}'"
done
echo "$version"
