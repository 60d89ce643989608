#!/usr/bin/env python3
"""Cabinets with damaged MSZIP data, for the cabinet reader's tests of damage
(tests/archive/cab/UnCabDamageTest.cpp), written field by field like the
cabinets of make-extract.sh. Checked: 7zz extracts two-folders.cab whole.

two-folders.cab: folder 0 holds m0.txt to m5.txt, 12,000 bytes each, in
three MSZIP blocks (m2.txt runs from the first block into the second, m5.txt
from the second into the third); folder 1 holds after.txt and last.txt in
one MSZIP block whose data lie before folder 0's in the file. Its copies:

- flipped-block.cab: 16 bytes inverted inside folder 0's second block; the
  block's checksum (an XOR of 32-bit words) still holds, the data do not
  decode. 7zz gives m2.txt and m3.txt whole too, decoded from the damaged
  block before the damage, and writes m4.txt and m5.txt wrong without a word
  on m4.txt; cabextract (libmspack) writes m2.txt to m5.txt wrong.
- checksum-block.cab: one byte of that block changed; its checksum fails.
  7zz gives m0.txt, m1.txt and folder 1 whole; cabextract folder 1 alone.
- cut-block.cab: cut inside folder 0's third block, the file's last bytes.
  7zz gives every member but m5.txt whole; cabextract none.
- record-index.cab: m1.txt's record says its folder goes on in a next
  cabinet, which the cabinet does not name; 7zz and cabextract give every
  other member whole and write m1.txt wrong.
- record-folder.cab: m1.txt's record has the folder attribute beside its
  12,000 bytes; cabextract gives every member whole, 7zz none."""

import os
import shutil
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DOS_DATE = (2021 - 1980) << 9 | 3 << 5 | 4
DOS_TIME = 5 << 11 | 6 << 5 | 8 // 2
MSZIP = 1


def checksum(data, seed=0):
    """CFDATA checksum: XOR of little-endian 32-bit words, the tail odd."""
    c = seed
    n = len(data) // 4
    for i in range(n):
        c ^= struct.unpack_from("<I", data, 4 * i)[0]
    t = 0
    for b in data[4 * n:]:
        t = (t << 8) | b
    return c ^ t


def mszip_blocks(data):
    """32 KiB per block, "CK" + raw Deflate, the 32 KiB before as dictionary."""
    blocks = []
    for at in range(0, len(data), 32768):
        zdict = data[max(0, at - 32768):at]
        c = zlib.compressobj(9, zlib.DEFLATED, -15, zdict=zdict) if zdict else \
            zlib.compressobj(9, zlib.DEFLATED, -15)
        chunk = data[at:at + 32768]
        blocks.append((b"CK" + c.compress(chunk) + c.flush(), len(chunk)))
    return blocks


def text(name, size):
    """Numbered lines naming their member, cut to `size` bytes."""
    lines, i = [], 0
    while sum(map(len, lines)) < size:
        lines.append(b"%s line %05d: the members of a damaged cabinet.\n" % (name, i))
        i += 1
    return b"".join(lines)[:size]


def cabinet(folders, files):
    """folders: block lists, their data written last folder first; files:
    (name, size, offset in its folder, folder index)."""
    entries = b"".join(struct.pack("<IIHHHH", size, offset, folder, DOS_DATE, DOS_TIME, 0x20)
                       + name + b"\0" for name, size, offset, folder in files)
    files_at = 36 + 8 * len(folders)
    data_at = files_at + len(entries)
    stored, starts = b"", [0] * len(folders)
    for index in reversed(range(len(folders))):
        starts[index] = data_at + len(stored)
        for block, uncompressed in folders[index]:
            sizes = struct.pack("<HH", len(block), uncompressed)
            stored += struct.pack("<I", checksum(sizes, checksum(block))) + sizes + block
    records = b"".join(struct.pack("<IHH", starts[i], len(f), MSZIP) for i, f in enumerate(folders))
    header = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, data_at + len(stored), 0, files_at, 0, 3, 1,
                                   len(folders), len(files), 0, 0x2345, 0)
    return header + records + entries + stored, starts


def main():
    members = [b"m%d.txt" % i for i in range(6)]
    first = b"".join(text(name, 12000) for name in members)
    after, last = text(b"after.txt", 3000), text(b"last.txt", 2000)
    blocks0, blocks1 = mszip_blocks(first), mszip_blocks(after + last)
    files = [(name, 12000, 12000 * i, 0) for i, name in enumerate(members)]
    files += [(b"after.txt", len(after), 0, 1), (b"last.txt", len(last), len(after), 1)]
    whole, starts = cabinet([blocks0, blocks1], files)
    # Folder 0's second block: its header, then its data.
    second = starts[0] + 8 + len(blocks0[0][0])
    data = second + 8
    size = len(blocks0[1][0])
    flipped = bytearray(whole)
    for i in range(data + size // 2 - 8, data + size // 2 + 8):
        flipped[i] ^= 0xFF
    changed = bytearray(whole)
    changed[data + size // 2] ^= 0x01
    third = data + size
    # m1.txt's record: the second, behind m0.txt's 16 bytes and name.
    record = 36 + 8 * 2 + 16 + len(b"m0.txt") + 1
    index = bytearray(whole)
    struct.pack_into("<H", index, record + 8, 0xFFFE)
    folder = bytearray(whole)
    struct.pack_into("<H", folder, record + 14, 0x30)
    outputs = {
        "two-folders.cab": whole,
        "flipped-block.cab": bytes(flipped),
        "checksum-block.cab": bytes(changed),
        "cut-block.cab": whole[:third + 8 + len(blocks0[2][0]) // 2],
        "record-index.cab": bytes(index),
        "record-folder.cab": bytes(folder),
    }
    for name, content in outputs.items():
        with open(os.path.join(HERE, name), "wb") as handle:
            handle.write(content)

    work = tempfile.mkdtemp()
    try:
        subprocess.run(["7zz", "x", "-y", "-o" + work, os.path.join(HERE, "two-folders.cab")],
                       check=True, stdout=subprocess.DEVNULL)
        sources = dict(zip(members, [first[12000 * i:12000 * (i + 1)] for i in range(6)]))
        sources.update({b"after.txt": after, b"last.txt": last})
        for name, content in sources.items():
            with open(os.path.join(work, name.decode()), "rb") as handle:
                assert handle.read() == content, name
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
