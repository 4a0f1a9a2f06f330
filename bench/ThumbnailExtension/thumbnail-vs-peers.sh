#!/usr/bin/env bash
# Times `vispero-thumbnailer -s 256` against `evince-thumbnailer -s 256` (Debian's evince) on
# the same generated files: 200-page CBZ, CB7 and CBR comics of 2500 × 3800 JPEG pages and a
# 100-page PDF. The two programs run in alternation, RUNS times per format (default 9); the
# script prints per format the median wall time of each, the median of the per-run ratios
# (ours ÷ evince: at or below 1.0 is the target) and the peak resident memory of each. It
# also draws a 20-page CBZ, to show that our peak memory does not grow with the page count.
#
#   bench/ThumbnailExtension/thumbnail-vs-peers.sh            (RUNS=… to change the count)
#
# It builds the host and the fixture writer with the default preset (the RAR comic is written
# with the engines' test writer: Debian packages no RAR writer) and installs evince if missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${RUNS:-9}"
cd "$root"

if ! command -v evince-thumbnailer > /dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q evince > /dev/null
fi
cmake --preset default > /dev/null
cmake --build --preset default --target vispero-thumbnailer thumbnail-bench-fixtures > /dev/null
ours="$root/build/default/bin/vispero-thumbnailer"
fixtures="$root/build/default/bin/thumbnail-bench-fixtures"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "Making the fixtures in $work …"
convert -size 2500x3800 gradient:navy-orange -attenuate 0.4 +noise Gaussian -quality 85 "$work/page.jpg"
mkdir "$work/pages" "$work/pages20"
for i in $(seq -w 1 200); do ln "$work/page.jpg" "$work/pages/page-$i.jpg"; done
for i in $(seq -w 1 20); do ln "$work/page.jpg" "$work/pages20/page-$i.jpg"; done
(cd "$work/pages" && zip -q -0 "$work/comic.cbz" ./*.jpg)
(cd "$work/pages20" && zip -q -0 "$work/comic20.cbz" ./*.jpg)
(cd "$work/pages" && 7z a -bd -mx=1 "$work/comic.cb7" ./*.jpg > /dev/null)
"$fixtures" rar "$work/comic.cbr" "$work/page.jpg" 200
"$fixtures" pdf "$work/book.pdf" 100

# One run: "<milliseconds> <peak kilobytes>", or "failed".
measure() {
  local output="$work/out.png" start end
  rm -f "$output"
  start=$(date +%s%N)
  if ! /usr/bin/time -o "$work/rss" -f %M "$@" "$output" > /dev/null 2> "$work/stderr" || [ ! -s "$output" ]; then
    echo failed
    return
  fi
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(tail -n 1 "$work/rss")"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '\n%-6s %12s %12s %8s %12s %12s\n' format "ours (ms)" "evince (ms)" ratio "ours (MB)" "evince (MB)"
for file in comic.cbz comic.cb7 comic.cbr book.pdf; do
  : > "$work/ours" ; : > "$work/theirs" ; : > "$work/ratios"
  for _ in $(seq "$runs"); do
    a=$(measure "$ours" -s 256 "$work/$file")
    b=$(measure evince-thumbnailer -s 256 "file://$work/$file")
    [ "$a" != failed ] && echo "$a" >> "$work/ours"
    [ "$b" != failed ] && echo "$b" >> "$work/theirs"
    if [ "$a" != failed ] && [ "$b" != failed ]; then
      awk -v a="${a%% *}" -v b="${b%% *}" 'BEGIN { printf "%.3f\n", (b > 0 ? a / b : 0) }' >> "$work/ratios"
    fi
  done
  printf '%-6s %12s %12s %8s %12s %12s\n' "${file##*.}" \
    "$(cut -d' ' -f1 "$work/ours" | median)" "$(cut -d' ' -f1 "$work/theirs" | median)" \
    "$(median < "$work/ratios")" \
    "$(cut -d' ' -f2 "$work/ours" | median | awk '{ if ($1 == "-") print "-"; else printf "%.1f", $1 / 1024 }')" \
    "$(cut -d' ' -f2 "$work/theirs" | median | awk '{ if ($1 == "-") print "-"; else printf "%.1f", $1 / 1024 }')"
  if [ ! -s "$work/theirs" ]; then echo "  evince failed on $file: $(head -c 200 "$work/stderr")"; fi
done

small=$(measure "$ours" -s 256 "$work/comic20.cbz")
large=$(measure "$ours" -s 256 "$work/comic.cbz")
echo
echo "Peak memory of ours, 20 pages: $(( ${small##* } / 1024 )) MB; 200 pages: $(( ${large##* } / 1024 )) MB"
