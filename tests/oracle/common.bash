# Shared start of the oracle scripts (sourced, not a test itself): the tools, a scratch
# directory to work in, and a failure count.
for tool in sox ffmpeg ffprobe python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
