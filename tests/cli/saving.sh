#!/usr/bin/env bash
# What a save does to its target, through tavro-cli convert: outputs too large for a .WAV header
# or for the disk are refused at once; the target is treated as a shell redirection would treat
# it (devices, FIFOs and descriptor links written in place, a file the user may not write
# refused, links followed, hard links kept, any legal name, a file size limit a failed write);
# a killed save leaves nothing behind.
# Usage: bash saving.sh /path/to/tavro-cli
set -u
export LC_ALL=C
CLI=$(realpath "${1:?usage: saving.sh /path/to/tavro-cli}")
[ -x "$CLI" ] || { echo "no tavro-cli at $1"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILURES=0

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
listing() { ls -A "$1" | sort | tr '\n' ' '; }

# expect_error TEXT ARGS...: tavro-cli ends with status 1 and TEXT alone on standard error.
expect_error() {
    local text=$1
    shift
    "$CLI" "$@" >out.txt 2>err.txt
    local rc=$?
    [ "$rc" -eq 1 ] || fail "$*: exit $rc, expected 1"
    printf '%s\n' "$text" | cmp -s - err.txt || fail "$*: stderr '$(cat err.txt)', expected '$text'"
}

# --- A 65,535-sample silence in a repeat section played 65,536 times: 4,318,560,256 samples, more
# than a .WAV header states; refused before anything is written, in well under a second.
xxd -r -p <<<437265617469766520566f6963652046696c651a1a000a01291106020000ffff03030000ffffa60700000000 >loop.voc
[ "$(stat -c %s loop.voc)" = 44 ] || fail "loop.voc is not 44 bytes"
mkdir big
printf 'previous\n' >big/keep.wav
start=$(date +%s%N)
expect_error "Error saving file!" convert loop.voc big/new.wav
expect_error "Error saving file!" convert loop.voc big/keep.wav
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$ms" -lt 1000 ] || fail "refusing the oversized .WAV took $ms ms"
[ "$(listing big)" = "keep.wav " ] || fail "oversized .WAV left '$(listing big)'"
[ "$(cat big/keep.wav)" = previous ] || fail "oversized .WAV changed the previous file"

# --- Three such loops of 1 MHz silence in a 3906 Hz document as .SND: 3.3 TB, more than the
# disk holds.
python3 - <<'EOF2'
import struct
head = b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x010A, 0x1129)
data = bytes([1]) + struct.pack('<I', 3)[:3] + bytes([0, 0, 0x80])            # one sample at 3906 Hz
loop = (bytes([6]) + struct.pack('<I', 2)[:3] + struct.pack('<H', 0xFFFF) +
        bytes([3]) + struct.pack('<I', 3)[:3] + struct.pack('<H', 0xFFFF) + bytes([255]) +
        bytes([7, 0, 0, 0]))
open('huge.voc', 'wb').write(head + data + loop * 3 + b'\0')
EOF2
need=$(( 65536 * 16778034 * 3 ))
avail=$(( $(stat -f -c '%a * %S' big) ))
if [ "$need" -le "$avail" ]; then
    echo "skip: the file system here has room for $need bytes of .SND"
else
    start=$(date +%s%N)
    expect_error "Error saving file!" convert huge.voc big/keep.snd
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ "$ms" -lt 1000 ] || fail "refusing the output larger than the disk took $ms ms"
    [ "$(listing big)" = "keep.wav " ] || fail "output larger than the disk left '$(listing big)'"
fi

# --- Targets. ramp.snd: 4096 samples; ramp.wav what it converts to.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 16)' >ramp.snd
"$CLI" convert ramp.snd ramp.wav || fail "convert ramp.snd ramp.wav"
[ "$(stat -c %s ramp.wav)" = 4140 ] || fail "ramp.wav is not 4140 bytes"

# A FIFO is written in place, .WAV header and all, and stays a FIFO.
mkfifo fifo
cat fifo >from-fifo.wav &
reader=$!
timeout 20 "$CLI" convert --to wav ramp.snd fifo 2>err.txt || fail "convert into a FIFO: $(cat err.txt)"
[ -p fifo ] || { fail "the FIFO is no longer one: $(stat -c %F fifo)"; kill $reader; }
wait $reader
cmp -s from-fifo.wav ramp.wav || fail "through the FIFO came $(stat -c %s from-fifo.wav) other bytes"

# So is a pipe named by a /proc/self/fd link.
"$CLI" convert --to wav ramp.snd /proc/self/fd/1 2>err.txt | cat >from-pipe.wav
cmp -s from-pipe.wav ramp.wav || fail "through /proc/self/fd/1 came $(stat -c %s from-pipe.wav) bytes: $(cat err.txt)"

# A character device node made here (the null device's numbers) stays one.
if mknod null c 1 3 2>/dev/null && : 2>/dev/null >null; then
    "$CLI" convert --to snd ramp.snd null 2>err.txt || fail "convert into a device node: $(cat err.txt)"
    [ -c null ] && [ "$(stat -c %t:%T null)" = 1:3 ] || fail "the device node is now $(stat -c %F null)"
    rm -f null
else
    echo "skip: no device node can be made and opened here (needs CAP_MKNOD and a file system without nodev)"
    rm -f null
fi

# A file the user may not write is refused as a shell redirection would refuse it. Root may
# write it, so the case runs as nobody under root.
mkdir -p open && chmod 777 open && chmod 755 . && cp ramp.snd open/ramp.snd && chmod 644 open/ramp.snd
printf 'previous\n' >open/ro.snd
chmod 444 open/ro.snd
as_user=()
if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
        setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups true 2>/dev/null; then
        chown nobody open/ro.snd
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    else
        as_user=(skip)
    fi
fi
if [ "${as_user[0]:-}" = skip ]; then
    echo "skip: running as root and cannot run as nobody, so a file root may not write cannot be made"
else
    "${as_user[@]}" "$CLI" convert open/ramp.snd open/ro.snd >out.txt 2>err.txt
    rc=$?
    [ "$rc" -eq 1 ] || fail "saving over a 0444 file: exit $rc, expected 1"
    printf 'Error opening file ro.snd\n' | cmp -s - err.txt || fail "saving over a 0444 file: stderr '$(cat err.txt)'"
    [ "$(cat open/ro.snd)" = previous ] || fail "the 0444 file changed"
    [ "$(stat -c %a open/ro.snd)" = 444 ] || fail "the 0444 file's mode changed"
    [ "$(listing open)" = "ramp.snd ro.snd " ] || fail "refusing the 0444 file left '$(listing open)'"
fi

# Hard links survive, a link is followed and a dangling one creates the file it names.
mkdir links
printf 'previous\n' >links/a.snd
ln links/a.snd links/b.snd
ln -s a.snd links/sym.snd
ln -s made.snd links/dangling.snd
"$CLI" convert ramp.snd links/a.snd || fail "convert over a hard-linked file"
[ "$(stat -c %h links/a.snd)" = 2 ] && cmp -s links/b.snd ramp.snd || fail "the hard link b.snd lost its link or content"
"$CLI" convert ramp.wav links/sym.snd || fail "convert through a symbolic link"
[ -L links/sym.snd ] && cmp -s links/b.snd ramp.snd || fail "saving through sym.snd did not write a.snd"
"$CLI" convert ramp.wav links/dangling.snd || fail "convert through a dangling link"
[ -L links/dangling.snd ] && cmp -s links/made.snd ramp.snd || fail "the dangling link did not create made.snd"
[ "$(listing links)" = "a.snd b.snd dangling.snd made.snd sym.snd " ] || fail "links left '$(listing links)'"

# A name of 250 bytes saves.
long=$(printf 'n%.0s' $(seq 246)).snd
"$CLI" convert ramp.wav "$long" 2>err.txt || fail "a 250-byte name: $(cat err.txt)"
cmp -s "$long" ramp.snd || fail "the 250-byte name holds other bytes"
rm -f "$long"

# A file size limit with SIGXFSZ at its default is a failed write with its message, not a death.
mkdir over
printf 'previous\n' >over/out.wav
bash -c 'ulimit -f 2; exec "$@"' limited "$CLI" convert ramp.snd over/out.wav >out.txt 2>err.txt
rc=$?
[ "$rc" -eq 1 ] || fail "over the file size limit: exit $rc, expected 1"
printf 'Error saving file!\n' | cmp -s - err.txt || fail "over the file size limit: stderr '$(cat err.txt)'"
[ "$(cat over/out.wav)" = previous ] && [ "$(listing over)" = "out.wav " ] || fail "over the limit: left '$(listing over)'"

# --- A save killed halfway leaves nothing behind where the file system has unnamed files.
mkdir killed
printf 'previous\n' >killed/out.snd
python3 - <<'EOF2'
import struct
head = b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x010A, 0x1129)
loop = (bytes([6]) + struct.pack('<I', 2)[:3] + struct.pack('<H', 16383) +
        bytes([3]) + struct.pack('<I', 3)[:3] + struct.pack('<H', 0xFFFF) + bytes([131]) + bytes([7, 0, 0, 0]))
open('gigabyte.voc', 'wb').write(head + bytes([1, 3, 0, 0, 131, 0, 0x80]) + loop + b'\0')   # 1 GiB of .SND
EOF2
if ! python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o600))' killed 2>/dev/null; then
    echo "skip: the file system here has no unnamed temporary files (O_TMPFILE)"
elif [ "$(( $(stat -f -c '%a * %S' killed) ))" -lt $(( 2 << 30 )) ]; then
    echo "skip: less than 2 GiB free here for the save to be killed"
else
    "$CLI" convert gigabyte.voc killed/out.snd 2>/dev/null &
    pid=$!
    # Wait until it writes (an open file of it holding more than the 85 bytes read), then kill it.
    grown=0
    for _ in $(seq 500); do
        for f in /proc/$pid/fd/*; do
            size=$(stat -L -c %s "$f" 2>/dev/null) && [ -f "$f" ] && [ "$size" -gt 1000 ] && grown=$size
        done
        [ "$grown" -gt 0 ] && break
        sleep 0.01
    done
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    [ "$grown" -gt 0 ] || echo "note: the save was not seen writing before it was killed"
    [ "$(listing killed)" = "out.snd " ] || fail "a killed save left '$(listing killed)'"
    [ "$(cat killed/out.snd)" = previous ] || fail "a killed save changed the previous file"
fi

if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "all saving checks passed"
