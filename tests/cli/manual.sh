#!/usr/bin/env bash
# tavro-cli's manual names the commands --help names, each with the same arguments, and no others;
# and man renders it. Usage: bash manual.sh /path/to/tavro-cli
set -u
CLI=${1:?usage: manual.sh /path/to/tavro-cli}
PAGE=$(dirname "$0")/../../resources/linux/tavro-cli.1.in
fail() { echo "FAIL: $*"; exit 1; }

# The usage part of each "  command ARGS   what it does" line of --help.
help=$("$CLI" --help) || fail "tavro-cli --help failed"
from_help=$(printf '%s\n' "$help" | grep -E '^  [a-z-]' | sed -E 's/^  //; s/ {2,}.*$//' | sort)
# The bold heading of each entry of the manual's COMMANDS section, with groff's escapes undone.
from_page=$(sed -n '/^\.SH COMMANDS/,/^\.SH /p' "$PAGE" | grep -A1 '^\.TP' | grep '^\.B ' |
  sed -E 's/^\.B //; s/\\-/-/g' | sort)
[ -n "$from_help" ] || fail "no commands read from --help"
if [ "$from_help" != "$from_page" ]; then
  diff <(printf '%s\n' "$from_help") <(printf '%s\n' "$from_page") | sed 's/^/  /'
  fail "the manual's commands (>) are not those of --help (<)"
fi
echo "$(printf '%s\n' "$from_help" | wc -l) commands in step"

# man renders it without complaint.
if command -v man >/dev/null; then
  out=$(MANWIDTH=80 man -l "$PAGE" 2>&1 >/dev/null) || fail "man -l failed: $out"
  [ -z "$out" ] || fail "man warns: $out"
  MANWIDTH=80 man -l "$PAGE" 2>/dev/null | grep -q 'fade-out --block N --at F IN OUT' || fail "man does not show fade-out"
fi
echo PASS
