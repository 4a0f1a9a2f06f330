#!/usr/bin/env bash
# scripts/check-setup passes on a build of this machine, and fails, naming the package, when
# scripts/setup's list lacks one the build uses: a copy of it reads a list without libjpeg-dev
# (whose libjpeg.pc, libjpeg.so and headers no other listed package brings in).
#
#   check-setup-missing-package.sh BUILD_DIR
set -euo pipefail
scripts="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bash "$scripts/check-setup" "$build"

cp "$scripts/check-setup" "$work/"
printf '#!/usr/bin/env bash\nbash %q --list | grep -vx libjpeg-dev\n' "$scripts/setup" > "$work/setup"
status=0
output="$(bash "$work/check-setup" "$build" 2>&1)" || status=$?
printf '%s\n' "$output"
fail() { echo "FAIL: $1"; exit 1; }
[ "$status" -eq 1 ] || fail "check-setup gave status $status, not 1, without libjpeg-dev"
grep -q '^  libjpeg62-turbo-dev (installed packages that depend on it:.* libjpeg-dev' <<< "$output" ||
  fail "check-setup does not name libjpeg62-turbo-dev and the libjpeg-dev that brings it"
grep -q 'pkg-config module libjpeg (.*Platform/Image/CMakeLists.txt.*): /.*/libjpeg\.pc$' <<< "$output" ||
  fail "check-setup does not name the libjpeg module and its file"
grep -q 'linked library: /.*/libjpeg\.so$' <<< "$output" || fail "check-setup does not name the linked libjpeg.so"
echo "check-setup names the package setup misses"
