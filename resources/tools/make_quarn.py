#!/usr/bin/env python3
"""Synthesises the About sound: a short bell jingle, written as resources/quarn.wav
(canonical 44-byte RIFF header, PCM, mono, 8-bit unsigned, 11025 Hz, 24108 sample bytes)."""
import math
import os
import struct

RATE = 11025
LENGTH = 24108  # sample bytes the About command plays
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "quarn.wav")

# (start in seconds, frequency in Hz, loudness): a rising major arpeggio ending on a held octave.
NOTES = [(0.00, 784.0, 0.8), (0.14, 987.8, 0.75), (0.28, 1174.7, 0.75), (0.42, 1568.0, 0.9),
         (0.42, 784.0, 0.45)]


def bell(t, f):
    """A struck bell: a few inharmonic partials, each decaying at its own pace."""
    attack = min(1.0, t / 0.004)
    return attack * (math.exp(-t * 3.2) * math.sin(2 * math.pi * f * t)
                     + 0.45 * math.exp(-t * 5.5) * math.sin(2 * math.pi * 2.01 * f * t)
                     + 0.2 * math.exp(-t * 9.0) * math.sin(2 * math.pi * 3.0 * f * t))


def main():
    mix = []
    for n in range(LENGTH):
        t = n / RATE
        v = sum(a * bell(t - s, f) for s, f, a in NOTES if t >= s)
        fade = min(1.0, (LENGTH - n) / (0.25 * RATE))  # reach silence exactly at the end
        mix.append(v * fade)
    peak = max(abs(v) for v in mix)
    samples = bytes(max(0, min(255, 128 + int(round(v / peak * 110)))) for v in mix)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + LENGTH, b"WAVE", b"fmt ", 16, 1, 1,
                         RATE, RATE, 1, 8, b"data", LENGTH)
    with open(OUT, "wb") as f:
        f.write(header + samples)


if __name__ == "__main__":
    main()
