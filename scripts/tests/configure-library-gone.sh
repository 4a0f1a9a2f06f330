#!/usr/bin/env bash
# A configure run again over a build whose library opened on first use has gone since (its -dev
# package removed; the cache still names the file) says that the file is missing and which
# Debian package provides it. Each case configures a copy of the build's cache, in which one such
# library is a file that does not exist.
#
#   configure-library-gone.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The cache entry | the Debian package that provides its file.
cases=(
  "COMIC_PAGE_EXTRACTION_LIBWEBP_PATH|libwebp-dev"
  "PLATFORM_IMAGE_LIBHEIF_PATH|libheif-dev"
  "LibArchive_LIBRARY|libarchive-dev"
)
failures=0
number=0
for row in "${cases[@]}"; do
  IFS='|' read -r entry package <<< "$row"
  folder="$work/case-$((number += 1))"
  mkdir "$folder"
  gone="$work/gone/$(basename "$(sed -n "s/^$entry:[A-Z]*=//p" "$build/CMakeCache.txt")")"
  # The copy's own folder, and the library named where it is not.
  sed -e "s|^CMAKE_CACHEFILE_DIR:INTERNAL=.*|CMAKE_CACHEFILE_DIR:INTERNAL=$folder|" \
      -e "s|^\\($entry:[A-Z]*\\)=.*|\\1=$gone|" "$build/CMakeCache.txt" > "$folder/CMakeCache.txt"
  grep -q "^$entry:[A-Z]*=$gone\$" "$folder/CMakeCache.txt" || { echo "FAIL: the cache has no entry $entry"; exit 1; }
  status=0
  output="$(cmake -S "$source_dir" -B "$folder" 2>&1)" || status=$?
  expected="$gone is missing (an earlier configure found it): the Debian package $package provides it"
  if [ "$status" -eq 0 ]; then
    printf 'FAIL: %s gone: the configure succeeded\n' "$entry"; failures=$((failures + 1))
  elif ! tr -s ' \n' ' ' <<< "$output" | grep -qF "$expected"; then
    printf 'FAIL: %s gone: the configure does not say "%s"; it said:\n%s\n' "$entry" "$expected" "$output"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "a configure names each library that has gone and the package that provides it"
