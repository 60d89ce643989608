#!/bin/sh
# Recreates many-members.zip: 200 members of one short line each in 4 folders,
# deflated by zip, for the extraction page's tests of its progress and stop.
# Needs: zip.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for folder in 0 1 2 3; do
    mkdir "d$folder"
    for n in $(seq 0 49); do
        echo "member $n of folder $folder" > "d$folder/m$n.txt"
        touch -t 200103041030 "d$folder/m$n.txt"
    done
    touch -t 200103041030 "d$folder"
done
rm -f "$here/many-members.zip"
zip -q -X -r "$here/many-members.zip" d0 d1 d2 d3
