#!/usr/bin/env bash
# A test program run without XDG_RUNTIME_DIR (a root shell, ssh without logind, a chroot) says
# nothing of it: listing its tests, as ctest does for each program before the tests, and running
# some write nothing about the runtime folder on standard error.
#
#   run-without-session.sh PROGRAM FILTER
set -euo pipefail
program="$1"
filter="$2"
for arguments in "--gtest_list_tests" "--gtest_filter=$filter --gtest_brief=1"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  errors="$(env -u XDG_RUNTIME_DIR "$program" $arguments 2>&1 >/dev/null)"
  # Qt's words for a runtime folder it does not take (none set, or one of the wrong owner or mode).
  if grep -qi 'XDG_RUNTIME_DIR\|runtime directory' <<< "$errors"; then
    printf 'FAIL: %s %s without XDG_RUNTIME_DIR said:\n%s\n' "$(basename "$program")" "$arguments" "$errors"
    exit 1
  fi
done
echo "the runs without XDG_RUNTIME_DIR said nothing of it"
