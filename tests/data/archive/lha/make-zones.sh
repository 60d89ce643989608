#!/bin/sh
# Recreates zones-level2.lzh: the members of ../tar/make-zones.sh (dates of
# past years whose local time today's zone rules get wrong) in a level-2
# header, which stores Unix seconds.
# Needs: jlha (jlha-utils), lhasa.
. "$(dirname "$0")/../common.sh"

for entry in sao-paulo:1421323200 madrid:813326400 moscow-summer:1278072000 \
    moscow-winter:1326628800; do
    name=${entry%%:*}
    printf '%s\n' "$name" > "$name.txt"
    touch -d "@${entry#*:}" "$name.txt"
done
rm -f "$out/zones-level2.lzh"
jlha a2z "$out/zones-level2.lzh" sao-paulo.txt madrid.txt moscow-summer.txt \
    moscow-winter.txt > /dev/null
