# Sourced by run.sh and test.sh: installs the Debian packages a build needs when they are missing.
ensure_packages() {
  local wanted=(build-essential cmake pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core)
  if [[ "${1:-}" == test ]]; then
    wanted+=(libgtest-dev libgmock-dev nlohmann-json3-dev clang libclang-rt-dev lintian)
    # The fonts the wizard's layout is measured in; a display and a keyboard for the real program.
    wanted+=(fonts-noto-core fonts-liberation xvfb xdotool)
  fi
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}
