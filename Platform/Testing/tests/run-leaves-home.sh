#!/usr/bin/env bash
# A run of test programs writes nothing into the user's home: each PROGRAM runs the tests FILTER
# picks with HOME a new empty folder (and no XDG folders of its own set), which must be empty
# afterwards. The tests given are ones that left something there: Qt's file dialogs keep their
# history in the user's configuration.
#
#   run-leaves-home.sh PROGRAM FILTER [PROGRAM FILTER]...
set -euo pipefail
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
while [ $# -ge 2 ]; do
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$home" \
    "$1" --gtest_filter="$2" --gtest_brief=1
  left="$(cd "$home" && find . -mindepth 1 | sort)"
  if [ -n "$left" ]; then
    printf 'FAIL: %s --gtest_filter=%s left in HOME:\n%s\n' "$(basename "$1")" "$2" "$left"
    exit 1
  fi
  shift 2
done
echo "the runs left HOME empty"
