# Sourced: the build folder of a target, by ORVANE_ARCH's names. The product,
# the 32-bit program (i686), builds in ./build; the 64-bit build of the same
# sources (x86_64) in ./build-x64.

# orvane_default_build_dir ARCH: that target's folder in this clone; fails
# (2) on another name.
orvane_default_build_dir() {
  local repo
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  case "$1" in
    i686) echo "$repo/build" ;;
    x86_64) echo "$repo/build-x64" ;;
    *) return 2 ;;
  esac
}

# orvane_build_dir ARCH: ORVANE_BUILD_DIR where it is set, else the above.
orvane_build_dir() {
  local default
  default=$(orvane_default_build_dir "$1") || return
  echo "${ORVANE_BUILD_DIR:-$default}"
}
