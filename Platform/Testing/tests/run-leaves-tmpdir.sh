#!/usr/bin/env bash
# A run of test programs leaves TMPDIR as it found it: each PROGRAM runs the tests FILTER picks
# with TMPDIR a new empty folder, which must be empty afterwards. The tests given are ones that
# left something there: a death test's folder, the reader's extraction root.
#
#   run-leaves-tmpdir.sh PROGRAM FILTER [PROGRAM FILTER]...
set -euo pipefail
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
while [ $# -ge 2 ]; do
  TMPDIR="$folder" "$1" --gtest_filter="$2" --gtest_brief=1
  left="$(ls -A "$folder")"
  if [ -n "$left" ]; then
    printf 'FAIL: %s --gtest_filter=%s left in TMPDIR:\n%s\n' "$(basename "$1")" "$2" "$left"
    exit 1
  fi
  shift 2
done
echo "the runs left TMPDIR empty"
