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
#
# EPUB books are timed against `gnome-epub-thumbnailer -s 256` (installed if missing): the
# corpus books with a declared cover (../shared/corpus/epub/) and a generated 300-page comic
# EPUB of 2500 × 3800 JPEG pages (its cover declared: the first page), with a 30-page one to
# show that our peak memory does not grow with the page count.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${RUNS:-9}"
cd "$root"

if ! command -v evince-thumbnailer > /dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q evince > /dev/null
fi
if ! command -v gnome-epub-thumbnailer > /dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q gnome-epub-thumbnailer > /dev/null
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

printf '\n%-26s %10s %10s %8s %10s %10s\n' book "ours (ms)" "gnome (ms)" ratio "ours (MB)" "gnome (MB)"
: > "$work/epub-ratios"
for path in "${epubs[@]}"; do
  : > "$work/ours" ; : > "$work/theirs" ; : > "$work/ratios"
  for _ in $(seq "$runs"); do
    a=$(measure "$ours" -s 256 "$path")
    b=$(measure gnome-epub-thumbnailer -s 256 "$path")
    [ "$a" != failed ] && echo "$a" >> "$work/ours"
    [ "$b" != failed ] && echo "$b" >> "$work/theirs"
    if [ "$a" != failed ] && [ "$b" != failed ]; then
      awk -v a="${a%% *}" -v b="${b%% *}" 'BEGIN { printf "%.3f\n", (b > 0 ? a / b : 0) }' >> "$work/ratios"
    fi
  done
  ratio="$(median < "$work/ratios")"
  [ "$ratio" != - ] && echo "$ratio" >> "$work/epub-ratios"
  name="$(basename "$path" .epub)"
  printf '%-26s %10s %10s %8s %10s %10s\n' "${name:0:26}" \
    "$(cut -d' ' -f1 "$work/ours" | median)" "$(cut -d' ' -f1 "$work/theirs" | median)" "$ratio" \
    "$(cut -d' ' -f2 "$work/ours" | median | awk '{ if ($1 == "-") print "-"; else printf "%.1f", $1 / 1024 }')" \
    "$(cut -d' ' -f2 "$work/theirs" | median | awk '{ if ($1 == "-") print "-"; else printf "%.1f", $1 / 1024 }')"
done
echo "Median of the books' ratios: $(median < "$work/epub-ratios")"

small=$(measure "$ours" -s 256 "$work/comic30.epub")
large=$(measure "$ours" -s 256 "$work/comic.epub")
echo "Peak memory of ours, 30-page EPUB: $(( ${small##* } / 1024 )) MB; 300 pages: $(( ${large##* } / 1024 )) MB"
