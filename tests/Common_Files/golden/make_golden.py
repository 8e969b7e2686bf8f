#!/usr/bin/env python3
"""Writes the golden record frames (decode/ must decode, refuse/ must be refused).

An encoder of its own, written from the wire layout alone, so the files check
the C++ codec rather than repeat it. Run from this folder; commit the output.
File names in refuse/ start with the expected result in hex.
"""
import os
import struct
import zlib


def jamcrc(data):
    return (~zlib.crc32(data)) & 0xFFFFFFFF


def frame(ftype, payload, flags=0, crc=None, total=None):
    total = len(payload) + 10 if total is None else total
    crc = jamcrc(payload) if crc is None else crc
    return struct.pack('>IBBI', total, ftype, flags, crc) + payload


def text(s, size):
    b = s.encode('utf-8')[:size - 1]
    return b + b'\0' * (size - len(b))


def header8():
    return (struct.pack('>IQI', 1, 0x0123456789ABCDEF, jamcrc(b'Roof')) + text('Roof', 128) +
            struct.pack('>I', jamcrc(b'SN-42')) + text('SN-42', 64) + struct.pack('>Q', 7) +
            text('OndavisRecord 2025.12.1.14', 64) + struct.pack('>q', 1733000000000))


def recordcfg10_spectrum():
    head = struct.pack('>II', 1, 17) + text('FM band', 128) + struct.pack('>qB', 1733000000000, 2)
    par = struct.pack('>qqIIHBBIQQ', 87500000, 108000000, 60000, 1000, 2048, 0x04, 2, 0, 0, 0)
    return head + par


def recordcfg9(subkind):
    head = struct.pack('>II', 1, 18) + text('stop', 128) + struct.pack('>qB', 0, subkind)
    return head + struct.pack('>II5Q', 17, 0, 0, 0, 0, 0, 0)


def assignrecord24(run_type, period):
    return (struct.pack('>IIqIIIBBhBB', 1, 5, 1733000000000, 99, 17, 0xCAFE, 0, 0, -32768, run_type, 10) +
            b'\0' * 7 + struct.pack('>qqQQhhHH5Q', 0, period, 3, 0, -32768, -250, 0, 0, 0, 0, 0, 0, 0))


def assignevent25(txt):
    b = txt.encode('utf-8')
    return (struct.pack('>IIqIIIIB', 1, 6, 1733000000000, 99, 21, 0xCAFE, 5, 1) +
            struct.pack('>IIQ', 60, 3, 0) + struct.pack('>Q8Q', 0, *([0] * 8)) +
            struct.pack('>H', len(b) + 3) + b + b'\0')


def eventcfg45(upper, lower):
    head = struct.pack('>II', 2, 21) + text('mask', 128) + struct.pack('>B', ord('9'))
    fixed = (struct.pack('>BBh', 0, 1, 150) + struct.pack('<ff', 12500.0, 2.0) + struct.pack('>Bh', 1, -300) +
             struct.pack('<fff', 6250.0, 1.0, 12207.03125) + b'\0' * 64 + struct.pack('>HHHH', 0, 0, len(upper),
                                                                                      len(lower)))
    body = b''.join(struct.pack('>h', lv) for lv, _ in upper) + b''.join(struct.pack('>H', p) for _, p in upper)
    body += b''.join(struct.pack('>h', lv) for lv, _ in lower) + b''.join(struct.pack('>H', p) for _, p in lower)
    return head + fixed + body


def block38(start, sets):
    return struct.pack('>IBBHI', 1, start, 1, sets, 0x5A5A1234)


def file39(data, size_field=None):
    size = len(data) if size_field is None else size_field
    return struct.pack('>IBIHHH', 1, 3, jamcrc(data), 0, 1, size) + data


def cmd40(arg):
    words = b''.join(arg[8 * w:8 * w + 8][::-1] for w in range(16))
    return struct.pack('>IB', 1, 1) + words


def meas_head(version, subkind, extra16=-32768, byte40=-128):
    head = struct.pack('>IqIIIIBBhQb', version, 1733000000000, 1000, 17, 0xCAFE, 5, 0, 0, -32768, 0, byte40)
    head += struct.pack('>QQIB', 87500000, 108000000, 2, subkind)
    if version < 3:
        return head
    return head + struct.pack('>hhh', extra16, 3, -250) + bytes(64)


def meas41(values, count=None):
    n = len(values) if count is None else count
    part = struct.pack('>HHQQIi', 1, 1, 87500000, 108000000, 1, -10170) + bytes(32) + struct.pack('>I', n)
    return meas_head(3, 2) + part + b''.join(struct.pack('>h', v) for v in values)


def meas42(values, carriers, carrier_count=None):
    m = len(carriers) if carrier_count is None else carrier_count
    part = struct.pack('>HHQQIi', 1, 1, 87500000, 108000000, 1, -10170) + bytes(32) + struct.pack('>I', len(values))
    body = b''.join(struct.pack('>h', v) for v in values) + struct.pack('>I', m)
    for kind, freq, data1 in carriers:
        body += struct.pack('>BQ', kind, freq) + data1 + bytes(32)
    return meas_head(3, 5) + part + body


def meas43(values, count=None):
    n = len(values) if count is None else count
    slots = b''.join(struct.pack('>h', v) for v in values) + bytes(2 * (1024 - len(values)))
    part = struct.pack('>QQI', 99000000, 99200000, 200000) + bytes(64) + struct.pack('>I', n)
    return meas_head(3, 6) + part + slots + struct.pack('>iiii', -9500, 20, -2147483648, 3)


def meas26_old_v1(values):
    part = struct.pack('>HHQQIi', 1, 1, 87500000, 108000000, 0, -102) + struct.pack('>I', len(values))
    return meas_head(1, 2, byte40=30) + part + bytes(v & 0xFF for v in values)


def sdrinfo23_old():
    p = bytearray(609)
    struct.pack_into('>II', p, 0, 1, 0xCAFE)
    p[8:72] = text('Airspy', 64)
    p[72:168] = text('fw 1.0', 96)
    p[168:232] = text('A1B2', 64)
    struct.pack_into('>HBBBBBB', p, 232, 20, 50, 0xC0, 7, 8, 0, 0b01001011)
    struct.pack_into('>IIBB', p, 240, 24000, 1766000, 1, 2)
    struct.pack_into('>hh', p, 252, 0, 21)
    p[288] = 9
    struct.pack_into('<ff', p, 385, 10e6, 0.0)
    struct.pack_into('>8h', p, 417, 100, 200, 400, 0, 0, 0, 0, 0)
    struct.pack_into('>II', p, 545, 0, 0)
    return bytes(p)


def sdrinfo44():
    p = bytearray(2086)
    struct.pack_into('>II', p, 0, 2, 0xCAFE)
    p[8:72] = text('ThinkRF', 64)
    p[72:168] = text('1.5.0', 96)
    p[168:232] = text('R5550', 64)
    struct.pack_into('>HB', p, 232, 1, 0xC0)
    struct.pack_into('>H', p, 454, 0xC001)
    struct.pack_into('>I', p, 462, 9000)
    struct.pack_into('>I', p, 478, 1766000)
    struct.pack_into('>I', p, 494, 1)
    struct.pack_into('>H', p, 1226, 0x4001)
    struct.pack_into('<f', p, 1286, 125e6)
    struct.pack_into('<f', p, 1334, 100e6)
    struct.pack_into('<ff', p, 1382, 24414.0625, 12207.03125)
    return bytes(p)


def event31(txt):
    b = txt.encode('utf-8')
    data = bytes([0x34, 0x12, 0, 0, 0, 0, 0, 0]) + bytes(24)
    words = b''.join(data[8 * w:8 * w + 8][::-1] for w in range(4))
    return (struct.pack('>IQIIIIQqqIIIq', 1, 0, ord('0'), 0, 6, 21, 0, 1733000000000, 1733000060000, 3, 0, 0,
                        1733000000000) + words + struct.pack('>H', len(b) + 3) + b + b'\0')


def main():
    os.makedirs('decode', exist_ok=True)
    os.makedirs('refuse', exist_ok=True)
    good = {
        'header8.bin': frame(8, header8()),
        'recordcfg10_spectrum.bin': frame(10, recordcfg10_spectrum()),
        'recordcfg9_stop.bin': frame(9, recordcfg9(1)),
        'assignrecord24_periodic.bin': frame(24, assignrecord24(3, 600000)),
        'assignevent25_window.bin': frame(25, assignevent25('Noise above -90 dBm')),
        'eventcfg45_tolerance.bin': frame(45, eventcfg45([(-9000, 0), (-8550, 100)], [(-12000, 0)])),
        'block38_closing.bin': frame(38, block38(0, 5)),
        'file39_segment.bin': frame(39, file39(b'[General]\nLocationName=Roof\n')),
        'cmd40_clear_error.bin': frame(40, cmd40(bytes(128))),
        'sdrinfo44.bin': frame(44, sdrinfo44()),
        'sdrinfo23_old.bin': frame(23, sdrinfo23_old()),
        'measurement41_spectrum.bin': frame(41, meas41([-8537, -9000, 1234, 0])),
        'measurement42_carriers.bin': frame(42, meas42([-9000] * 8, [(6, 99100000, bytes(16) + struct.pack('<Q', 200000)
                                                                      + bytes(8))])),
        'measurement43_carrier.bin': frame(43, meas43([-9000, -8000, -7000])),
        'measurement26_old_v1.bin': frame(26, meas26_old_v1([-75, -80, 10])),
        'event31_noise.bin': frame(31, event31('Background noise: -85.37 dBm')),
        'event32_debug.bin': frame(32, event31('debug')),
    }
    cmd = cmd40(bytes(128))
    bad = {
        '1000001_cmd40_flipped_payload.bin': frame(40, cmd[:20] + b'\x01' + cmd[21:], crc=jamcrc(cmd)),
        '1000000_total_length_10.bin': frame(40, cmd, total=10),
        '1000000_total_length_16777216.bin': frame(40, cmd, total=0x1000000),
        '1000002_frame_type_7.bin': frame(7, cmd),
        '1000002_frame_type_46.bin': frame(46, cmd),
        '1000002_frame_type_ff.bin': frame(0xFF, cmd),
        '1000002_frame_type_0_block.bin': frame(0, cmd),
        '1000002_frame_type_36.bin': frame(36, cmd),
        '1000002_recordcfg9_wrong_subkind.bin': frame(9, recordcfg9(2)),
        '1000002_assignrecord24_period_0.bin': frame(24, assignrecord24(3, 0)),
        '1000002_assignrecord24_run_type_4.bin': frame(24, assignrecord24(4, 600000)),
        '1000002_file39_datasize_4097.bin': frame(39, file39(bytes(4097))),
        '0_file39_datasize_beyond_payload.bin': frame(39, file39(b'abc', size_field=4000)),
        '0_eventcfg45_385_points.bin': frame(45, eventcfg45([(0, 0)] * 385, [])[:236 - 4] +
                                             struct.pack('>HH', 385, 0) + bytes(4 * 385)),
        '0_cmd40_truncated.bin': frame(40, cmd)[:60],
        '0_cmd40_short_payload.bin': frame(40, cmd[:132]),
        '1000002_measurement41_4097_values.bin': frame(41, meas41([0] * 4097)),
        '1000002_measurement41_count_beyond_array.bin': frame(41, meas41([0] * 4, count=0x40000000)),
        '1000002_measurement42_49_carriers.bin': frame(42, meas42([0], [(6, 0, bytes(32))] * 49)),
        '1000002_measurement43_1025_values.bin': frame(43, meas43([0] * 4, count=1025)),
        '0_measurement42_cut_in_carriers.bin': frame(42, meas42([0], [(6, 0, bytes(32))] * 3)[:-10]),
        '0_measurement41_head_short.bin': frame(41, meas41([0])[:61]),
        '0_sdrinfo44_short.bin': frame(44, sdrinfo44()[:2085]),
        '0_event31_text_beyond_payload.bin': frame(31, event31('abc')[:-2]),
    }
    for folder, files in (('decode', good), ('refuse', bad)):
        for name, data in files.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
