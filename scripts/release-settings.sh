# Sourced by scripts/release.sh and scripts/release-build.sh: reads a
# deployment's settings file, one NAME=VALUE a line ('#' starts a comment
# line). File names are taken relative to the settings file's folder.
#
#   primary_api_base        https://host[:port]             compiled in
#   fallback_api_base       https://IPv4[:port]             compiled in
#   tls_pins                sha256//B64[;sha256//B64...]    compiled in (pins and/or ca_bundle)
#   ca_bundle               PEM file of the hosts' CAs      compiled in
#   reply_key               RSA private key PEM             compiled in (secret)
#   update_public_key       Ed25519 public key PEM          compiled in
#   version_code            whole number                    compiled in
#   version_name            such as 1.5                     compiled in
#   installed_version_code  the code the users have now: version_code must be above it
#   download_base_url       where the program file will be served (file_url = it + OrvaneBox.exe)
#   timestamp_url           RFC 3161 time-stamp server for the Authenticode signature (optional)

release_setting_names=(primary_api_base fallback_api_base tls_pins ca_bundle reply_key update_public_key
  version_code version_name installed_version_code download_base_url timestamp_url)
release_setting_files=(ca_bundle reply_key update_public_key)
release_setting_optional=(tls_pins ca_bundle timestamp_url)

# release_settings FILE: sets rs_NAME for every setting; says what is wrong
# and returns 1 otherwise.
release_settings() {
  local file=$1 dir line name value number=0 seen=" "
  if [ ! -f "$file" ] || ! cat "$file" >/dev/null 2>&1; then
    echo "release: cannot read the settings file '$file'" >&2
    return 1
  fi
  dir=$(cd "$(dirname "$file")" && pwd)
  for name in "${release_setting_names[@]}"; do printf -v "rs_$name" '%s' ''; done
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    line=${line%$'\r'}
    [[ "$line" =~ ^[[:space:]]*(#.*)?$ ]] && continue
    if ! [[ "$line" =~ ^([a-z_]+)=(.*)$ ]]; then
      echo "release: $file:$number: not NAME=VALUE: $line" >&2
      return 1
    fi
    name=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]}
    if [[ " ${release_setting_names[*]} " != *" $name "* ]]; then
      echo "release: $file:$number: unknown setting '$name'" >&2
      return 1
    fi
    if [[ "$seen" == *" $name "* ]]; then
      echo "release: $file:$number: '$name' is set twice" >&2
      return 1
    fi
    seen="$seen$name "
    if [[ " ${release_setting_files[*]} " == *" $name "* ]] && [ -n "$value" ] && [[ "$value" != /* ]]; then
      value=$dir/$value
    fi
    printf -v "rs_$name" '%s' "$value"
  done < "$file"
  for name in "${release_setting_names[@]}"; do
    value=rs_$name
    if [ -z "${!value}" ] && [[ " ${release_setting_optional[*]} " != *" $name "* ]]; then
      echo "release: $file sets no '$name'" >&2
      return 1
    fi
  done
  if [ -z "$rs_tls_pins" ] && [ -z "$rs_ca_bundle" ]; then
    echo "release: $file sets neither tls_pins nor ca_bundle: the program would accept any server" >&2
    return 1
  fi
  for name in "${release_setting_files[@]}"; do
    value=rs_$name
    if [ -n "${!value}" ] && { [ ! -f "${!value}" ] || ! cat "${!value}" >/dev/null 2>&1; }; then
      echo "release: $name: cannot read '${!value}'" >&2
      return 1
    fi
  done
}

# The CMake settings of the build, one an element of release_cmake_args.
release_cmake_settings() {
  release_cmake_args=(
    -DORVANE_PRIMARY_API_BASE="$rs_primary_api_base" -DORVANE_FALLBACK_API_BASE="$rs_fallback_api_base"
    -DORVANE_TLS_PINS="$rs_tls_pins" -DORVANE_CA_BUNDLE="$rs_ca_bundle"
    -DORVANE_REPLY_KEY_PEM="$rs_reply_key" -DORVANE_UPDATE_KEY="$rs_update_public_key"
    -DORVANE_VERSION_CODE="$rs_version_code" -DORVANE_VERSION_NAME="$rs_version_name")
}

# The SHA-256 of the settings as the program is made from them: every
# value in a fixed order, a file by the digest of its content (so it does
# not matter where the file lies).
release_settings_digest() {
  local name value
  for name in "${release_setting_names[@]}"; do
    value=rs_$name
    value=${!value}
    if [[ " ${release_setting_files[*]} " == *" $name "* ]] && [ -n "$value" ]; then
      value=sha256:$(sha256sum < "$value" | cut -d' ' -f1)
    fi
    printf '%s=%s\n' "$name" "$value"
  done | sha256sum | cut -d' ' -f1
}
