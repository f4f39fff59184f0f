#!/usr/bin/env bash
# Times tavro-cli convert of a 16 MiB 8-bit mono .WAV to .VOC and back against cp of the same
# file and sox doing the same conversions, in one run; measures our peak memory; prints ratios.
# Usage: bash bench/convert_bench.sh /path/to/tavro-cli [runs]   (use a Release build)
# Goals: each conversion within 1.5x of cp, at least 10x faster than sox, peak memory at most
# the file's size + 8 MiB.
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

# The commands, in the order they are timed (each one's input exists before timing starts).
"$CLI" convert in.wav out.voc
sox in.wav sox.voc
# cp copies inside the kernel (copy_file_range); dd with 32 KiB pieces is the same copy through a
# user buffer, the floor for any program that reads the file into memory and writes it out.
NAMES=(cp "dd bs=32k" "tavro wav->voc" "tavro voc->wav" "sox wav->voc" "sox voc->wav")
COMMANDS=(
    "cp in.wav copy.wav"
    "dd if=in.wav of=dd.wav bs=32k status=none"
    "$CLI convert in.wav out.voc"
    "$CLI convert out.voc back.wav"
    "sox in.wav sox.voc"
    "sox sox.voc sox-back.wav"
)

declare -A MEDIAN  # milliseconds
if command -v hyperfine >/dev/null; then
    args=()
    for i in "${!COMMANDS[@]}"; do args+=(-n "${NAMES[$i]}" "${COMMANDS[$i]}"); done
    hyperfine -N --warmup 2 --runs "$RUNS" --export-json times.json "${args[@]}" >/dev/null
    while IFS=$'\t' read -r name ms; do MEDIAN[$name]=$ms; done < <(python3 -c '
import json
for r in json.load(open("times.json"))["results"]:
    print(r["command"], "%.2f" % (r["median"] * 1000), sep="\t")')
    echo "timing: hyperfine (median of $RUNS runs after 2 warm-ups)"
else
    # Repeated runs timed with date +%s%N; the median of each.
    for i in "${!COMMANDS[@]}"; do
        times=()
        for ((r = 0; r < RUNS + 2; r++)); do
            start=$(date +%s%N)
            ${COMMANDS[$i]} >/dev/null
            end=$(date +%s%N)
            ((r >= 2)) && times+=($(((end - start) / 1000)))
        done
        MEDIAN[${NAMES[$i]}]=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]/1000}')
    done
    echo "timing: date +%s%N loops (median of $RUNS runs after 2 warm-ups)"
fi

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
LIMIT=$(((SIZE + (8 << 20)) / 1024))

printf '\n%-16s %10s\n' command "median ms"
for name in "${NAMES[@]}"; do printf '%-16s %10s\n' "$name" "${MEDIAN[$name]}"; done
python3 - "${MEDIAN[cp]}" "${MEDIAN[dd bs=32k]}" "${MEDIAN[tavro wav->voc]}" "${MEDIAN[tavro voc->wav]}" \
    "${MEDIAN[sox wav->voc]}" "${MEDIAN[sox voc->wav]}" <<'EOF'
import sys
cp, dd, to_voc, to_wav, sox_voc, sox_wav = map(float, sys.argv[1:])
print()
for name, ours, sox in (("wav->voc", to_voc, sox_voc), ("voc->wav", to_wav, sox_wav)):
    print(f"{name}: {ours / cp:.2f}x cp (goal <= 1.5), {ours / dd:.2f}x dd   sox is {sox / ours:.1f}x slower (goal >= 10)")
EOF
echo
echo "peak memory: wav->voc $PEAK_TO KiB, voc->wav $PEAK_BACK KiB; file size + 8 MiB = $LIMIT KiB"
for p in "$PEAK_TO" "$PEAK_BACK"; do
    [ "$p" -le "$LIMIT" ] || echo "peak memory goal missed: $p KiB > $LIMIT KiB"
done
