#!/usr/bin/env python3
"""Writes the golden measurement and configuration files for the file reader.

decode/<what>_<n>.mf (or .zyncfg) must open, and reading must deliver n
records after the header (.zyncfg with the configuration reader); refuse/
files must not open. Frames come from ../make_golden.py's own encoder and zstd
blocks from the zstd command, so the files check the C++ code rather than
repeat it. Run from this folder; commit the output.
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from make_golden import (assignrecord24, block38, cmd40, file39, frame, header8,  # noqa: E402
                         recordcfg10_spectrum)

MAGIC_V1 = b'MONITORFILEFORMAT_V1_______\0'
MAGIC_V2 = b'MONITORFILEFORMAT_V2_______\0'
MAGIC_CFG_V1 = b'MONITORCFGFORMAT_V1________\0'


def zstd(data):
    return subprocess.run(['zstd', '-q', '-c', '-3', '--no-check'], input=data, check=True,
                          stdout=subprocess.PIPE).stdout


def cmd(seed):
    return frame(40, cmd40(bytes((seed + i) & 0xFF for i in range(128))))


def main():
    rng = random.Random(5)
    head = frame(8, header8())
    cfg = frame(10, recordcfg10_spectrum())
    assign = frame(24, assignrecord24(3, 600000))
    marker = frame(38, block38(1, 0))
    segment = frame(39, file39(b'[General]\nLocationName=Roof\n' * 20))
    flipped = bytearray(cmd(9))
    flipped[40] ^= 0x01
    good_zstd = zstd(cfg + assign + cmd(1))
    bad_zstd = bytearray(zstd(cmd(2) + cmd(3)))
    bad_zstd[0] ^= 0xFF

    os.makedirs('decode', exist_ok=True)
    os.makedirs('refuse', exist_ok=True)
    decode = {
        'plain_4.mf': MAGIC_V2 + head + cfg + assign + cmd(1) + marker,
        'blocks_6.mf': MAGIC_V2 + head + frame(0, good_zstd, flags=1) + frame(0, marker + segment) + cmd(4),
        'v1_seconds_2.mf': MAGIC_V1 + head + cfg + assign,
        'damaged_crc_3.mf': MAGIC_V2 + head + cmd(1) + bytes(flipped) + cmd(2) + cmd(3),
        'garbage_between_2.mf': MAGIC_V2 + head + cmd(1) + bytes(rng.randrange(256) for _ in range(300)) + cmd(2),
        'broken_zstd_block_2.mf': MAGIC_V2 + head + cmd(1) + frame(0, bytes(bad_zstd), flags=1) + cmd(4),
        'unknown_type36_2.mf': MAGIC_V2 + head + cmd(1) + frame(36, b'x' * 30) + cmd(2),
        'truncated_2.mf': MAGIC_V2 + head + cmd(1) + cmd(2) + cmd(3)[:60],
        'config_v1_2.zyncfg': MAGIC_CFG_V1 + head + cfg + cmd(1) + assign,
        'config_v2_blocks_2.zyncfg': MAGIC_V2 + head + frame(0, zstd(cfg + assign), flags=1),
    }
    refuse = {
        'empty.mf': b'',
        'only_magic.mf': MAGIC_V2,
        'magic_v3.mf': b'MONITORFILEFORMAT_V3_______\0' + head,
        'config_magic.mf': MAGIC_CFG_V1 + head,
        'first_record_command.mf': MAGIC_V2 + cmd(1) + head,
        'header_truncated.mf': MAGIC_V2 + head[:150],
    }
    for folder, files in (('decode', decode), ('refuse', refuse)):
        for name, data in files.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
