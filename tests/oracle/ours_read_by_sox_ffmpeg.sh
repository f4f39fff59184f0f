#!/usr/bin/env bash
# What tavro-cli writes as .VOC and .WAV, sox and ffmpeg decode to the same samples at the same rate.
# Usage: bash ours_read_by_sox_ffmpeg.sh /path/to/tavro-cli
set -u
CLI=$(realpath "${1:?usage: ours_read_by_sox_ffmpeg.sh /path/to/tavro-cli}")
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# Known samples: every byte value, then a pseudo-random run; 70,000 bytes spans several
# 32 KiB write pieces.
python3 - <<'EOF'
import random, struct
random.seed(7)
samples = bytes(range(256)) + bytes(random.randrange(256) for _ in range(70000 - 256))
open('samples.raw', 'wb').write(samples)
open('in8000.snd', 'wb').write(samples)
# An 11025 Hz .WAV: the rate passes through the time constant and comes out as 11111 Hz.
open('in11025.wav', 'wb').write(b'RIFF' + struct.pack('<I', 36 + len(samples)) + b'WAVEfmt ' +
    struct.pack('<IHHIIHH', 16, 1, 1, 11025, 11025, 1, 8) + b'data' + struct.pack('<I', len(samples)) + samples)
EOF

# check FILE RATE [SAMPLES]: sox and ffmpeg decode FILE to SAMPLES (samples.raw) and report RATE.
check() {
    local file=$1 rate=$2 want=${3:-samples.raw} got
    sox -V1 "$file" -t raw -e unsigned -b 8 -c 1 sox.raw 2>sox.err || fail "sox cannot read $file: $(cat sox.err)"
    cmp -s sox.raw "$want" || fail "sox decodes $file to other samples ($(stat -c %s sox.raw) bytes)"
    got=$(sox --i -r "$file" 2>/dev/null)
    [ "${got%.*}" = "$rate" ] || fail "sox reports $file at '$got' Hz, expected $rate"
    ffmpeg -nostdin -v error -y -i "$file" -f u8 -acodec pcm_u8 ffmpeg.raw 2>ffmpeg.err || fail "ffmpeg cannot read $file: $(cat ffmpeg.err)"
    cmp -s ffmpeg.raw "$want" || fail "ffmpeg decodes $file to other samples ($(stat -c %s ffmpeg.raw) bytes)"
    got=$(ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 "$file")
    [ "$got" = "$rate,1" ] || fail "ffprobe reports $file as '$got', expected $rate,1"
}

for source in in8000.snd in11025.wav; do
    case $source in in8000.snd) rate=8000 ;; *) rate=11111 ;; esac
    for kind in voc wav; do
        out=${source%.*}.$kind
        "$CLI" convert "$source" "$out" || { fail "convert $source $out"; continue; }
        check "$out" "$rate"
    done
done

# A document of several blocks (a data block, a continuation, a marker) saved as .WAV is one
# run of samples.
python3 - <<'EOF'
import struct
s = open('samples.raw', 'rb').read()
def block(t, payload): return bytes([t]) + struct.pack('<I', len(payload))[:3] + payload
head = b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x010A, 0x1129)
open('blocks.voc', 'wb').write(head + block(1, bytes([131, 0]) + s[:40000]) + block(2, s[40000:]) +
                               block(4, b'\x01\x00') + b'\0')
EOF
"$CLI" convert blocks.voc blocks.wav || fail "convert blocks.voc blocks.wav"
check blocks.wav 8000

# More samples than one block's 24-bit length holds: the loader splits them into a data block
# and a continuation block, which both tools read on.
python3 -c 'import random, sys; random.seed(3); sys.stdout.buffer.write(random.randbytes((16 << 20) + 100))' >big.snd
"$CLI" convert big.snd big.voc || fail "convert big.snd big.voc"
blocks=$("$CLI" list --json big.voc | python3 -c 'import json, sys; print([b["type"] for b in json.load(sys.stdin)["blocks"]])')
[ "$blocks" = "[1, 2, 0]" ] || fail "big.voc has blocks $blocks, expected a data block, a continuation and the end"
check big.voc 8000 big.snd

if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "sox and ffmpeg read what we write"
