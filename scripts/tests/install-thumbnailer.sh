#!/usr/bin/env bash
# The README's install for a file manager, `cmake --install BUILD --prefix /usr --strip
# --component thumbnailer`, run into a DESTDIR: it succeeds; it installs the host, the libraries
# it loads (in Debian's multiarch folder), the bundles beside them and the thumbnailer entry, and
# nothing that the thumbnailer's target does not build; and the installed host, started with only
# what was installed (its run path leads to the installed libraries, which `ldd` shows), draws the
# cover of a comic, a PDF and an EPUB.
#
#   install-thumbnailer.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"

fail() { printf 'FAIL: %s\n' "$1"; exit 1; }

# `cmake --install` runs the build's install script with these settings and writes the list of
# the files it installed (the manifest) into the build folder; a copy of that script writes it
# here instead, so that the test changes nothing outside its folder.
sed "s|\"$build/\${CMAKE_INSTALL_MANIFEST}\"|\"$work/\${CMAKE_INSTALL_MANIFEST}\"|" \
  "$build/cmake_install.cmake" > "$work/cmake_install.cmake"
grep -q "\"$work/\${CMAKE_INSTALL_MANIFEST}\"" "$work/cmake_install.cmake" ||
  fail "the build's install script writes its manifest elsewhere than expected"
status=0
output="$(DESTDIR="$root" cmake -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DO_STRIP=1 \
  -DCMAKE_INSTALL_COMPONENT=thumbnailer -P "$work/cmake_install.cmake" 2>&1)" || status=$?
[ "$status" -eq 0 ] || fail "the install gave status $status:
$output"
manifest="$work/install_manifest_thumbnailer.txt"
[ -f "$manifest" ] || fail "the install wrote no manifest"

# What it installed (the manifest names it without DESTDIR), as paths under the prefix: each
# file of the manifest is there.
: > "$work/installed"
while IFS= read -r file || [ -n "$file" ]; do # its last line has no newline
  [ -n "$file" ] || continue
  case "$file" in
    /usr/*) [ -f "$root$file" ] || fail "the manifest lists $file, which is not in DESTDIR"
            echo "${file#/usr/}" >> "$work/installed" ;;
    *) fail "the install wrote $file, outside its prefix" ;;
  esac
done < "$manifest"
[ -s "$work/installed" ] || fail "the install put nothing"

libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")"
multiarch="$(cc -print-multiarch)"
[ "$libdir" = "lib/$multiarch" ] || fail "the libraries' folder is $libdir, not Debian's multiarch lib/$multiarch"

# The host, its entry, the libraries and the bundles beside them: exactly these.
files=(bin/vispero-thumbnailer share/thumbnailers/vispero.thumbnailer)
for library in Vispero Fundrel Lexora PlatformConcurrency ComicPageGenerationPDF FundrelPDF; do
  files+=("$libdir/lib$library.so")
done
bundles=(Fundrel_Lexora VoreraZadu_ComicPageGeneration VoreraZadu_ComicEPUBSupport VoreraZadu_Utilities
         zEREZed_zEREZed)
for file in "${files[@]}"; do
  grep -qxF "$file" "$work/installed" || fail "the install did not put $file"
done
for bundle in "${bundles[@]}"; do
  grep -q "^$libdir/$bundle\.bundle/" "$work/installed" || fail "the bundle $bundle is not installed in $libdir"
done
while IFS= read -r file; do
  wanted=""
  for known in "${files[@]}"; do [ "$file" != "$known" ] || wanted=1; done
  for bundle in "${bundles[@]}"; do [[ "$file" != "$libdir/$bundle.bundle/"* ]] || wanted=1; done
  [ -n "$wanted" ] || fail "the install put $file, which the thumbnailer does not need"
done < "$work/installed"

# Nothing that the thumbnailer's target leaves unbuilt: each program or library installed from
# the build is one of what `cmake --build BUILD --target vispero-thumbnailer` makes.
ninja -C "$build" -t inputs vispero-thumbnailer > "$work/inputs"
for file in bin/vispero-thumbnailer "$libdir"/lib*.so; do
  [ -e "$root/usr/$file" ] || continue
  name="$(basename "$file")"
  [ "$name" = vispero-thumbnailer ] && continue
  grep -qxF "lib/$name" "$work/inputs" || fail "the install put $name, which the thumbnailer's target does not build"
done

# Every library the installed programs load resolves, ours to the installed copies.
for file in "$root/usr/bin/vispero-thumbnailer" "$root/usr/$libdir"/lib*.so; do
  resolved="$(env -i PATH=/usr/bin:/bin ldd "$file")"
  if grep -q "not found" <<< "$resolved"; then
    fail "ldd finds not every library of $file:
$resolved"
  fi
  for library in Vispero Fundrel Lexora PlatformConcurrency FundrelPDF; do
    path="$(sed -n "s/^[[:space:]]*lib$library\.so => \(.*\) (0x[0-9a-f]*)\$/\1/p" <<< "$resolved")"
    [ -z "$path" ] || [ "$(realpath "$path")" = "$(realpath "$root/usr/$libdir/lib$library.so")" ] ||
      fail "$(basename "$file") loads lib$library.so from elsewhere than the install: $path"
  done
done

# Fixtures: a comic, a PDF and an EPUB whose covers are red.
convert -size 300x450 xc:red "$work/page.jpg"
(cd "$work" && zip -q comic.cbz page.jpg)
pdf() {
  local objects=("<< /Type /Catalog /Pages 2 0 R >>"
                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R >>"
                 "<< /Length 29 >>
stream
1 0 0 rg 0 0 200 300 re f
endstream")
  local body="%PDF-1.4"$'\n' offsets=() n
  for n in "${!objects[@]}"; do
    offsets+=("${#body}")
    body+="$((n + 1)) 0 obj"$'\n'"${objects[$n]}"$'\n'"endobj"$'\n'
  done
  local xref="${#body}"
  body+="xref"$'\n'"0 $((${#objects[@]} + 1))"$'\n'"0000000000 65535 f "$'\n'
  for n in "${offsets[@]}"; do body+="$(printf '%010d 00000 n ' "$n")"$'\n'; done
  body+="trailer"$'\n'"<< /Size $((${#objects[@]} + 1)) /Root 1 0 R >>"$'\n'"startxref"$'\n'"$xref"$'\n'"%%EOF"$'\n'
  printf '%s' "$body"
}
pdf > "$work/book.pdf"
mkdir -p "$work/epub/META-INF" "$work/epub/OEBPS"
printf 'application/epub+zip' > "$work/epub/mimetype"
cat > "$work/epub/META-INF/container.xml" <<'XML'
<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>
XML
cat > "$work/epub/OEBPS/content.opf" <<'XML'
<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:identifier id="id">red</dc:identifier><dc:title>Red</dc:title><dc:language>en</dc:language>
  </metadata>
  <manifest>
    <item id="cover" href="cover.jpg" media-type="image/jpeg" properties="cover-image"/>
    <item id="text" href="text.xhtml" media-type="application/xhtml+xml"/>
  </manifest>
  <spine><itemref idref="text"/></spine>
</package>
XML
printf '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Red</title></head><body><p>Red</p></body></html>\n' \
  > "$work/epub/OEBPS/text.xhtml"
cp "$work/page.jpg" "$work/epub/OEBPS/cover.jpg"
(cd "$work/epub" && zip -q -X0 ../book.epub mimetype && zip -q -X -r ../book.epub META-INF OEBPS)

# The installed host, with the environment a file manager gives it, and a HOME of its own.
for input in comic.cbz book.pdf book.epub; do
  status=0
  output="$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" TMPDIR="$work" \
    "$root/usr/bin/vispero-thumbnailer" -s 128 "$work/$input" "$work/$input.png" 2>&1)" || status=$?
  [ "$status" -eq 0 ] || fail "the installed host gave status $status on $input: $output"
  colour="$(convert "$work/$input.png" -format '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)] %w %h' info:)"
  read -r red green blue width height <<< "$colour"
  [ "$red" -ge 200 ] && [ "$green" -le 60 ] && [ "$blue" -le 60 ] && [ "$width" -le 128 ] && [ "$height" -eq 128 ] ||
    fail "the cover of $input is not the red page at 128 pixels: mean colour and size $colour"
done
# A failure names the file and the error with the strings of the installed bundles.
status=0
output="$(env -i PATH=/usr/bin:/bin HOME="$work" TMPDIR="$work" \
  "$root/usr/bin/vispero-thumbnailer" -s 128 "$work/none.cbz" "$work/none.png" 2>&1)" || status=$?
[ "$status" -eq 1 ] && [[ "$output" == *"none.cbz"*"No such file or directory"* ]] ||
  fail "the installed host on a missing file gave status $status: $output"
echo "the thumbnailer component installs what the host needs, and the installed host draws covers"
