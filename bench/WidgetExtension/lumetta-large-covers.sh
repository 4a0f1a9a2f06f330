#!/usr/bin/env bash
# Times `lumetta` drawing every family of the shipped sample with its first cover replaced by a
# picture over the 40-million-pixel cap (and one just under it), or by a small hostile one (a
# JPEG repeating a scan, a palette PNG of a few bits a pixel), pinned to one core, with its
# peak memory: a reduced read must cost about what a cover at the cap costs, and a hostile
# cover about what the sample costs.
#
#   bench/WidgetExtension/lumetta-large-covers.sh        (CORE=… to pick the core, default 0)
#
# LUMETTA=path times another build of the host (an earlier commit's, say) on the same covers.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/default
lumetta=${LUMETTA:-$build/bin/lumetta}
core=${CORE:-0}
work=$build/bench-large-covers
mkdir -p "$work/covers"
[ -e "$work/covers/palette4-16000x16000.png" ] || "$build/bin/lumetta-bench-covers" "$work/covers"

run() { # name cover-url
    local dir=$work/containers/$1
    mkdir -p "$dir" "$work/out/$1"
    sed "s#file:///samples/orla1#$2#" "$root/apps/lumetta/sample/widget.json" > "$dir/widget.json"
    QT_QPA_PLATFORM=offscreen taskset -c "$core" /usr/bin/time -f "%e %U %M" -o "$work/time" \
        "$lumetta" --container "$dir" "$work/out/$1" > /dev/null
    read -r wall user rss < "$work/time"
    printf '%-28s %7ss wall %7ss user %6s MB\n' "$1" "$wall" "$user" "$((rss / 1024))"
}

echo "lumetta, every family, core $core ($(nproc) cores)"
run sample file:///samples/orla1
for cover in "$work"/covers/*; do
    run "$(basename "$cover")" "file://$cover"
done
