#!/usr/bin/env python3
"""Makes the damaged fixtures of this folder from fixtures of the family
folders beside it (none needs an archiver). Each stops a reader's walk at a
header it cannot read, or ends where a header belongs, after at least one
whole member:

- arc-bad-marker.arc: old-stored.arc with the second header's marker (26) zeroed.
- arc-no-end.arc: old-stored.arc cut after its second member, without the end marker.
- arj-bad-header.arj: three1.arj with a flag of the second member's basic
  header changed, so the header no longer matches its CRC-32.
- arj-no-end.arj: three1.arj cut after its second member, without the end marker.
- lha-unknown-method.lzh: level0-lh5.lzh with the second member's method
  "-lh5-" made "-lhz-" (its header checksum made again).
- tar-cut-padding.tar: ustar.tar cut inside the padding of its first member.
- zoo-cut-entry.zoo: lzw.zoo cut inside its second directory entry.
- ace-cut-header.ace: stored.ace cut inside its second member's header.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def read(name):
    with open(os.path.join(here, "..", name), "rb") as f:
        return bytearray(f.read())


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(bytes(data))


def arc_headers(data):
    pos, found = 0, []
    while data[pos + 1] != 0:
        found.append(pos)
        size = 25 if data[pos + 1] == 1 else 29
        pos += size + struct.unpack_from("<I", data, pos + 15)[0]
    return found


def arj_members(data):
    """The offsets of the member headers, then of the end marker."""
    pos, found = 0, []
    while True:
        size = struct.unpack_from("<H", data, pos + 2)[0]
        if size == 0:
            return found, pos
        end = pos + 4 + size + 4
        while struct.unpack_from("<H", data, end)[0] != 0:
            end += 2 + struct.unpack_from("<H", data, end)[0] + 4
        end += 2
        if pos != 0:
            found.append(pos)
            end += struct.unpack_from("<I", data, pos + 4 + 12)[0]
        pos = end


arc = read("arc/old-stored.arc")
second, third = arc_headers(arc)[1:3]
damaged = bytearray(arc)
damaged[second] = 0
write("arc-bad-marker.arc", damaged)
write("arc-no-end.arc", arc[:third])

arj = read("arj/three1.arj")
members, _ = arj_members(arj)
damaged = bytearray(arj)
damaged[members[1] + 4 + 4] ^= 0x40  # the flags byte, under the header CRC
write("arj-bad-header.arj", damaged)
write("arj-no-end.arj", arj[:members[2]])

lha = read("lha/level0-lh5.lzh")
second = lha[0] + 2 + struct.unpack_from("<I", lha, 7)[0]
lha[second + 5] = ord("z")
lha[second + 1] = sum(lha[second + 2:second + 2 + lha[second]]) & 0xFF
write("lha-unknown-method.lzh", lha)

write("tar-cut-padding.tar", read("tar/ustar.tar")[:600])

zoo = read("zoo/lzw.zoo")
first = struct.unpack_from("<I", zoo, 24)[0]
second = struct.unpack_from("<I", zoo, first + 6)[0]
write("zoo-cut-entry.zoo", zoo[:second + 20])

ace = read("ace/stored.ace")
write("ace-cut-header.ace", ace[:ace.index(b"beta.txt") + 4])
