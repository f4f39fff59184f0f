#!/usr/bin/env bash
# .VOC and .WAV files that sox and ffmpeg write (8-bit unsigned mono) load in tavro-cli with
# their samples and the rate of their time constant.
# Usage: bash sox_ffmpeg_read_by_ours.sh /path/to/tavro-cli
set -u
CLI=$(realpath "${1:?usage: sox_ffmpeg_read_by_ours.sh /path/to/tavro-cli}")
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

python3 - <<'EOF'
import random
random.seed(11)
open('samples.raw', 'wb').write(bytes(range(256)) + bytes(random.randrange(256) for _ in range(70000 - 256)))
EOF

# json_field FILE FIELD: a top-level field of tavro-cli list --json.
json_field() {
    "$CLI" list --json "$1" | python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$2"
}

# check FILE RATE: FILE loads at RATE and converts to exactly samples.raw.
check() {
    local file=$1 rate=$2 got
    got=$(json_field "$file" samplingRate)
    [ "$got" = "$rate" ] || fail "$file loads at '$got' Hz, expected $rate"
    rm -f out.snd
    "$CLI" convert "$file" out.snd || { fail "convert $file out.snd"; return; }
    cmp -s out.snd samples.raw || fail "$file loads other samples ($(stat -c %s out.snd) bytes)"
}

# voc_blocks FILE: the block types in order, the terminator included, and whether the file ends
# right after it (sox and ffmpeg both write one).
voc_blocks() {
    python3 - "$1" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
p, types = d[20] | d[21] << 8, []
while p < len(d):
    types.append(d[p])
    if d[p] == 0:
        break
    p += 4 + (d[p + 1] | d[p + 2] << 8 | d[p + 3] << 16)
print(' '.join(map(str, types)), 'end' if p == len(d) - 1 else 'no-end')
EOF
}

for rate in 8000 11025; do
    sox -V1 -t raw -r $rate -e unsigned -b 8 -c 1 samples.raw sox$rate.voc || fail "sox cannot write .voc"
    sox -V1 -t raw -r $rate -e unsigned -b 8 -c 1 samples.raw sox$rate.wav || fail "sox cannot write .wav"
    ffmpeg -nostdin -v error -y -f u8 -ar $rate -ac 1 -i samples.raw -acodec pcm_u8 ffmpeg$rate.voc || fail "ffmpeg cannot write .voc"
    # With the bit-exact flags ffmpeg writes the canonical 44-byte layout; by default it puts a
    # LIST chunk (its name and version) before the data chunk; into a pipe it leaves the chunk
    # sizes unknown (0xFFFFFFFF). We walk the chunks and read all three.
    ffmpeg -nostdin -v error -y -f u8 -ar $rate -ac 1 -i samples.raw -acodec pcm_u8 -bitexact -map_metadata -1 \
        ffmpeg$rate.wav || fail "ffmpeg cannot write .wav"
    ffmpeg -nostdin -v error -y -f u8 -ar $rate -ac 1 -i samples.raw -acodec pcm_u8 ffmpeg-default$rate.wav \
        || fail "ffmpeg cannot write its default .wav"
    ffmpeg -nostdin -v error -f u8 -ar $rate -ac 1 -i samples.raw -acodec pcm_u8 -f wav - >ffmpeg-piped$rate.wav \
        || fail "ffmpeg cannot write .wav into a pipe"
    python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(d[36:40] == b"data")' ffmpeg-default$rate.wav \
        || echo "note: ffmpeg's default .wav now has the canonical layout"

    # A .WAV rate goes through the time constant: 8000 stays, 11025 comes out as 11111.
    expect=$(( 1000000 / (256 - (256 - 1000000 / rate) % 256) ))
    check sox$rate.wav $expect
    check ffmpeg$rate.wav $expect
    check ffmpeg-default$rate.wav $expect
    check ffmpeg-piped$rate.wav $expect

    # A .VOC file carries its own time constant: we take the rate that sox and ffprobe report
    # for it (both write 165 for 11025 Hz, which is 10989 Hz).
    for f in sox$rate.voc ffmpeg$rate.voc; do
        sox_rate=$(sox --i -r "$f" 2>/dev/null)
        ff_rate=$(ffprobe -v error -show_entries stream=sample_rate -of csv=p=0 "$f")
        [ "${sox_rate%.*}" = "$ff_rate" ] || fail "$f: sox says $sox_rate Hz, ffprobe $ff_rate Hz"
        check "$f" "$ff_rate"
    done
done

# How each writes a .VOC: sox one data block, ffmpeg a data block and continuations; both end
# with a terminator. If that changes, the loads above cover the new shape, this says so.
[ "$(voc_blocks sox8000.voc)" = "1 0 end" ] || echo "note: sox .voc blocks now: $(voc_blocks sox8000.voc)"
case $(voc_blocks ffmpeg8000.voc) in
    "1 2 "*" 0 end") ;;
    *) echo "note: ffmpeg .voc blocks now: $(voc_blocks ffmpeg8000.voc)" ;;
esac
# ffmpeg's .voc has version 0x0114 with its own check value; block count = the blocks it wrote.
want=$(voc_blocks ffmpeg8000.voc | wc -w)
got=$(json_field ffmpeg8000.voc blockCount)
[ "$got" = "$((want - 1))" ] || fail "ffmpeg8000.voc: $got blocks, the file has $((want - 1))"

if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "we read what sox and ffmpeg write"
