#!/usr/bin/env bash
# Times `vispero-thumbnailer` against the system's thumbnailers with hyperfine, on the same
# files, and checks that hostile files end within the request's bounds.
#
#   bench/ThumbnailExtension/thumbnail-vs-peers.sh        (ROUNDS=…, RUNS=… to change the counts)
#
# VISPERO_THUMBNAILER=path times another build of the host (an earlier commit's, say) on the
# same fixtures.
#
# - Fixed cost: a 64 × 64 PNG against `gdk-pixbuf-thumbnailer` (target: at most 1.5×), and
#   the host with no arguments (usage only).
# - Covers: the 12-page corpus comics and 200-page comics of 2500 × 3800 JPEG pages (CBZ, CB7,
#   CBR) and two 100-page PDFs (drawn A4 pages; the 2500 × 3800 JPEG on every page, as a
#   scanned comic has it) against `evince-thumbnailer` (target: at most 0.5×); the 200-page
#   CBZ also against `unzip -p` of its first page piped into `djpeg -scale 1/8` (target: at
#   most 2×).
# - Peak memory of one run on 20 and on 200 pages (target: flat in the page count).
# - EPUB books against `gnome-epub-thumbnailer -s 256` (target: median ratio at most 1.0): the
#   corpus books (../shared/corpus/epub/) and a generated 300-page comic EPUB of 2500 × 3800
#   JPEG pages (its cover declared: the first page), with a 30-page one to show that our peak
#   memory does not grow with the page count.
# - Bounds: a FIFO, a link to /dev/zero, PDFs whose page tree loops, a PDF page whose image
#   declares 200,000 × 200,000 pixels, a ZIP whose 1 GiB page deflates to 1 MB and one that
#   declares 2 GiB, a RAR 5 header declaring a 1 GiB name and a 7z header declaring 10^8
#   folders and streams: each must end within 10 s and 1 GiB with exactly one line on
#   standard error.
#
# Every comparison runs ROUNDS (default 5) rounds of hyperfine, each timing both programs RUNS
# (default 5) times; the rounds alternate the order, so that a change of the machine's load
# falls on both. Printed: per case the median of all runs of each program and the median of
# the per-round ratios (ours ÷ theirs). Report the figures with the machine's core count
# (printed first) and say whether the machine was loaded.
#
# The bench tools (hyperfine, evince, gdk-pixbuf, gnome-epub-thumbnailer, libjpeg-turbo-progs, zip, p7zip) are
# installed here when missing: they are not dependencies of the build or of CI.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
rounds="${ROUNDS:-5}"
runs="${RUNS:-5}"
cd "$root"

missing=()
command -v hyperfine > /dev/null || missing+=(hyperfine)
command -v evince-thumbnailer > /dev/null || missing+=(evince)
command -v gdk-pixbuf-thumbnailer > /dev/null || missing+=(libgdk-pixbuf2.0-bin)
command -v gnome-epub-thumbnailer > /dev/null || missing+=(gnome-epub-thumbnailer)
command -v djpeg > /dev/null || missing+=(libjpeg-turbo-progs)
command -v zip > /dev/null || missing+=(zip)
command -v unzip > /dev/null || missing+=(unzip)
command -v 7z > /dev/null || missing+=(p7zip-full)
command -v convert > /dev/null || missing+=(imagemagick)
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null
fi
cmake --preset default > /dev/null
cmake --build --preset default --target vispero-thumbnailer thumbnail-bench-fixtures > /dev/null
ours="${VISPERO_THUMBNAILER:-$root/build/default/bin/vispero-thumbnailer}"
fixtures="$root/build/default/bin/thumbnail-bench-fixtures"
corpus="$root/../shared/corpus/comics"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "Cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Making the fixtures in $work …"
convert -size 64x64 gradient:red-blue "$work/small.png"
convert -size 2500x3800 gradient:navy-orange -attenuate 0.4 +noise Gaussian -quality 85 "$work/page.jpg"
mkdir "$work/pages" "$work/pages20"
for i in $(seq -w 1 200); do ln "$work/page.jpg" "$work/pages/page-$i.jpg"; done
for i in $(seq -w 1 20); do ln "$work/page.jpg" "$work/pages20/page-$i.jpg"; done
(cd "$work/pages" && zip -q -0 "$work/comic.cbz" ./*.jpg)
(cd "$work/pages20" && zip -q -0 "$work/comic20.cbz" ./*.jpg)
(cd "$work/pages" && 7z a -bd -mx=1 "$work/comic.cb7" ./*.jpg > /dev/null)
"$fixtures" rar "$work/comic.cbr" "$work/page.jpg" 200
"$fixtures" pdf "$work/book.pdf" 100
"$fixtures" pdf "$work/scan.pdf" 100 "$work/page.jpg"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare NAME OURS THEIRS: rounds of hyperfine, alternating which command goes first.
compare() {
  local name="$1" a="$2" b="$3" round json
  : > "$work/a" ; : > "$work/b" ; : > "$work/ratios"
  for round in $(seq "$rounds"); do
    json="$work/round.json"
    if [ $((round % 2)) -eq 1 ]; then
      hyperfine -N -i -w 1 -r "$runs" --export-json "$json" "$a" "$b" > /dev/null 2>&1
      python3 - "$json" "$work/a" "$work/b" "$work/ratios" 0 1 <<'PY'
import json, statistics, sys
r = json.load(open(sys.argv[1]))["results"]
ia, ib = int(sys.argv[5]), int(sys.argv[6])
open(sys.argv[2], "a").writelines(f"{t * 1000:.2f}\n" for t in r[ia]["times"])
open(sys.argv[3], "a").writelines(f"{t * 1000:.2f}\n" for t in r[ib]["times"])
open(sys.argv[4], "a").write(f"{statistics.median(r[ia]['times']) / statistics.median(r[ib]['times']):.3f}\n")
PY
    else
      hyperfine -N -i -w 1 -r "$runs" --export-json "$json" "$b" "$a" > /dev/null 2>&1
      python3 - "$json" "$work/a" "$work/b" "$work/ratios" 1 0 <<'PY'
import json, statistics, sys
r = json.load(open(sys.argv[1]))["results"]
ia, ib = int(sys.argv[5]), int(sys.argv[6])
open(sys.argv[2], "a").writelines(f"{t * 1000:.2f}\n" for t in r[ia]["times"])
open(sys.argv[3], "a").writelines(f"{t * 1000:.2f}\n" for t in r[ib]["times"])
open(sys.argv[4], "a").write(f"{statistics.median(r[ia]['times']) / statistics.median(r[ib]['times']):.3f}\n")
PY
    fi
  done
  printf '%-28s %12s %12s %8s\n' "$name" "$(median < "$work/a")" "$(median < "$work/b")" "$(median < "$work/ratios")"
}

printf '\n%-28s %12s %12s %8s\n' case "ours (ms)" "theirs (ms)" ratio
compare "usage / gdk png" "$ours" "gdk-pixbuf-thumbnailer -s 64 $work/small.png $work/gdk.png"
compare "png 64 / gdk" "$ours -s 64 $work/small.png $work/out.png" "gdk-pixbuf-thumbnailer -s 64 $work/small.png $work/gdk.png"
for file in "$corpus/haruko.cbz" "$corpus/haruko.cb7" "$corpus/haruko.cbr" \
            "$work/comic.cbz" "$work/comic.cb7" "$work/comic.cbr" "$work/book.pdf" "$work/scan.pdf"; do
  [ -f "$file" ] || { echo "missing: $file"; continue; }
  label="$(basename "$file")"
  case "$file" in "$work"/*) label="generated/$label" ;; *) label="corpus/$label" ;; esac
  compare "$label / evince" \
    "$ours -s 256 $file $work/out.png" "evince-thumbnailer -s 256 file://$file $work/evince.png"
done
compare "comic.cbz / unzip|djpeg" "$ours -s 256 $work/comic.cbz $work/out.png" \
  "sh -c 'unzip -p $work/comic.cbz page-001.jpg | djpeg -scale 1/8 > /dev/null'"

peak() { /usr/bin/time -f %M "$@" > /dev/null 2> "$work/time" || true; tail -n 1 "$work/time"; }
echo
echo "Peak memory of ours (MB): 20 pages $(( $(peak "$ours" -s 256 "$work/comic20.cbz" "$work/out.png") / 1024 )), 200 pages $(( $(peak "$ours" -s 256 "$work/comic.cbz" "$work/out.png") / 1024 ))"

# EPUB books against gnome-epub-thumbnailer.

# A comic EPUB of $2 pages, each the page picture in its own document; the first is the cover.
comic_epub() {
  local book="$work/epub-$2" i
  mkdir -p "$book/META-INF" "$book/OEBPS/images" "$book/OEBPS/text"
  printf 'application/epub+zip' > "$book/mimetype"
  cat > "$book/META-INF/container.xml" <<'XML'
<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/book.opf" media-type="application/oebps-package+xml"/></rootfiles></container>
XML
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="uid"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="uid">bench</dc:identifier><dc:title>Bench comic</dc:title><dc:language>en</dc:language><meta name="cover" content="img001"/></metadata><manifest>'
    echo '<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>'
    for i in $(seq -f %03g 1 "$2"); do
      local extra=""
      [ "$i" = 001 ] && extra=' properties="cover-image"'
      echo "<item id=\"img$i\" href=\"images/$i.jpg\" media-type=\"image/jpeg\"$extra/><item id=\"p$i\" href=\"text/$i.xhtml\" media-type=\"application/xhtml+xml\"/>"
    done
    echo '</manifest><spine>'
    for i in $(seq -f %03g 1 "$2"); do echo "<itemref idref=\"p$i\"/>"; done
    echo '</spine></package>'
  } > "$book/OEBPS/book.opf"
  echo '<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>Contents</title></head><body><nav epub:type="toc"><ol><li><a href="text/001.xhtml">Start</a></li></ol></nav></body></html>' > "$book/OEBPS/nav.xhtml"
  for i in $(seq -f %03g 1 "$2"); do
    ln "$work/page.jpg" "$book/OEBPS/images/$i.jpg"
    echo "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>$i</title></head><body><img src=\"../images/$i.jpg\" alt=\"page\" /></body></html>" > "$book/OEBPS/text/$i.xhtml"
  done
  (cd "$book" && zip -q -X -0 "$1" mimetype && zip -q -X -0 -r "$1" META-INF OEBPS)
}
comic_epub "$work/comic.epub" 300
comic_epub "$work/comic30.epub" 30

corpus="$root/../shared/corpus/epub"
epubs=()
for name in childrens-literature cole-voyage-of-life epub30-spec georgia-cfi internallinks moby-dick-mo \
            page-blanche regime-anticancer-arabic svg-in-spine trees wasteland; do
  [ -f "$corpus/$name.epub" ] && epubs+=("$corpus/$name.epub")
done
epubs+=("$work/comic.epub")

echo
: > "$work/epub-ratios"
for path in "${epubs[@]}"; do
  compare "$(basename "$path" | cut -c1-20) / gnome" \
    "$ours -s 256 $path $work/out.png" "gnome-epub-thumbnailer -s 256 $path $work/gnome.png"
  median < "$work/ratios" >> "$work/epub-ratios"
done
echo "Median of the books' ratios: $(median < "$work/epub-ratios")"
echo "Peak memory of ours (MB): 30-page EPUB $(( $(peak "$ours" -s 256 "$work/comic30.epub" "$work/out.png") / 1024 )), 300 pages $(( $(peak "$ours" -s 256 "$work/comic.epub" "$work/out.png") / 1024 ))"

echo
echo "Bounds (each: seconds, peak MB, lines on standard error; limits 10 s, 1024 MB, 1 line):"
mkfifo "$work/pipe.cbz"
ln -s /dev/zero "$work/zero.png"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def pdf(objects):
    out = b"%PDF-1.4\n"; offsets = []
    for i, o in enumerate(objects, 1):
        offsets.append(len(out)); out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    table = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, table)
    return out
page = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"
open(f"{work}/self.pdf", "wb").write(pdf([b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", page]))
open(f"{work}/mutual.pdf", "wb").write(pdf([b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            b"<< /Type /Pages /Kids [2 0 R 4 0 R] /Parent 2 0 R /Count 1 >>", page]))
# A page whose image declares 200,000 × 200,000 pixels and holds 100 bytes: drawn, it is read
# line by line to its declared end (it ends at the host's CPU limit).
image = b"<< /Type /XObject /Subtype /Image /Width 200000 /Height 200000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 100 >>\nstream\n" + b"\0" * 100 + b"\nendstream"
draw = b"q 100 0 0 100 0 0 cm /I Do Q"
open(f"{work}/image.pdf", "wb").write(pdf([b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /I 5 0 R >> >> /Contents 4 0 R >>",
                                           b"<< /Length %d >>\nstream\n" % len(draw) + draw + b"\nendstream", image]))
PY
truncate -s 1G "$work/page-1g.jpg"
(cd "$work" && zip -q -1 inflating.cbz page-1g.jpg && rm page-1g.jpg)
cp "$work/pages20/page-01.jpg" "$work/one.jpg"
(cd "$work" && zip -q -0 declared.cbz one.jpg)
python3 - "$work/declared.cbz" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
    at = data.index(signature)
    data[at + offset:at + offset + 4] = struct.pack("<I", 0x80000000)
open(sys.argv[1], "wb").write(data)
PY
# A RAR 5 header that declares a 1 GiB name, and a 7z whose (uncompressed) header declares
# 10^8 folders, pack streams and substreams.
python3 - "$work" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
def vint(n):
    out = bytearray()
    while True:
        b, n = n & 0x7f, n >> 7
        out.append(b | 0x80 if n else b)
        if not n:
            return bytes(out)
def block(body):
    size = vint(len(body))
    return struct.pack("<I", zlib.crc32(size + body)) + size + body
data = b"x" * 10
rar = b"Rar!\x1a\x07\x01\x00" + block(vint(1) + vint(0) + vint(0))
rar += block(vint(2) + vint(2) + vint(len(data)) + vint(4) + vint(len(data)) + vint(0o644)
             + struct.pack("<I", zlib.crc32(data)) + vint(0) + vint(1) + vint(1 << 30) + b"01.jpg") + data
rar += block(vint(5) + vint(0) + vint(0))
open(f"{work}/name.cbr", "wb").write(rar)
PY
cp "$work/pages20/page-01.jpg" "$work/a.jpg"
cp "$work/pages20/page-02.jpg" "$work/b.jpg"
(cd "$work" && 7z a -bd -mhc=off -mx=1 counts.cb7 a.jpg b.jpg > /dev/null)
python3 - "$work/counts.cb7" <<'PY'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
offset, size = struct.unpack_from("<QQ", data, 12)
header = bytes(data[32 + offset:32 + offset + size])
for marker in (b"\x07\x0b\x01", b"\x06\x00\x01", b"\x08\x0d\x02"):
    at = header.find(marker)
    if at >= 0:
        header = header[:at + 2] + b"\xff" + struct.pack("<Q", 10 ** 8) + header[at + 3:]
out = data[:32 + offset] + header
struct.pack_into("<QQI", out, 12, offset, len(header), zlib.crc32(header))
struct.pack_into("<I", out, 8, zlib.crc32(bytes(out[12:32])))
open(sys.argv[1], "wb").write(out)
PY
for file in pipe.cbz zero.png self.pdf mutual.pdf image.pdf inflating.cbz declared.cbz name.cbr counts.cb7; do
  start=$(date +%s%N)
  /usr/bin/time -o "$work/time" -f %M "$ours" -s 256 "$work/$file" "$work/out.png" > /dev/null 2> "$work/stderr" || true
  end=$(date +%s%N)
  printf '  %-14s %6.2f s %6d MB %2d line(s): %s\n' "$file" "$(echo "($end - $start) / 1000000000" | bc -l)" \
    "$(( $(tail -n 1 "$work/time") / 1024 ))" "$(wc -l < "$work/stderr")" "$(head -n 1 "$work/stderr")"
done
