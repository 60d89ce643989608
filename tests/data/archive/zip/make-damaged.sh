#!/bin/sh
# Makes damaged copies of this folder's fixtures for the reader's tests of
# archives whose directory is missing, cut or damaged, and a split set of
# three parts, and damaged.tsv: for each damaged copy the most members that
# unzip, 7zz or bsdtar extracted whole from it (the same bytes as from the
# intact fixture), which the reader must reach:
#   cut-streamed.jar     x.jar (members with data descriptors) cut inside its last member
#   cut-descriptor.zip   descriptor.zip cut inside its second member
#   name0-entry.jar      x.jar whose second central entry has a name length of 0
#   broken-entry.zip     deflated.zip whose second central entry's signature is broken
#   split3.z01, split3.z02, split3.zip   stored.zip split in three parts by hand,
#                        alpha.txt going on from the first part to the second
# Needs: python3, unzip, 7zz (package 7zip), bsdtar.
. "$(dirname "$0")/../common.sh"

python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]

def read(name):
    return bytearray(open(f"{out}/{name}", "rb").read())

def write(name, data):
    open(f"{out}/{name}", "wb").write(bytes(data))

def central_entries(data):
    end = data.rfind(b"PK\x05\x06")
    pos = struct.unpack_from("<I", data, end + 16)[0]
    entries = []
    while data[pos:pos + 4] == b"PK\x01\x02":
        entries.append(pos)
        n, e, c = struct.unpack_from("<HHH", data, pos + 28)
        pos += 46 + n + e + c
    return entries, end

jar = read("x.jar")
entries, _ = central_entries(jar)
write("cut-streamed.jar", jar[:entries[0] - 20])
bad = bytearray(jar)
struct.pack_into("<H", bad, entries[1] + 28, 0)
write("name0-entry.jar", bad)

descriptor = read("descriptor.zip")
entries, _ = central_entries(descriptor)
write("cut-descriptor.zip", descriptor[:entries[0] - 40])

deflated = read("deflated.zip")
entries, _ = central_entries(deflated)
deflated[entries[1] + 2] ^= 0xFF
write("broken-entry.zip", deflated)

# stored.zip as a split set: the split marker, then the local part in two
# parts of `size` bytes; the directory alone in the last part (.zip).
stored = read("stored.zip")
entries, end = central_entries(stored)
directory = entries[0]
logical = b"PK\x07\x08" + stored[:directory]
size = 60
assert len(logical) > size
central = bytearray(stored[directory:end])
for pos in entries:
    at = pos - directory
    local = struct.unpack_from("<I", central, at + 42)[0] + 4
    struct.pack_into("<H", central, at + 34, local // size)
    struct.pack_into("<I", central, at + 42, local % size)
record = bytearray(stored[end:end + 22])
struct.pack_into("<HHHHIIH", record, 4, 2, 2, len(entries), len(entries), len(central), 0, 0)
write("split3.z01", logical[:size])
write("split3.z02", logical[size:])
write("split3.zip", central + record)
PY

# The best of the tools on each damaged copy, against the intact fixture.
whole() { # reference folder, extracted folder
    n=0
    for f in $(cd "$2" && find . -type f); do
        if cmp -s "$1/$f" "$2/$f"; then n=$((n + 1)); fi
    done
    echo $n
}
for pair in cut-streamed.jar:x.jar cut-descriptor.zip:descriptor.zip name0-entry.jar:x.jar \
    broken-entry.zip:deflated.zip; do
    damaged=${pair%%:*}
    intact=${pair#*:}
    rm -rf ref && mkdir ref && unzip -q -o "$out/$intact" -d ref
    best=0
    for tool in unzip 7zz bsdtar; do
        rm -rf x && mkdir x
        case $tool in
        unzip) unzip -q -o "$out/$damaged" -d x > /dev/null 2>&1 || true ;;
        7zz) 7zz x -y -ox "$out/$damaged" > /dev/null 2>&1 || true ;;
        bsdtar) bsdtar -xf "$out/$damaged" -C x > /dev/null 2>&1 || true ;;
        esac
        n=$(whole ref x)
        if [ "$n" -gt "$best" ]; then best=$n; fi
    done
    printf '%s\t%s\n' "$damaged" "$best"
done > "$out/damaged.tsv"
# The split set reads as the fixture it was made from.
rm -rf x && mkdir x && 7zz x -y -ox "$out/split3.zip" > /dev/null
for f in alpha.txt beta.txt; do unzip -p "$out/stored.zip" $f | cmp - x/$f; done
