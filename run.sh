#!/usr/bin/env bash
# Builds Tavro (installing missing Debian packages first) and starts the desktop wizard.
# Without a display, or with --cli, it shows tavro-cli's help instead.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-packages.sh
ensure_packages build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [[ "${1:-}" != "--cli" && -x build/wizard/tavro && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
  exec build/wizard/tavro
fi
exec build/cli/tavro-cli --help
