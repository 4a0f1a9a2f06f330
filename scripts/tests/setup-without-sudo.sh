#!/usr/bin/env bash
# scripts/setup, run by a user who is not root on a machine without sudo, says what to do (and
# which packages are missing) instead of failing on a missing command; with every package
# installed it needs no root at all. Runs setup with a PATH of its own: `id` says another user,
# there is no sudo, and `dpkg-query` knows one package installed or all of them.
set -euo pipefail
scripts="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
tools=()
for tool in bash grep cat; do tools+=("$(command -v "$tool")"); ln -s "${tools[-1]}" "$work/bin/$tool"; done
# The system's tools are linked in, never changed: their inode change times are compared at the end.
changed_before="$(stat -L -c '%n %z' "${tools[@]}")"
printf '#!/bin/sh\necho 1000\n' > "$work/bin/id"
# Installed: the package FAKE_INSTALLED names, or every one when it is "all".
cat > "$work/bin/dpkg-query" <<'SH'
#!/bin/sh
for last; do :; done
if [ "$FAKE_INSTALLED" = all ] || [ "$last" = "$FAKE_INSTALLED" ]; then printf 'install ok installed'; fi
SH
for stub in apt-get sudo; do printf '#!/bin/sh\necho "%s was run" >&2\nexit 99\n' "$stub" > "$work/$stub"; done
# Only the scripts written here: chmod follows a link, and the tools linked in are the system's.
chmod +x "$work/bin/id" "$work/bin/dpkg-query" "$work/apt-get" "$work/sudo"
ln -s "$work/apt-get" "$work/bin/apt-get"

output=""
fail() { printf 'FAIL: %s\n--- output:\n%s\n' "$1" "$output"; exit 1; }

status=0
output="$(FAKE_INSTALLED=cmake PATH="$work/bin" bash "$scripts/setup" 2>&1)" || status=$?
[ "$status" -eq 1 ] || fail "setup gave status $status, not 1, without root or sudo"
[[ "$output" == *"needs root, and there is no sudo"* ]] || fail "setup does not say it needs root or sudo"
[[ "$output" == *'`scripts/setup --list`'* ]] || fail "setup does not say what an administrator installs"
[[ "$output" == *" packages are missing: build-essential ninja-build "* ]] || fail "setup does not name the missing packages"
[[ "$output" != *"cmake ninja"* ]] || fail "setup names an installed package as missing"
[[ "$output" != *"was run"* ]] || fail "setup ran apt-get or sudo"

status=0
output="$(FAKE_INSTALLED=all PATH="$work/bin" bash "$scripts/setup" 2>&1)" || status=$?
[ "$status" -eq 0 ] || fail "setup gave status $status with every package installed"

# With sudo, apt-get runs through it.
ln -s "$work/sudo" "$work/bin/sudo"
status=0
output="$(FAKE_INSTALLED=cmake PATH="$work/bin" bash "$scripts/setup" 2>&1)" || status=$?
[[ "$output" == *"sudo was run"* && "$status" -eq 99 ]] || fail "setup did not run apt-get through sudo"
[ "$(stat -L -c '%n %z' "${tools[@]}")" = "$changed_before" ] || fail "the test changed the system's own tools"
echo "setup says what a user without root or sudo does"
