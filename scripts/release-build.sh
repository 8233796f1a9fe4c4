#!/usr/bin/env bash
# Builds the 32-bit program file of one commit with a deployment's settings
# (scripts/release-settings.sh), reproducibly: the commit is exported into a
# new folder and built there in a new build folder, and the same commit and
# settings give the same bytes in any folder at any time. This is the
# release's program before its Authenticode signature; scripts/release.sh
# signs it, and anyone holding the settings can rebuild it to compare.
#
# Usage: release-build.sh SETTINGS OUTPUT_EXE [COMMIT]   (COMMIT: HEAD)
# Prints what the file was made from (commit, dependency archives, Debian
# packages) as "name: value" lines; the build's own output goes to a log
# whose end is shown when it fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: release-build.sh SETTINGS OUTPUT_EXE [COMMIT]" >&2
  exit 2
fi
settings=$1 output=$2
. "$repo/scripts/release-settings.sh"
release_settings "$settings"
release_cmake_settings
if ! commit=$(git -C "$repo" rev-parse --verify --quiet "${3:-HEAD}^{commit}"); then
  echo "release-build: '${3:-HEAD}' is no commit of $repo" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-release-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
git -C "$repo" archive "$commit" | tar -x -C "$work/src"
# Only the settings given here reach the build: none from this shell's
# demo service, and the program alone is built.
unset ORVANE_DEMO_PORT_BASE ORVANE_BUILD_TARGETS
if ! ORVANE_ARCH=i686 ORVANE_BUILD_DIR="$work/build" ORVANE_BUILD_TARGETS=OrvaneBox \
    bash "$work/src/scripts/build.sh" "${release_cmake_args[@]}" >"$work/build.log" 2>&1; then
  echo "release-build: the build failed; last lines of its log:" >&2
  tail -n 30 "$work/build.log" >&2
  exit 1
fi
cp "$work/build/app/OrvaneBox.exe" "$output.part"
mv "$output.part" "$output"

deps=$(sed -n 's/^ORVANE_DEPS_PREFIX:[A-Z]*=//p' "$work/build/CMakeCache.txt")
echo "commit: $commit"
for archive in "$deps"/lib/libssl.a "$deps"/lib/libcrypto.a "$deps"/lib/libcurl.a "$deps"/lib/libjsoncpp.a \
    /usr/i686-w64-mingw32/lib/libz.a; do
  echo "dependency $(basename "$archive"): $(sha256sum < "$archive" | cut -d' ' -f1)"
done
# The Debian packages that make the bytes: compiler, linker, Windows
# headers and libraries, zlib, CMake, and Python's zlib (the skin archive).
for package in g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev libz-mingw-w64-dev \
    cmake ninja-build python3 "zlib1g:$(dpkg --print-architecture)"; do
  echo "package $package: $(dpkg-query -W -f='${Version}' "$package")"
done
