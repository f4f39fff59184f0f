#!/usr/bin/env bash
# The README's tavro-cli examples, run top to bottom in an empty directory as a reader would type
# them: each must succeed, and the files they make must be what the comments say.
# Usage: bash readme_examples.sh /path/to/tavro-cli
set -euo pipefail
cli=$(realpath "${1:?usage: readme_examples.sh /path/to/tavro-cli}")
readme=$(cd "$(dirname "$0")/../.." && pwd)/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The block after "One example for each:".
awk '/^One example for each/ { found = 1; next } found && /^```sh/ { inside = 1; next }
     inside && /^```/ { exit } inside' "$readme" >"$work/examples.sh"
[ "$(grep -c '^tavro-cli ' "$work/examples.sh")" -ge 10 ] || fail "no tavro-cli examples found in README.md"
mkdir "$work/bin" && ln -s "$cli" "$work/bin/tavro-cli"
(cd "$work" && PATH=$work/bin:$PATH bash -e examples.sh >run.log 2>&1) ||
  { cat "$work/run.log" >&2; fail "an example of the README failed"; }

head -c 20 "$work/song.voc" | cmp -s - <(printf 'Creative Voice File\x1a') || fail "song.voc is no Creative Voice File"
grep -q '"type"' "$work/run.log" || fail "list --json printed no blocks"
"$cli" list "$work/gap.voc" | grep -qi 'silence' || fail "insert --type 3 made no silence block: $("$cli" list "$work/gap.voc")"
echo "PASS: $(grep -c '^tavro-cli ' "$work/examples.sh") examples of the README run in order"
