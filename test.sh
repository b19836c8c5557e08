#!/usr/bin/env bash
# Builds Tavro with warnings as errors (installing missing Debian packages first) and runs every
# test through ctest: the main build, then the engine and CLI tests under AddressSanitizer with
# UndefinedBehaviorSanitizer, the worker, sort, randomize, merge, report and CLI tests under
# ThreadSanitizer, then a short fuzz run.
# The long tests (a killed 250 MB sort, a 100 MB line, 2^32 entries) run in the main build only.
# The main build is also packaged with cpack and the .deb checked with lintian.
#   ./test.sh            everything (what CI runs)
#   ./test.sh --quick    the main build's tests only
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-packages.sh
ensure_packages test
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

configure_and_test() {
  local dir=$1; shift
  local ctest_args=()
  while [[ $# -gt 0 && $1 != -- ]]; do ctest_args+=("$1"); shift; done
  shift || true
  echo "== $dir" >&2
  cmake -S . -B "$dir" -DTAVRO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "${ctest_args[@]}"
}

# The Debian package of the main build (binaries stripped by cpack), checked by lintian: an error
# or a warning fails the run; informational tags are shown only.
package_and_lint() {
  local dir=$1
  echo "== $dir: Debian package" >&2
  rm -rf "$dir/package"
  cpack --config "$dir/CPackConfig.cmake" -B "$dir/package" -G DEB >/dev/null
  lintian --fail-on error,warning --display-info "$dir"/package/*.deb
  # The wizard's platform plugins are loaded at run time: the package must depend on theirs.
  local depends plugin owner
  depends=$(dpkg-deb --field "$dir"/package/*.deb Depends)
  for plugin in libqxcb.so libqoffscreen.so; do
    owner=$(dpkg-query --search "*/qt6/plugins/platforms/$plugin" | head -n1 | sed 's/[:,].*//')
    if ! tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$owner"; then
      echo "the package does not depend on $owner, which holds the platform plugin $plugin" >&2
      exit 1
    fi
  done
}

configure_and_test build-test -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
package_and_lint build-test
[[ "${1:-}" == --quick ]] && exit 0

configure_and_test build-asan -E "KilledRun|HundredMegabyte|Limits" -- -DCMAKE_BUILD_TYPE=Debug -DTAVRO_BUILD_WIZARD=OFF \
  -DTAVRO_SANITIZE=address,undefined
configure_and_test build-tsan -R "ProcessingJob|Sort|Randomize|Merge|Cli\\.|ListReport" -E "Uniform" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRO_BUILD_WIZARD=OFF -DTAVRO_SANITIZE=thread
CC=clang CXX=clang++ configure_and_test build-fuzz -- -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRO_BUILD_WIZARD=OFF -DTAVRO_BUILD_TESTS=OFF -DTAVRO_FUZZ=ON -DTAVRO_SANITIZE=address,undefined
