#!/usr/bin/env bash
# Times each page filter and the thumbnail generator (PageFiltersBenchmark) beside the nearest
# libvips command on the same 2500 × 3800 page, and prints both times and their ratio
# (ours ÷ vips). The 3 × 3 median is `vips rank … 3 3 4`. The vips commands read and write vips' own uncompressed format (.v), so their
# times hold the operation, the process start and raw file input and output; vipsthumbnail,
# like our file thumbnail, decodes the JPEG. It also prints the provider's cache roads: a page
# from memory, a page from disk and one decode of the same cache file.
#
#   bench/ComicPageGeneration/filters-vs-vips.sh          (RUNS=… for hyperfine's run count)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${RUNS:-5}"
cd "$root"
for tool in vips vipsthumbnail hyperfine convert; do
  command -v "$tool" > /dev/null || { echo "missing $tool (apt-get install libvips-tools hyperfine)"; exit 1; }
done
cmake --preset default > /dev/null
cmake --build --preset default --target PageFiltersBenchmark > /dev/null
bench="$root/build/default/bin/PageFiltersBenchmark"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert -size 2500x3800 gradient:navy-orange -attenuate 0.4 +noise Gaussian -quality 85 "$work/page.jpg"
vips copy "$work/page.jpg" "$work/page.v"

hyperfine --runs "$runs" --warmup 1 --style none --export-json "$work/vips.json" \
  -n sharpen "vips sharpen $work/page.v $work/out.v" \
  -n gaussblur "vips gaussblur $work/page.v $work/out.v 2.5" \
  -n median "vips rank $work/page.v $work/out.v 3 3 4" \
  -n vipsthumbnail "vipsthumbnail $work/page.jpg -s 500 -o $work/thumbnail.jpg" > /dev/null
PAGE_IMAGE="$work/page.jpg" "$bench" --benchmark_format=json --benchmark_min_time=0.5 > "$work/ours.json" 2> /dev/null

python3 - "$work/ours.json" "$work/vips.json" <<'PY'
import json, sys
ours = {b["name"]: b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        for b in json.load(open(sys.argv[1]))["benchmarks"]}
vips = {r["command"]: r["mean"] * 1000 for r in json.load(open(sys.argv[2]))["results"]}
pairs = [("Sharpness", "sharpen"), ("UnsharpMask", "sharpen"), ("ReduceNoise", None),
         ("GaussianBlur2.5", "gaussblur"), ("ReduceMoire", "gaussblur"), ("Median3x3", "median"),
         ("RemoveBorders", "median"), ("ThumbnailOfFile", "vipsthumbnail"), ("ThumbnailOfDecodedPage", None)]
print(f"{'ours':24} {'ms':>9}   {'vips':14} {'ms':>9}  ratio")
for name, command in pairs:
    line = f"{name:24} {ours[name]:9.1f}"
    if command:
        line += f"   {command:14} {vips[command]:9.1f}  {ours[name] / vips[command]:5.2f}"
    print(line)
print()
print(f"page from memory  {ours['ProviderPageFromMemory']:.4f} ms")
print(f"page from disk    {ours['ProviderPageFromDisk']:.1f} ms   one decode of its file {ours['DecodeCacheFile']:.1f} ms")
PY
