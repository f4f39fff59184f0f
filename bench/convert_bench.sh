#!/usr/bin/env bash
# Times tavro-cli convert of a 16 MiB 8-bit mono .WAV to .VOC and back, and of a 65,534-block .VOC
# to .WAV, against cp, dd, a safe save (copy, flush, rename), sox and ffmpeg on the same files, and
# tavro-cli unpack4 of the packed 16 MiB block, in one run; measures our peak memory; prints ratios
# with their spread.
# Usage: bash bench/convert_bench.sh /path/to/tavro-cli [runs]   (use a Release build)
# Goals: each conversion within 1.3x of the safe save, at least 10x faster than sox and 3x faster
# than ffmpeg; the many-block file no slower than sox and at most 2x the one-block file; peak
# memory at most the file's size + 8 MiB (for unpack4, the unpacked file's).
set -euo pipefail
CLI=$(realpath "${1:?usage: convert_bench.sh /path/to/tavro-cli [runs]}")
RUNS=${2:-15}
command -v sox >/dev/null || { echo "sox is needed (Debian package sox)"; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavro-convert-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# 16 MiB of noise samples at 11025 Hz: more than one 24-bit block holds, so the loader makes a
# data block and a continuation block.
python3 - <<'EOF'
import random, struct
n = 16 << 20
random.seed(1)
samples = random.randbytes(n)
open('in.wav', 'wb').write(b'RIFF' + struct.pack('<I', 36 + n) + b'WAVEfmt ' +
    struct.pack('<IHHIIHH', 16, 1, 1, 11025, 11025, 1, 8) + b'data' + struct.pack('<I', n) + samples)
EOF
SIZE=$(stat -c %s in.wav)
echo "input: in.wav, $SIZE bytes, 8-bit mono 11025 Hz; $RUNS runs each; in $WORK ($(stat -f -c %T .))"

# The 65,534-block file: data blocks of 4 samples each (640 KiB), and the same samples in one block.
python3 - <<'EOF'
import random, struct
random.seed(2)
head = b'Creative Voice File' + bytes([0x1A]) + struct.pack('<HHH', 26, 0x010A, 0x1129)
def block(samples):
    payload = bytes([166, 0]) + samples
    return bytes([1]) + struct.pack('<I', len(payload))[:3] + payload
samples = [random.randbytes(4) for _ in range(65534)]
open('many.voc', 'wb').write(head + b''.join(block(s) for s in samples) + b'\0')
open('one.voc', 'wb').write(head + block(b''.join(samples)) + b'\0')
EOF

# The commands (each one's input exists before timing starts). cp copies inside the kernel
# (copy_file_range); dd copies through a user buffer, the floor for any program that reads the file
# into memory and writes it out; "safe save" adds what every save should do: flush the new file to
# disk, then rename it over the old one.
# sox and ffmpeg read the same .VOC as we do. The packed file is our .VOC with its first block (all
# but the last 3 samples) packed to 4 bits.
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed (Debian package ffmpeg)"; exit 1; }
"$CLI" convert in.wav out.voc
"$CLI" pack4 --block 0 out.voc packed.voc
NAMES=(cp "dd bs=32k" "dd bs=1M" "safe save" "tavro wav->voc" "tavro voc->wav" "sox wav->voc" "sox voc->wav"
       "ffmpeg wav->voc" "ffmpeg voc->wav" "tavro many->wav" "tavro one->wav" "sox many->wav" "tavro unpack4")
COMMANDS=(
    "cp in.wav copy.wav"
    "dd if=in.wav of=dd.wav bs=32k status=none"
    "dd if=in.wav of=dd1.wav bs=1M status=none"
    "cat in.wav > safe.tmp && sync safe.tmp && mv safe.tmp safe.wav"
    "'$CLI' convert in.wav out.voc"
    "'$CLI' convert out.voc back.wav"
    "sox in.wav sox.voc"
    "sox out.voc sox-back.wav"
    "ffmpeg -v error -y -i in.wav -c:a pcm_u8 ffmpeg.voc"
    "ffmpeg -v error -y -i out.voc -c:a pcm_u8 ffmpeg.wav"
    "'$CLI' convert many.voc many.wav"
    "'$CLI' convert one.voc one.wav"
    "sox many.voc sox-many.wav"
    "'$CLI' unpack4 --block 0 packed.voc unpacked.voc"
)

# Every command once per round, rounds repeated: each ratio is taken within a round, so both
# commands meet the same state of the machine; the median of the rounds is printed with min and max.
# Each round runs the commands in an order of its own, so that no command always follows the same
# other one (and meets the memory and disk state that one leaves).
python3 - "$RUNS" "${#NAMES[@]}" "${NAMES[@]}" "${COMMANDS[@]}" >times.tsv <<'EOF'
import os, random, subprocess, sys, time
runs, n = int(sys.argv[1]), int(sys.argv[2])
names, commands = sys.argv[3:3 + n], sys.argv[3 + n:3 + 2 * n]
order = random.Random(12)
rounds = []
for r in range(runs + 2):
    times = {}
    for name, command in order.sample(list(zip(names, commands)), n):
        # Untimed: the data the previous command left dirty is written out first, so that a
        # command that flushes its own file to disk does not pay for another's.
        os.sync()
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
        times[name] = (time.perf_counter() - start) * 1000
    if r >= 2:
        rounds.append(times)
for name in names:
    t = sorted(x[name] for x in rounds)
    print("time", name, "%.2f" % t[len(t) // 2], sep="\t")
def ratio(label, a, b, goal):
    q = sorted(x[a] / x[b] for x in rounds)
    print("ratio", label, "%.2f" % q[len(q) // 2], "%.2f" % q[0], "%.2f" % q[-1], goal, sep="\t")
ratio("tavro wav->voc / safe save", "tavro wav->voc", "safe save", "<= 1.3")
ratio("tavro voc->wav / safe save", "tavro voc->wav", "safe save", "<= 1.3")
ratio("tavro wav->voc / cp", "tavro wav->voc", "cp", "")
ratio("tavro wav->voc / dd bs=32k", "tavro wav->voc", "dd bs=32k", "")
ratio("tavro wav->voc / dd bs=1M", "tavro wav->voc", "dd bs=1M", "")
ratio("sox wav->voc / tavro wav->voc", "sox wav->voc", "tavro wav->voc", ">= 10")
ratio("sox voc->wav / tavro voc->wav", "sox voc->wav", "tavro voc->wav", ">= 10")
ratio("ffmpeg wav->voc / tavro wav->voc", "ffmpeg wav->voc", "tavro wav->voc", ">= 3")
ratio("ffmpeg voc->wav / tavro voc->wav", "ffmpeg voc->wav", "tavro voc->wav", ">= 3")
ratio("tavro many->wav / sox many->wav", "tavro many->wav", "sox many->wav", "<= 1")
ratio("tavro many->wav / tavro one->wav", "tavro many->wav", "tavro one->wav", "<= 2")
EOF
echo "timing: every command once a round, $RUNS rounds after 2 warm-ups; medians, ratios within rounds"

# The conversion is lossless: the samples come back unchanged.
cmp -s <(tail -c +45 in.wav) <(tail -c +45 back.wav) || { echo "back.wav samples differ from in.wav"; exit 1; }

# Peak resident memory of our conversions, in KiB.
peak() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
    else  # VmHWM of the process, sampled at its end through a wrapper shell
        bash -c '"$@" & pid=$!; hwm=0; while kill -0 $pid 2>/dev/null; do
            v=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status 2>/dev/null || echo 0); [ "${v:-0}" -gt $hwm ] && hwm=$v; done
            wait $pid; echo $hwm' peak "$@"
    fi
}
PEAK_TO=$(peak "$CLI" convert in.wav out.voc)
PEAK_BACK=$(peak "$CLI" convert out.voc back.wav)
PEAK_UNPACK=$(peak "$CLI" unpack4 --block 0 packed.voc unpacked.voc)
LIMIT=$(((SIZE + (8 << 20)) / 1024))
UNPACK_LIMIT=$((($(stat -c %s unpacked.voc) + (8 << 20)) / 1024))

printf '\n%-18s %10s\n' command "median ms"
awk -F'\t' '$1 == "time" {printf "%-18s %10s\n", $2, $3}' times.tsv
printf '\n%-34s %7s %7s %7s  %s\n' ratio median min max goal
awk -F'\t' '$1 == "ratio" {printf "%-34s %7s %7s %7s  %s\n", $2, $3, $4, $5, $6}' times.tsv
echo
echo "peak memory: wav->voc $PEAK_TO KiB, voc->wav $PEAK_BACK KiB; file size + 8 MiB = $LIMIT KiB"
for p in "$PEAK_TO" "$PEAK_BACK"; do
    [ "$p" -le "$LIMIT" ] || echo "peak memory goal missed: $p KiB > $LIMIT KiB"
done
echo "peak memory: unpack4 $PEAK_UNPACK KiB; unpacked file's size + 8 MiB = $UNPACK_LIMIT KiB"
[ "$PEAK_UNPACK" -le "$UNPACK_LIMIT" ] || echo "peak memory goal missed: $PEAK_UNPACK KiB > $UNPACK_LIMIT KiB"
