#!/usr/bin/env python3
"""Damaged copies of the RAR fixtures of this folder, for the reader's tests
of damage (tests/archive/rar/UnRarDamageTest.cpp). Run after make_rar.py:

- damaged-data.rar: names.rar with 16 bytes of docs\\alpha.txt's data
  inverted; its CRC fails, the member after it is whole.
- damaged-header.rar: names.rar with 16 bytes inverted from the start of
  docs\\alpha.txt's name; its header fails its checksum (unar still extracts
  the member after it, bsdtar nothing).
- damaged-headers.rar: times.rar with 16 bytes inverted over the end of
  salted.txt's header and the start of the next (large.txt's); the walk
  finds its way again at read-only.txt (unar also takes large.txt, whose
  header checksum fails; bsdtar stops at salted.txt).
- damaged-cut.rar: names.rar cut in the middle of the data of its last member.
- damaged-end.rar: times.rar cut where its sixth member's block begins: every
  block before it whole, no end block.

unar and bsdtar take from each what the test expects, or less."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def blocks(data):
    """(type, offset, header size, data size, name) of each block."""
    pos = 7 + struct.unpack_from("<H", data, 7 + 5)[0]
    found = []
    while pos + 7 <= len(data):
        kind = data[pos + 2]
        flags, size = struct.unpack_from("<HH", data, pos + 3)
        extra = struct.unpack_from("<I", data, pos + 7)[0] if flags & 0x8000 else 0
        name = b""
        if kind == 0x74:
            length = struct.unpack_from("<H", data, pos + 26)[0]
            fixed = 40 if flags & 0x0100 else 32  # the high size words
            name = data[pos + fixed:pos + fixed + length]
        found.append((kind, pos, size, extra, name))
        if kind == 0x7B:
            break
        pos += size + extra
    return found


def inverted(data, at, count=16):
    out = bytearray(data)
    for i in range(at, at + count):
        out[i] ^= 0xFF
    return bytes(out)


def member(data, name):
    return next(b for b in blocks(data) if b[4] == name)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as handle:
        handle.write(data)


def main():
    names = open(os.path.join(HERE, "names.rar"), "rb").read()
    times = open(os.path.join(HERE, "times.rar"), "rb").read()
    _, at, size, packed, _ = member(names, b"docs\\alpha.txt")
    write("damaged-data.rar", inverted(names, at + size + packed // 2 - 8))
    write("damaged-header.rar", inverted(names, at + 32))
    large = member(times, b"large.txt")
    write("damaged-headers.rar", inverted(times, large[1] - 13))
    last = [b for b in blocks(names) if b[0] == 0x74][-1]
    write("damaged-cut.rar", names[:last[1] + last[2] + last[3] // 2])
    sixth = [b for b in blocks(times) if b[0] == 0x74][5]
    write("damaged-end.rar", times[:sixth[1]])


if __name__ == "__main__":
    main()
