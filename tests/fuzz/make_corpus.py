#!/usr/bin/env python3
"""Writes the hand-made seed files of the fuzz corpus: tests/fuzz/corpus/{voc,wav,snd,clip}/."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')


def block(kind, payload):
    return bytes([kind]) + struct.pack('<I', len(payload))[:3] + payload


def voc_header(version=0x010A, offset=26, check=None, extra=b''):
    if check is None:
        check = (0xFFFF - version + 0x1234) & 0xFFFF
    return b'Creative Voice File\x1a' + struct.pack('<HHH', offset, version, check) + extra


def wav(samples, rate=8000, chan=1, bits=8, fmt=1, datal=None, fmt_extra=b'', chunk=b''):
    datal = len(samples) if datal is None else datal
    fmt_body = struct.pack('<HHIIHH', fmt, chan, rate, rate * chan, chan, bits) + fmt_extra
    return (b'RIFF' + struct.pack('<I', 36 + len(samples)) + b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt_body)) +
            fmt_body + chunk + b'data' + struct.pack('<I', datal) + samples)


RAMP = bytes(range(0, 256, 8))

VOC = {
    'one_block.voc': voc_header() + block(1, bytes([131, 0]) + RAMP) + b'\0',
    'every_type.voc': voc_header() + block(1, bytes([166, 1]) + RAMP[:8]) + block(2, RAMP[8:16]) +
    block(3, struct.pack('<H', 400) + bytes([131])) + block(4, struct.pack('<H', 7)) + block(5, b'hello\0') +
    block(6, struct.pack('<H', 2)) + block(1, bytes([131, 0]) + RAMP[:4]) + block(7, b'') + block(8, b'\1\2\3') + b'\0',
    'no_terminator.voc': voc_header() + block(1, bytes([131, 0]) + RAMP),
    'after_terminator.voc': voc_header() + block(4, struct.pack('<H', 1)) + b'\0' + b'trailing bytes',
    'offset_30.voc': voc_header(version=0x0114, offset=30, extra=b'\0\0\0\0') + block(3, struct.pack('<H', 9000) + bytes([0])) +
    block(1, bytes([255, 0]) + RAMP[:3]) + b'\0',
    'nested_repeat.voc': voc_header() + block(6, struct.pack('<H', 3)) + block(3, struct.pack('<H', 100) + bytes([131])) +
    block(6, struct.pack('<H', 1)) + block(2, RAMP[:5]) + block(7, b'') + block(7, b'') + block(7, b'') + b'\0',
    'empty_data.voc': voc_header() + block(1, bytes([131, 0])) + b'\0',
    'bad_type.voc': voc_header() + block(4, b'\0\0') + block(9, b'\0' * 12) + b'\0',
    'header_only.voc': voc_header(),
    'expands_past_limit.voc': voc_header() + block(6, b'\xff\xff') + block(3, b'\xff\xff\x00') + block(7, b'') + b'\0',
    'long_block.voc': voc_header() + b'\x01\xff\xff\xff\x83\x00' + RAMP,
}

WAV = {
    'canonical_8000.wav': wav(RAMP),
    'canonical_11025.wav': wav(RAMP, rate=11025),
    'four_bits.wav': wav(RAMP, bits=4),
    'datal_too_long.wav': wav(RAMP, datal=0x7FFFFFF0),
    'datal_short.wav': wav(RAMP, datal=5),
    'rate_zero.wav': wav(RAMP, rate=0),
    'rate_wraps.wav': wav(RAMP, rate=2000),
    'stereo.wav': wav(RAMP, chan=2),
    'sixteen_bits.wav': wav(RAMP, bits=16),
    'list_chunk.wav': wav(RAMP, chunk=b'LIST' + struct.pack('<I', 4) + b'INFO'),
    'long_fmt.wav': wav(RAMP, fmt_extra=b'\0\0'),
    'header_only.wav': wav(b''),
    # Chunks as other programs write them: walked to the format and the data.
    'ffmpeg_default.wav': wav(RAMP, chunk=b'LIST' + struct.pack('<I', 26) + b'INFOISFT' + struct.pack('<I', 14) +
                              b'Lavf59.27.100\0'),
    'piped.wav': wav(RAMP, datal=0xFFFFFFFF),
    'extensible.wav': wav(RAMP, fmt=0xFFFE, fmt_extra=struct.pack('<HHIH', 22, 8, 4, 1) +
                          bytes.fromhex('000000001000800000aa00389b71')),
    'odd_chunk_pad.wav': wav(RAMP, chunk=b'odd ' + struct.pack('<I', 3) + b'abc\0' + b'fact' + struct.pack('<II', 4, 32)),
    'data_first.wav': b'RIFF' + struct.pack('<I', 60) + b'WAVE' + b'data' + struct.pack('<I', 5) + RAMP[:5] + b'\0' +
    b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, 8000, 8000, 1, 8),
}

SND = {
    'empty.snd': b'',
    'one.snd': b'\x80',
    'ramp.snd': bytes(range(256)),
    'riff_looking.snd': wav(RAMP),
}

# Clipboard data behind two bytes: operation, block type and size; insertion point.
CLIP = {
    'paste.clip': bytes([40 << 2, 128]) + wav(RAMP),
    'merge.clip': bytes([(40 << 2) | 1, 64]) + wav(RAMP),
    'continuation.clip': bytes([(8 << 2) | 2, 255]) + wav(RAMP[:4]),
    'claims_more.clip': bytes([16 << 2, 0]) + wav(RAMP)[:50],
    'empty_block.clip': bytes([0, 0]) + wav(b''),
}

for kind, files in (('voc', VOC), ('wav', WAV), ('snd', SND), ('clip', CLIP)):
    os.makedirs(os.path.join(HERE, kind), exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(HERE, kind, name), 'wb') as f:
            f.write(data)
