#!/bin/sh
# Recreates zones.tar and zones.txt.gz: members dated in past years on which
# the time-zone rules of today give another local time than the rules then
# in force: 2015-01-15 12:00 UTC (Sao Paulo kept summer time until 2019),
# 1995-10-10 12:00 UTC (Madrid's summer time ended in September until 1996),
# 2010-07-02 and 2012-01-15 12:00 UTC (Moscow at UTC+4 then, UTC+3 now).
# zones.txt.gz: gzip's own header time, the Sao Paulo date.
# Needs: GNU tar, gzip.
. "$(dirname "$0")/../common.sh"

umask 022
for entry in sao-paulo:1421323200 madrid:813326400 moscow-summer:1278072000 \
    moscow-winter:1326628800; do
    name=${entry%%:*}
    printf '%s\n' "$name" > "$name.txt"
    touch -d "@${entry#*:}" "$name.txt"
done
tar -b 1 --owner=0 --group=0 --numeric-owner --format=gnu -cf "$out/zones.tar" \
    sao-paulo.txt madrid.txt moscow-summer.txt moscow-winter.txt
gzip -9 -c sao-paulo.txt > "$out/zones.txt.gz"
cd "$out"
tar -tvf zones.tar > zones.tar.list
