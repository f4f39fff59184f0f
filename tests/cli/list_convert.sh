#!/usr/bin/env bash
# The command-line contract of tavro-cli list and convert: JSON and text listings, kinds,
# exit statuses, messages on standard error, and that a failed convert leaves no partial OUT.
# Usage: bash list_convert.sh /path/to/tavro-cli
set -u
export LC_ALL=C  # byte-wise matching of the Latin-1 message text
CLI=$(realpath "${1:?usage: list_convert.sh /path/to/tavro-cli}")
[ -x "$CLI" ] || { echo "no tavro-cli at $1"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILURES=0

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# run ARGS...: runs tavro-cli, leaving OUT, ERR and RC.
run() {
    "$CLI" "$@" >out.txt 2>err.txt
    RC=$?
    OUT=$(cat out.txt)
    ERR=$(cat err.txt)
}

# expect_message TEXT ARGS...: exit 1 and exactly TEXT alone on its own line on standard error.
expect_message() {
    local text=$1
    shift
    run "$@"
    [ "$RC" -eq 1 ] || fail "$*: exit $RC, expected 1"
    printf '%s\n' "$text" | cmp -s - err.txt || fail "$*: stderr is '$ERR', expected '$text'"
    [ -s out.txt ] && fail "$*: printed on stdout: $OUT"
}

# expect_usage ARGS...: exit 2 with a usage line naming the command.
expect_usage() {
    run "$@"
    [ "$RC" -eq 2 ] || fail "$*: exit $RC, expected 2"
    grep -q '^usage: tavro-cli' err.txt || fail "$*: no usage line in '$ERR'"
}

# Fixtures. every.voc: version 0x0114 with its check value, DataOffset 28 (two extra header
# bytes), then one block of every type 1-8 and a terminator.
python3 - <<'EOF'
import struct
def block(t, payload):
    return bytes([t]) + struct.pack('<I', len(payload))[:3] + payload
head = b'Creative Voice File' + bytes([0x1A]) + struct.pack('<HHH', 28, 0x0114, (0xFFFF - 0x0114 + 0x1234) & 0xFFFF) + b'\xAA\xBB'
blocks = [
    block(1, bytes([166, 1, 10, 20, 30, 40])),          # 11111 Hz, packed, 4 samples
    block(2, bytes([50, 60, 70])),                       # continuation, 3 samples
    block(3, struct.pack('<H', 1000) + bytes([131])),    # silence 1000 at 8000 Hz
    block(4, struct.pack('<H', 4660)),                   # marker
    block(5, 'Caf\u00e9 "q" \\'.encode('latin-1') + b'\0'),
    block(6, struct.pack('<H', 3)),                      # repeat start, stored count 3
    block(7, b''),
    block(8, bytes([1, 2, 3, 4, 5])),
]
open('every.voc', 'wb').write(head + b''.join(blocks) + b'\0')
open('ramp.snd', 'wb').write(bytes(range(256)) * 16)     # 4096 samples
def wav(rate, samples, chan=1, bits=8, fmt=1, riff=b'RIFF'):
    return (riff + struct.pack('<I', 36 + len(samples)) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, fmt, chan, rate, rate, 1, bits) + b'data' +
            struct.pack('<I', len(samples)) + samples)
open('tone.WAV', 'wb').write(wav(11025, bytes((i * 7) & 0xFF for i in range(300))))
open('stereo.wav', 'wb').write(wav(8000, bytes(100), chan=2))
open('nopcm.wav', 'wb').write(wav(8000, bytes(100), fmt=3))
open('badhead.voc', 'wb').write(b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x010A, 0x1128) + b'\0')
open('badblock.voc', 'wb').write(b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x010A, 0x1129) + bytes([9, 0, 0, 0, 0]))
EOF

# --- list --json: one object with exact values for every block type.
run list --json every.voc
[ "$RC" -eq 0 ] || fail "list --json every.voc: exit $RC ($ERR)"
python3 - out.txt <<'EOF' || fail "list --json every.voc: wrong object"
import json, sys
got = json.loads(open(sys.argv[1], encoding='utf-8').read())
want = {"kind": "voc", "fileLength": 93, "blockCount": 9, "samplingRate": 11111, "packingFormat": 1,
        "header": {"dataOffset": 28, "version": 276, "id": 4383},
        "blocks": [
            {"index": 0, "offset": 28, "type": 1, "length": 6, "timeConstant": 166, "rate": 11111, "packing": 1, "samples": 4},
            {"index": 1, "offset": 38, "type": 2, "length": 3, "samples": 3},
            {"index": 2, "offset": 45, "type": 3, "length": 3, "period": 1000, "timeConstant": 131, "rate": 8000},
            {"index": 3, "offset": 52, "type": 4, "length": 2, "marker": 4660},
            {"index": 4, "offset": 58, "type": 5, "length": 11, "text": "Caf\u00e9 \"q\" \\"},
            {"index": 5, "offset": 73, "type": 6, "length": 2, "count": 3},
            {"index": 6, "offset": 79, "type": 7, "length": 0},
            {"index": 7, "offset": 83, "type": 8, "length": 5},
            {"index": 8, "offset": 92, "type": 0}]}
if got != want:
    print("got  ", json.dumps(got, sort_keys=True)); print("want ", json.dumps(want, sort_keys=True)); sys.exit(1)
EOF

# A .WAV converted on loading: the image is one data block and a terminator at the quantised rate;
# the extension's case does not matter.
run list --json tone.WAV
python3 - out.txt <<'EOF' || fail "list --json tone.WAV: wrong object"
import json, sys
got = json.loads(open(sys.argv[1], encoding='utf-8').read())
want = {"kind": "wav", "fileLength": 333, "blockCount": 2, "samplingRate": 11111, "packingFormat": 0,
        "header": {"dataOffset": 26, "version": 266, "id": 4393},
        "blocks": [{"index": 0, "offset": 26, "type": 1, "length": 302, "timeConstant": 166, "rate": 11111, "packing": 0, "samples": 300},
                   {"index": 1, "offset": 332, "type": 0}]}
if got != want:
    print("got  ", json.dumps(got, sort_keys=True)); sys.exit(1)
EOF
run list --json ramp.snd
python3 -c 'import json,sys; o=json.load(open(sys.argv[1])); sys.exit(not (o["kind"]=="snd" and o["samplingRate"]==8000 and o["fileLength"]==4129 and o["blocks"][0]["timeConstant"]==131 and o["blocks"][0]["samples"]==4096))' out.txt \
    || fail "list --json ramp.snd: $OUT"

# --- list as text: a line per block with index, offset, caption and values.
run list every.voc
[ "$RC" -eq 0 ] || fail "list every.voc: exit $RC"
mapfile -t lines <out.txt
[ "${#lines[@]}" -eq 10 ] || fail "list every.voc: ${#lines[@]} lines, expected a summary and 9 blocks"
check_line() {  # check_line N REGEX
    [[ "${lines[$1]:-}" =~ $2 ]] || fail "list every.voc line $1: '${lines[$1]:-}' does not match $2"
}
check_line 1 '^ *0 +28 +Data Block .*11111 Hz.*4 bits packed.*4 samples'
check_line 2 '^ *1 +38 +Data Block .*3 samples'
check_line 3 '^ *2 +45 +Silence Block .*1000.*8000 Hz'
check_line 4 '^ *3 +52 +Marker Block .*4660'
check_line 5 '^ *4 +58 +Message Block .*Caf.* "q" \\'
check_line 6 '^ *5 +73 +Repeat Start Block .*4 times'
check_line 7 '^ *6 +79 +Repeat End Block *$'
check_line 8 '^ *7 +83 +Unknown block type .*5 bytes'
check_line 9 '^ *8 +92 +End of file block *$'

# --- kinds: the option overrides the extension; an unknown extension needs the option.
cp ramp.snd ramp.raw
run list --type snd ramp.raw
[ "$RC" -eq 0 ] && [[ "$OUT" == *"8000 Hz"* ]] || fail "list --type snd ramp.raw: exit $RC"
run list --type SND --json ramp.raw
[ "$RC" -eq 0 ] || fail "list --type SND (upper case): exit $RC"
expect_usage list ramp.raw
expect_usage list noextension
expect_usage list --type mp3 ramp.snd
expect_usage convert ramp.raw out.wav
expect_usage convert ramp.snd out.xyz
expect_usage convert ramp.snd
expect_usage list --bogus ramp.snd
expect_usage frobnicate
expect_usage
[ -e out.wav ] || [ -e out.xyz ] && fail "a usage error created an output file"
# --type snd read as .SND even though the name says .voc: 26 + 6 + n + 1.
cp every.voc every-as-snd.voc
run list --type snd --json every-as-snd.voc
python3 -c 'import json,sys; o=json.load(open(sys.argv[1])); sys.exit(o["fileLength"]!=93+33)' out.txt \
    || fail "list --type snd of a .voc name: $OUT"

# --- convert: the bytes of each kind.
run convert ramp.snd ramp.voc
[ "$RC" -eq 0 ] || fail "convert ramp.snd ramp.voc: exit $RC ($ERR)"
python3 - <<'EOF' || fail "ramp.voc is not header + data block + terminator"
import struct, sys
d = open('ramp.voc', 'rb').read()
want = (b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x010A, 0x1129) +
        bytes([1]) + struct.pack('<I', 4098)[:3] + bytes([131, 0]) + bytes(range(256)) * 16 + b'\0')
sys.exit(d != want)
EOF
run convert --from voc --to wav ramp.voc ramp.out
python3 - <<'EOF' || fail "convert --to wav: not a canonical .WAV of the samples"
import struct, sys
d = open('ramp.out', 'rb').read()
want = (b'RIFF' + struct.pack('<I', 36 + 4096) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 1, 8000, 8000, 1, 8) +
        b'data' + struct.pack('<I', 4096) + bytes(range(256)) * 16)
sys.exit(d != want)
EOF
run convert --from wav ramp.out back.SND
[ "$RC" -eq 0 ] && cmp -s back.SND ramp.snd || fail "wav back to .SND differs"
# .VOC to .VOC is byte for byte, header extras and unknown blocks included.
run convert every.voc copy.voc
cmp -s every.voc copy.voc || fail "convert every.voc copy.voc is not byte for byte"
# every.voc as samples: the data and continuation bytes, then the silence of period 1000 at
# 8000 Hz in an 11111 Hz document (single-precision quotient); nothing else adds bytes.
run convert every.voc every.snd
python3 - <<'EOF' || fail "every.voc as .SND: wrong samples"
import struct, sys
d = open('every.snd', 'rb').read()
s = struct.unpack('f', struct.pack('f', 1000 / 11111))[0]
n = int(8000 * s)
sys.exit(d != bytes([10, 20, 30, 40, 50, 60, 70]) + b'\x80' * n)
EOF

# --- messages: exit 1 and the routine's message alone on standard error.
expect_message "Error opening file missing.voc" list missing.voc
expect_message "Error opening file missing.wav" convert missing.wav out1.snd
expect_message "Bad .WAV file header block!" list ramp.snd --type wav
expect_message "Bad .WAV file header block!" list nopcm.wav
expect_message "Cannot play stereo or high resolution files!" list stereo.wav
expect_message "Bad file header block!" list badhead.voc
expect_message "Bad file blocks in .VOC file!" list badblock.voc
expect_message "Error opening file out.wav" convert ramp.snd nodir/out.wav
[ -e out1.snd ] && fail "a failed load created OUT"

# --- a failing convert never leaves a partial OUT, nor a temporary file.
listing() { ls -A "$1" | sort | tr '\n' ' '; }
mkdir fresh
expect_message "Bad .WAV file header block!" convert --from wav ramp.snd fresh/out.voc
[ -z "$(listing fresh)" ] || fail "bad input: left '$(listing fresh)' behind"

# A write that fails (RLIMIT_FSIZE, SIGXFSZ ignored so write reports EFBIG).
limited() { bash -c 'ulimit -f 8; trap "" XFSZ; exec "$@"' limited "$CLI" "$@" >out.txt 2>err.txt; RC=$?; ERR=$(cat err.txt); }
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 40)' >big.snd   # 10240 bytes > the 8 KiB limit
mkdir over
printf 'previous contents\n' >over/out.wav
chmod 640 over/out.wav
limited convert big.snd over/out.wav
[ "$RC" -eq 1 ] || fail "write over the size limit: exit $RC, expected 1"
printf 'Error saving file!\n' | cmp -s - err.txt || fail "write over the size limit: stderr '$ERR'"
[ "$(cat over/out.wav)" = "previous contents" ] || fail "failed convert damaged the existing OUT"
[ "$(stat -c %a over/out.wav)" = 640 ] || fail "failed convert changed OUT's mode"
[ "$(listing over)" = "out.wav " ] || fail "failed convert left '$(listing over)'"
limited convert big.snd fresh/new.voc
[ "$RC" -eq 1 ] && [ -z "$(listing fresh)" ] || fail "failed new OUT: exit $RC, left '$(listing fresh)'"
# The same conversion within the limit succeeds and keeps the target's mode.
limited convert ramp.snd over/out.wav
[ "$RC" -eq 0 ] && [ "$(stat -c %s over/out.wav)" = 4140 ] && [ "$(stat -c %a over/out.wav)" = 640 ] \
    || fail "convert within the size limit: exit $RC, $(stat -c '%s %a' over/out.wav)"
[ "$(listing over)" = "out.wav " ] || fail "successful convert left '$(listing over)'"

# --- A .VOC whose first block is no data block gets the rate the window program has after
# start-up: 11025 Hz, not the 11050 Hz the program's values begin with.
python3 - <<'EOF2'
import struct
head = b'Creative Voice File' + bytes([0x1A]) + struct.pack('<HHH', 26, 0x010A, 0x1129)
silence = bytes([3]) + struct.pack('<I', 3)[:3] + struct.pack('<H', 99) + bytes([131])
marker = bytes([4]) + struct.pack('<I', 2)[:3] + struct.pack('<H', 7)
open('silence-first.voc', 'wb').write(head + silence + b'\0')
open('marker-first.voc', 'wb').write(head + marker + b'\0')
EOF2
for first in silence marker; do
    run convert $first-first.voc $first-first.wav
    rate=$(od -An -tu4 -j24 -N4 $first-first.wav 2>/dev/null | tr -d ' ')
    [ "$RC" -eq 0 ] && [ "$rate" = 11025 ] || fail "$first first: exit $RC, .WAV rate '$rate', expected 11025"
done

# --- --help and --version.
run --help
[ "$RC" -eq 0 ] && [[ "$OUT" == *"tavro-cli list"* || "$OUT" == *"list ["* ]] || fail "--help: exit $RC"
run --version
[ "$RC" -eq 0 ] && [[ "$OUT" =~ ^tavro-cli\ [0-9]+\.[0-9]+ ]] || fail "--version: exit $RC, '$OUT'"

if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "all list/convert checks passed"
