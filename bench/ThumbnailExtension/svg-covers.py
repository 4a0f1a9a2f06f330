#!/usr/bin/env python3
"""Draws hostile SVG covers with the thumbnailer and the widget host, and prints for each the
status, the colour at the middle of the picture, the CPU time and the peak memory.

    bench/ThumbnailExtension/svg-covers.py [BUILD]      (BUILD: default build/default)

The covers: a red SVG whose <image> names a green PNG outside the book (absolute path,
relative path, file: URL) or a FIFO (nobody writes to it: a host that opens it waits until its
own limit); and SVGs embedding in data: URIs a progressive JPEG of 2,000 scans, or K = 1, 2, 4, 8
copies of a flat 5600 x 5600 PNG, or a flat grey PNG of 12000 x 12000. Red in the middle is the SVG drawn without what it names;
green, the outside picture drawn. Needs ImageMagick (scripts/setup installs it).
"""
import base64
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "default")
THUMBNAILER = os.path.join(BUILD, "bin", "vispero-thumbnailer")
LUMETTA = os.path.join(BUILD, "bin", "lumetta")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def flat_png(side, rgb):
    """A PNG of one colour, `side` pixels square (grey when `rgb` is one value), compressed row by row."""
    header = struct.pack(">IIBBBBB", side, side, 8, 2 if len(rgb) == 3 else 0, 0, 0, 0)
    row = b"\0" + bytes(rgb) * side
    compressor = zlib.compressobj(9)
    data = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b"")


def many_scan_jpeg(folder, scans):
    """A flat green progressive JPEG of 2000 x 3000 pixels whose last scan (a few dozen bytes)
    is repeated up to `scans` scans."""
    path = os.path.join(folder, "progressive.jpg")
    subprocess.run(["convert", "-size", "2000x3000", "xc:#00c800", "-interlace", "JPEG", path], check=True)
    jpeg = open(path, "rb").read()
    last = jpeg.rindex(b"\xff\xda")
    scan = jpeg[last:-2]
    return jpeg[:-2] + scan * (scans - jpeg.count(b"\xff\xda")) + b"\xff\xd9"


def svg(inner):
    return ('<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" '
            'xmlns:xlink="http://www.w3.org/1999/xlink" width="300" height="400">'
            '<rect width="300" height="400" fill="#ff0000"/>' + inner + '</svg>').encode()


def image(href):
    return '<image x="0" y="0" width="300" height="400" xlink:href="%s"/>' % href


def data_uri(picture, kind):
    return "data:image/%s;base64,%s" % (kind, base64.b64encode(picture).decode())


def epub(path, cover):
    opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">x</dc:identifier>'
           '<dc:title>SVG cover</dc:title><dc:language>en</dc:language></metadata><manifest>'
           '<item id="p1" href="p1.xhtml" media-type="application/xhtml+xml"/>'
           '<item id="cover" href="cover.svg" media-type="image/svg+xml" properties="cover-image"/>'
           '</manifest><spine><itemref idref="p1"/></spine></package>')
    container = ('<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
                 '<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
                 '</rootfiles></container>')
    page = '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>1</title></head><body><p>Page</p></body></html>'
    with zipfile.ZipFile(path, "w") as book:
        book.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
        book.writestr("META-INF/container.xml", container, zipfile.ZIP_DEFLATED)
        book.writestr("OEBPS/content.opf", opf, zipfile.ZIP_DEFLATED)
        book.writestr("OEBPS/p1.xhtml", page, zipfile.ZIP_DEFLATED)
        book.writestr("OEBPS/cover.svg", cover, zipfile.ZIP_DEFLATED)


def middle(path):
    if not os.path.exists(path):
        return "-"
    out = subprocess.run(["convert", path, "-gravity", "center", "-crop", "1x1+0+0", "+repage", "-depth", "8",
                          "txt:-"], capture_output=True, text=True).stdout
    return out.split()[-1] if out else "?"


def timed(command, cwd):
    timing = os.path.join(cwd, "time")
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    process = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", timing] + command, cwd=cwd, env=environment,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    user, system, peak = open(timing).read().split()[-3:]
    return process.returncode, float(user) + float(system), int(peak) // 1024, process.stderr.strip()


def main():
    work = tempfile.mkdtemp(prefix="svg-covers-")
    os.chdir(work)
    green = flat_png(64, (0, 200, 0))
    open(os.path.join(work, "private.png"), "wb").write(green)
    os.mkfifo(os.path.join(work, "fifo.png"))
    big = flat_png(5600, (0, 0, 255))
    jpeg = many_scan_jpeg(work, 2000)
    print("2,000-scan JPEG: %d bytes; 5600² PNG: %d bytes" % (len(jpeg), len(big)))
    covers = [
        ("absolute path", svg(image(os.path.join(work, "private.png")))),
        ("relative path", svg(image("private.png"))),
        ("file: URL", svg(image("file://" + os.path.join(work, "private.png")))),
        ("FIFO", svg(image(os.path.join(work, "fifo.png")))),
        ("2,000-scan JPEG", svg(image(data_uri(jpeg, "jpeg")))),
    ] + [("%d x 5600² PNG" % k, svg(image(data_uri(big, "png")) * k)) for k in (1, 2, 4, 8)] + [
        ("12000² grey PNG", svg(image(data_uri(flat_png(12000, (0,)), "png")))),
    ]
    print("build: %s (%d cores); CPU = user + system" % (BUILD, os.cpu_count()))
    for name, cover in covers:
        book = os.path.join(work, "book.epub")
        epub(book, cover)
        output = os.path.join(work, "thumbnail.png")
        if os.path.exists(output):
            os.remove(output)
        status, cpu, peak, error = timed([THUMBNAILER, "-s", "128", book, output], work)
        print("thumbnailer %-18s status %3d  middle %-10s %6.2f s CPU %6d MB  %s"
              % (name, status, middle(output), cpu, peak, error[-80:]))
        container = os.path.join(work, "container")
        os.makedirs(container, exist_ok=True)
        open(os.path.join(container, "cover.svg"), "wb").write(cover)
        open(os.path.join(container, "widget.json"), "w").write(
            '{"comics":[{"identifier":"a","filename":"a.cbz","cover":"file://%s/cover.svg",'
            '"comicName":"SVG","progress":0.5}]}' % container)
        out = os.path.join(work, "widget")
        status, cpu, peak, error = timed([LUMETTA, "--container", container, out], work)
        small = os.path.join(out, "ReadingNowWidget-systemSmall.png")
        print("lumetta     %-18s status %3d  middle %-10s %6.2f s CPU %6d MB  %s"
              % (name, status, middle(small), cpu, peak, error[-80:]))


if __name__ == "__main__":
    main()
