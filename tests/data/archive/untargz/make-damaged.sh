#!/bin/sh
# Makes the damaged copies of folders.tgz and folders.tar.Z that the gzip
# reader's tests read, each with the first change that does what its name
# says (judged by zlib and by uncompress):
#   crc.tgz         the trailer's CRC-32 flipped: the stream decodes whole, then fails its check
#   flipped.tgz     one byte flipped inside the stream: the decoder refuses the data
#   runs-off.tgz    one bit flipped inside the stream: it decodes to the file's end without finishing
#   flipped.tar.Z   one byte flipped: uncompress refuses the codes
# Needs: python3, uncompress (package ncompress).
set -e
cd "$(dirname "$0")"
python3 - <<'PY'
import subprocess, zlib

def save(name, data):
    open(name, "wb").write(bytes(data))

gz = bytearray(open("folders.tgz", "rb").read())
crc = bytearray(gz)
crc[-8] ^= 0xFF
save("crc.tgz", crc)

def judge(data):
    d = zlib.decompressobj(31)
    try:
        d.decompress(bytes(data))
    except zlib.error as error:
        return "fails its check" if "incorrect data check" in str(error) else "refused"
    return "whole" if d.eof else "runs off"

def first(data, start, flip, wanted):
    for pos in range(start, len(data) - 8):
        copy = bytearray(data)
        copy[pos] ^= flip
        if judge(copy) == wanted:
            return copy
    raise SystemExit("no change gives " + wanted)

middle = len(gz) // 2
save("flipped.tgz", first(gz, middle, 0xFF, "refused"))
save("runs-off.tgz", first(gz, middle, 0x01, "runs off"))

z = bytearray(open("folders.tar.Z", "rb").read())
for pos in range(len(z) // 2, len(z)):
    copy = bytearray(z)
    copy[pos] ^= 0xFF
    if subprocess.run(["uncompress", "-c"], input=bytes(copy), capture_output=True).returncode != 0:
        save("flipped.tar.Z", copy)
        break
else:
    raise SystemExit("no change makes uncompress fail")
PY
