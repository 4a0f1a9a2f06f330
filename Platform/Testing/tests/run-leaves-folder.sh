#!/usr/bin/env bash
# A run of test programs leaves the user's folders as it found them: each PROGRAM runs the tests
# FILTER picks with VARIABLE (TMPDIR or HOME) a new empty folder, which must be empty afterwards.
# For HOME, the XDG folders the environment may name are unset, so that they follow it. The
# tests given are ones that left something there: a death test's folder, the reader's
# extraction root, Qt's file-dialog history in the user's configuration.
#
#   run-leaves-folder.sh VARIABLE PROGRAM FILTER [PROGRAM FILTER]...
set -euo pipefail
variable="$1"
shift
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
while [ $# -ge 2 ]; do
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME "$variable=$folder" \
    "$1" --gtest_filter="$2" --gtest_brief=1
  left="$(cd "$folder" && find . -mindepth 1 | sort)"
  if [ -n "$left" ]; then
    printf 'FAIL: %s --gtest_filter=%s left in %s:\n%s\n' "$(basename "$1")" "$2" "$variable" "$left"
    exit 1
  fi
  shift 2
done
echo "the runs left $variable empty"
