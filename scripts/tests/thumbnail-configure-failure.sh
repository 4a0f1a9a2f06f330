#!/usr/bin/env bash
# scripts/thumbnail shows what a failed configure said (which package is missing), not only that
# it failed: a copy of it runs on a project whose configure stops as a missing pkg-config module
# stops it.
set -euo pipefail
scripts="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/scripts"
cp "$scripts/thumbnail" "$work/scripts/"
printf '#!/usr/bin/env bash\n' > "$work/scripts/setup"
cat > "$work/CMakePresets.json" <<'JSON'
{"version": 6,
 "configurePresets": [{"name": "default", "generator": "Ninja", "binaryDir": "${sourceDir}/build/default"}],
 "buildPresets": [{"name": "default", "configurePreset": "default"}]}
JSON
cat > "$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Missing NONE)
message(STATUS "  Package 'libmissing', required by 'virtual:world', not found")
message(FATAL_ERROR "A required package was not found")
CMAKE

status=0
output="$(bash "$work/scripts/thumbnail" -s 64 "$work/comic.cbz" "$work/cover.png" 2>&1)" || status=$?
fail() { printf 'FAIL: %s\n--- output:\n%s\n' "$1" "$output"; exit 1; }
[ "$status" -ne 0 ] || fail "scripts/thumbnail succeeded although configure failed"
[[ "$output" == *"Package 'libmissing', required by 'virtual:world', not found"* ]] ||
  fail "the output does not name the missing package"
[[ "$output" == *"A required package was not found"* ]] || fail "the output lacks configure's error"
[ ! -e "$work/cover.png" ] || fail "a cover was written"
echo "scripts/thumbnail shows the failed configure's output"
