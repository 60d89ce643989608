#!/usr/bin/env python3
"""Makes the damaged and hand-joined ARJ fixtures of the extraction tests from
the fixtures arj wrote (make.sh), so they need no archiver:

- whole-then-split.arj: the first volume of multivol.arj with method0.arj's
  member alpha.txt put before its split member random.bin: a whole member,
  then one that goes on in the next volume (multivol.a01, not given here).
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def read(name):
    with open(os.path.join(here, name), "rb") as f:
        return f.read()


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


def member_spans(data):
    """(start, end) of the main header and of every member (header, extended
    headers and data), then the end marker's start."""
    spans, pos, first = [], 0, True
    while pos + 4 <= len(data):
        size = struct.unpack_from("<H", data, pos + 2)[0]
        if size == 0:
            return spans, pos
        basic = data[pos + 4:pos + 4 + size]
        end = pos + 4 + size + 4
        while True:
            extended = struct.unpack_from("<H", data, end)[0]
            end += 2
            if extended == 0:
                break
            end += extended + 4
        if not first:
            end += struct.unpack_from("<I", basic, 12)[0]
        spans.append((pos, end))
        pos, first = end, False
    raise ValueError("no end marker")


volume = read("multivol.arj")
(main, split), _ = member_spans(volume)
(_, alpha, _), _ = member_spans(read("method0.arj"))
write("whole-then-split.arj",
      volume[:main[1]] + read("method0.arj")[alpha[0]:alpha[1]] + volume[split[0]:])
