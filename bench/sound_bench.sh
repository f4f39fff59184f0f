#!/usr/bin/env bash
# How the window program sounds, measured through a sound server paced in real time: the gap
# between consecutive data blocks, the length of silence blocks, the CPU the program spends idle,
# while a data block plays and while it times a silence, start and stop latency, pitch and speed at
# rates the device takes and does not take, and the samples a long recording loses. One line per
# figure, its goal beside it; lines marked "(no goal)" are for comparison: what a rate change cuts,
# and how much of a tone above half the converted rate the program's rate conversion lets through
# (as an alias) against the server's own conversion.
#
# Usage: bash bench/sound_bench.sh [BUILD_DIR] [--quick] [--record-seconds N] [--only PARTS]
#   BUILD_DIR defaults to ./build (a build with TAVRO_GUI on; bench/sound_probe is built if missing);
#   --quick records 10 s instead of 60 s; --only runs some of gap,silence,latency,pitch,aliasing,recording.
# Exits non-zero only when it cannot measure; a missed goal is printed as MISSED.
#
# What runs: scripts/install-deps.sh --bench (PulseAudio, its clients, ALSA's pulse plugin); a
# private PulseAudio server (its own HOME, XDG_RUNTIME_DIR and socket, as root or a normal user)
# with one null sink at a fixed rate of 10000 Hz, the default sink, whose monitor is the default
# source; ALSA's default device made the pulse plugin by an ALSA_CONFIG_PATH of its own, so that
# PortAudio in the program plays into the sink and records its monitor. bench/sound_probe runs
# the window program in-process (offscreen, as the GUI tests do) and sends it Play, Stop, Record
# and Start as WM_COMMAND on documents it installs, while a thread records the monitor with
# parec. The data blocks are at the sink's rate, so their samples reach the monitor unchanged and
# gaps are counted in samples exactly.
#
# Clocks: the probe stamps each command and each read of parec's pipe with CLOCK_MONOTONIC, the
# clock the server paces the null sink by. The sink never skips, so monitor sample i lies at
# t0 + i / rate, with t0 the least (read time - samples read so far / rate) over all reads: the
# read that came soonest after its samples were mixed. The null sink mixes ahead of its clock by
# its latency, which the server reports (pactl); start and stop latencies add it, so they are
# measured to when the sink's clock plays the sample. What is left is the delay of the quickest
# read (a few ms at parec's 5 ms latency), which makes the latencies that much too long.
# Silences and gaps are counted in samples at the monitor, independent of the clocks. CPU is the
# process's getrusage (idle: over 3 s with a document loaded; playing: 2 s of a data block; silence:
# over the silence as the program times it), less the monitor thread's own; the window thread's
# share is shown beside it.
#
# Goals: gap 0 samples; silence within 10 ms of its length, after a data block, a marker or a
# repeat end; CPU 0.0% of one core idle, at most 2% while a data block plays and at most 3% while a
# silence is timed; start and stop under 50 ms; Pause heard within 10 ms of Stop, resuming at the
# sample where it held; a recording loses 0 samples and holds its time from Start to Stop; pitch
# within 0.3% and length within 10 ms at every rate.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=build
SECONDS_RECORDED=60
RATE=10000
ONLY=()
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) SECONDS_RECORDED=10 ;;
        --record-seconds) SECONDS_RECORDED=${2:?--record-seconds needs a number}; shift ;;
        --only) ONLY=(--only "${2:?--only needs a list of parts}"); shift ;;
        -*) echo "usage: sound_bench.sh [BUILD_DIR] [--quick] [--record-seconds N] [--only PARTS]" >&2; exit 2 ;;
        *) BUILD=$1 ;;
    esac
    shift
done
cd "$ROOT"
bash scripts/install-deps.sh --bench
PROBE=$BUILD/bench/sound_probe
if [ ! -x "$PROBE" ]; then
    [ -f "$BUILD/build.ninja" ] || [ -f "$BUILD/Makefile" ] || { echo "no build in $BUILD: build first (README)"; exit 2; }
    cmake --build "$BUILD" --target sound_probe
fi
PROBE=$(realpath "$PROBE")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavro-sound-bench-XXXXXX")
SERVER_PID=
cleanup() {
    if [ -n "$SERVER_PID" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/home" "$WORK/run"
chmod 700 "$WORK/home" "$WORK/run"
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/run XDG_CONFIG_HOME=$WORK/home/.config
export PULSE_SERVER=unix:$WORK/run/native PULSE_CLIENTCONFIG=$WORK/client.conf PULSE_RUNTIME_PATH=$WORK/run/pulse
export PULSE_STATE_PATH=$WORK/home/pulse
export ALSA_CONFIG_PATH=$WORK/asound.conf JACK_NO_START_SERVER=1
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
# Clients never start a server of their own.
echo "autospawn = no" >"$WORK/client.conf"
cat >"$WORK/asound.conf" <<'EOF'
pcm.!default { type pulse }
ctl.!default { type pulse }
EOF
# Only the modules the bench needs: no device detection, no restored volumes, no idle suspend;
# the sink without rewinds, so what reached the monitor is never taken back.
cat >"$WORK/bench.pa" <<EOF
load-module module-native-protocol-unix socket=$WORK/run/native auth-anonymous=1
load-module module-null-sink sink_name=bench rate=$RATE channels=1 format=s16le norewinds=1
set-default-sink bench
set-default-source bench.monitor
EOF
pulseaudio -n -F "$WORK/bench.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    --realtime=no --high-priority=no --log-target=file:"$WORK/pulseaudio.log" &
SERVER_PID=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "cannot measure: the PulseAudio server did not start"
    cat "$WORK/pulseaudio.log" 2>/dev/null || true
    exit 2
fi
echo "server: PulseAudio $(pactl info | sed -n 's/^Server Version: //p'), null sink at $RATE Hz mono; recording $SECONDS_RECORDED s"
cd "$WORK"  # whatever the program might write stays out of the source tree
QT_QPA_PLATFORM=offscreen "$PROBE" --rate "$RATE" --sink bench --record-seconds "$SECONDS_RECORDED" "${ONLY[@]}"
