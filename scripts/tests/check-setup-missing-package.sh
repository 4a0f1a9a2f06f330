#!/usr/bin/env bash
# scripts/check-setup passes on a build of this machine, and fails, naming the cause, when
# - scripts/setup's list lacks a package the build uses: a copy of it reads a list without
#   libjpeg-dev (whose libjpeg.pc, libjpeg.so and headers no other listed package brings in);
# - the configure did not find a package the build asks for, or did not complete: copies of the
#   build's cache and build.ninja, changed as such a configure leaves them.
#
#   check-setup-missing-package.sh BUILD_DIR
set -euo pipefail
scripts="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bash "$scripts/check-setup" "$build"

fail() { echo "FAIL: $1"; exit 1; }

cp "$scripts/check-setup" "$work/"
printf '#!/usr/bin/env bash\nbash %q --list | grep -vx libjpeg-dev\n' "$scripts/setup" > "$work/setup"
status=0
output="$(bash "$work/check-setup" "$build" 2>&1)" || status=$?
printf '%s\n' "$output"
[ "$status" -eq 1 ] || fail "check-setup gave status $status, not 1, without libjpeg-dev"
grep -q '^  libjpeg62-turbo-dev (installed packages that depend on it:.* libjpeg-dev' <<< "$output" ||
  fail "check-setup does not name libjpeg62-turbo-dev and the libjpeg-dev that brings it"
grep -q 'pkg-config module libjpeg (.*Platform/Image/CMakeLists.txt.*): /.*/libjpeg\.pc$' <<< "$output" ||
  fail "check-setup does not name the libjpeg module and its file"
grep -q 'linked library: /.*/libjpeg\.so$' <<< "$output" || fail "check-setup does not name the linked libjpeg.so"
echo "check-setup names the package setup misses"

# What a configure that went wrong leaves, as build folders made from the build's own files:
# CASE | the cache entry it left NOTFOUND (none: as configured) | build.ninja: written after the
# cache, before it (an earlier configure's), or none | the status | a line the check must print
# (@ stands for the build folder).
cases=(
  "as configured||newer|0|come from the packages of scripts/setup and their dependencies"
  "a CMake package config not found|pugixml_DIR|newer|1|check-setup: CMake package pugixml (Platform/Core/CMakeLists.txt, pugixml_DIR-NOTFOUND) is not installed"
  "a component's package config not found|Qt6Pdf_DIR|newer|1|check-setup: CMake package Qt6Pdf (ComicPDFSupport/CMakeLists.txt, Qt6Pdf_DIR-NOTFOUND) is not installed"
  "an optional package not found|benchmark_DIR|newer|1|check-setup: CMake package benchmark (CMakeLists.txt, benchmark_DIR-NOTFOUND) is not installed"
  "a library not found|OPENCV_CORE_LIBRARY|newer|1|check-setup: what find_library OPENCV_CORE_LIBRARY looks for (Platform/CoreImage/Filters/CMakeLists.txt) is not installed"
  "a configure that stopped|pugixml_DIR|none|1|check-setup: the configure of @ did not complete: it wrote no build.ninja"
  "a configure that stopped, again|pugixml_DIR|older|1|check-setup: the last configure of @ did not complete: its CMakeCache.txt is newer than its build.ninja"
  "a configure that stopped, not on a package||none|1|check-setup: the configure of @ did not complete: it wrote no build.ninja"
)
failures=0
number=0
for row in "${cases[@]}"; do
  IFS='|' read -r name entry ninja expected_status expected_line <<< "$row"
  folder="$work/case-$((number += 1))"
  mkdir "$folder"
  if [ -n "$entry" ]; then
    sed "s|^\\($entry:[A-Z]*\\)=.*|\\1=$entry-NOTFOUND|" "$build/CMakeCache.txt" > "$folder/CMakeCache.txt"
    grep -q "^$entry:[A-Z]*=$entry-NOTFOUND\$" "$folder/CMakeCache.txt" || fail "$name: the cache has no entry $entry"
  else
    cp "$build/CMakeCache.txt" "$folder/"
  fi
  touch -d '2001-01-02 00:00' "$folder/CMakeCache.txt"
  case "$ninja" in
    newer) cp "$build/build.ninja" "$folder/"; touch -d '2001-01-03 00:00' "$folder/build.ninja" ;;
    older) cp "$build/build.ninja" "$folder/"; touch -d '2001-01-01 00:00' "$folder/build.ninja" ;;
  esac
  status=0
  output="$(bash "$scripts/check-setup" "$folder" 2>&1)" || status=$?
  line="${expected_line//@/$folder}"
  if [ "$status" -ne "$expected_status" ] || ! grep -qF -- "$line" <<< "$output" ||
     grep -q "can't read" <<< "$output"; then
    printf 'FAIL: %s: status %s (expected %s), expected the line\n  %s\n--- output:\n%s\n' \
      "$name" "$status" "$expected_status" "$line" "$output"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "check-setup names a package the configure did not find and a configure that did not complete"
