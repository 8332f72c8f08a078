#!/usr/bin/env bash
# Times our image operations beside the closest ffmpeg filters on the same 1920 x 1080 frames,
# one thread each, in one run, and prints a table of ratios (ffmpeg time / ours: above 1 means
# we are faster).
#
#     bash bench/peers.sh                # after a build with the benchmarks (build/bin)
#     PEERS_CPU=1 PEERS_FRAMES=60 bash bench/peers.sh
#
# Ours: the CPU time median of each benchmark over PEERS_REPS repetitions, confined to one CPU.
# The benchmarks write their input frames when VMFX_BENCH_FRAMES is set; ffmpeg reads the same
# frames as raw video. A peer's time per frame is its CPU time (user + system, from -benchmark)
# less that of a null pass over the same inputs, divided by the frame count; each is the median
# of PEERS_REPS runs, with -threads 1 -filter_threads 1 -filter_complex_threads 1 on one CPU.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${BIN:-build/bin}
cpu=${PEERS_CPU:-0}
frames=${PEERS_FRAMES:-30}
reps=${PEERS_REPS:-5}
for tool in ffmpeg taskset awk; do
    command -v "$tool" >/dev/null || { echo "peers.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
for b in bench_border_operations bench_image_operations bench_mask_wave_trail_shine; do
    [[ -x $bin/$b ]] || { echo "peers.sh: $bin/$b is missing (build with Google Benchmark)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# --- ours --------------------------------------------------------------------------------------
# One process per benchmark: the CSV reporter wants the same counters in every row.
run_ours() { # program, benchmark names
    local program=$1
    shift
    for name in "$@"; do
        VMFX_BENCH_FRAMES=$work taskset -c "$cpu" "$bin/$program" \
            --benchmark_filter="^$name/real_time\$" --benchmark_repetitions="$reps" \
            --benchmark_format=csv 2>/dev/null >>"$work/ours.csv"
    done
}
echo "Running our benchmarks on CPU $cpu ..." >&2
run_ours bench_border_operations BM_CopyYuvaFrame/1 BM_YuyvA8ToYuva/1 BM_YuvaToYuyvA8/1/0 \
    BM_AlphaBlend
run_ours bench_image_operations BM_Move BM_Opacity BM_Blur/radius:20/effect:2 \
    BM_Blur/radius:20/effect:3 BM_Rotate BM_Resize/50 BM_Resize/150 BM_MotionBlur/0 \
    BM_MotionBlur/1
run_ours bench_mask_wave_trail_shine BM_Mask BM_Wave BM_Shine

# CPU time median (ms) of a benchmark, by its name without the /real_time suffix (the single
# run when there are no repetitions).
ours() {
    awk -F, -v name="\"$1/real_time" '
        $1 == name "_median\"" { median = $4 }
        $1 == name "\"" { single = $4 }
        END { printf "%.3f", median != "" ? median : single }' "$work/ours.csv"
}

# --- ffmpeg ------------------------------------------------------------------------------------
size=1920x1080
raw() { # pixel format, file
    echo "-stream_loop $((frames - 1)) -f rawvideo -pix_fmt $1 -s $size -i $work/$2"
}
ops=$(raw yuva444p operations.yuva444p)
title=$(raw yuva444p title.yuva444p)
upper=$(raw yuva444p border_upper.yuva444p)
lower=$(raw yuva444p border_lower.yuva444p)
yuyv="$(raw yuyv422 border.yuyv422) $(raw gray border.gray)"

# CPU seconds of one ffmpeg run: inputs, graph, outputs (labels of the graph, or "" for one).
ffmpeg_cpu() {
    local inputs=$1 graph=$2 outputs=$3 maps=()
    if [[ -z $outputs ]]; then
        maps=(-f null -)
    else
        for label in $outputs; do maps+=(-map "[$label]" -f null -); done
    fi
    # shellcheck disable=SC2086
    taskset -c "$cpu" ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 \
        -filter_complex_threads 1 $inputs -filter_complex "$graph" "${maps[@]}" 2>&1 |
        sed -n 's/^bench: utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' |
        awk '{ printf "%.4f", $1 + $2 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.4f", v[int((NR + 1) / 2)] }'; }

# Milliseconds per frame of a graph, net of the null pass over the same inputs.
peer_ms() { # inputs, graph, outputs, null graph, null outputs
    local net=()
    for ((i = 0; i < reps; ++i)); do
        local busy idle
        busy=$(ffmpeg_cpu "$1" "$2" "$3")
        idle=$(ffmpeg_cpu "$1" "$4" "$5")
        net+=("$(awk -v a="$busy" -v b="$idle" -v n="$frames" 'BEGIN { printf "%.4f", (a - b) * 1000 / n }')")
    done
    printf '%s\n' "${net[@]}" | median
}

null1='[0:v]null'
null2='[0:v]null[n0];[1:v]null[n1]'

echo "Timing the ffmpeg peers ($frames frames, $reps runs each) ..." >&2
rows=()
row() { # operation, our benchmark, peer name, inputs, graph, outputs, null graph, null outputs
    local mine theirs
    mine=$(ours "$2")
    theirs=$(peer_ms "$4" "$5" "$6" "$7" "$8")
    rows+=("$1|$2|$mine|$3|$theirs")
}

row "YUYV + A8 -> YUVA" BM_YuyvA8ToYuva/1 "format + alphamerge" "$yuyv" \
    '[0:v]format=yuva444p[m];[m][1:v]alphamerge' "" "$null2" "n0 n1"
row "YUVA -> YUYV + A8" BM_YuvaToYuyvA8/1/0 "format + alphaextract" "$upper" \
    '[0:v]split[a][b];[a]format=yuyv422[c];[b]alphaextract[d]' "c d" "$null1" ""
row "Alpha blend" BM_AlphaBlend "overlay=alpha=premultiplied" "$upper $lower" \
    '[0:v][1:v]overlay=alpha=premultiplied:format=yuv444' "" "$null2" "n0 n1"
row "Move" BM_Move "perspective (translation)" "$ops" \
    'perspective=x0=-37.4:y0=12.6:x1=1882.6:y1=12.6:x2=-37.4:y2=1092.6:x3=1882.6:y3=1092.6:interpolation=linear' \
    "" "$null1" ""
row "Opacity" BM_Opacity "lut" "$ops" \
    "lut=y='(val-16)*0.63+16':u='(val-128)*0.63+128':v='(val-128)*0.63+128':a='val*0.63'" \
    "" "$null1" ""
row "Blur (Average) r20" BM_Blur/radius:20/effect:2 "avgblur=sizeX=20" "$ops" \
    'avgblur=sizeX=20' "" "$null1" ""
row "Blur (Average) r20" BM_Blur/radius:20/effect:2 "boxblur=20:1" "$ops" \
    'boxblur=20:1' "" "$null1" ""
row "Blur r20" BM_Blur/radius:20/effect:3 "boxblur=20:2" "$ops" 'boxblur=20:2' "" "$null1" ""
row "3D Rotate" BM_Rotate "perspective eval=frame" "$ops" \
    'perspective=x0=310:y0=140:x1=1690:y1=40:x2=190:y2=1010:x3=1790:y3=1070:interpolation=linear:eval=frame' \
    "" "$null1" ""
row "Resize 50 %" BM_Resize/50 "scale + pad" "$ops" \
    'scale=960:540:flags=bilinear,pad=1920:1080:480:270:color=black@0' "" "$null1" ""
row "Resize 150 %" BM_Resize/150 "crop + scale" "$ops" \
    'crop=1280:720,scale=1920:1080:flags=bilinear' "" "$null1" ""
row "After Image" BM_MotionBlur/0 "tmix=frames=2" "$ops" 'tmix=frames=2' "" "$null1" ""
row "Motion Blur" BM_MotionBlur/1 "tmix=frames=2" "$ops" 'tmix=frames=2' "" "$null1" ""
row "Mask" BM_Mask "drawbox + boxblur + maskedmerge" "$title" \
    '[0:v]split=3[a][b][c];[c]drawbox=x=480:y=270:w=960:h=540:color=white:t=fill,boxblur=10[m];[a][b][m]maskedmerge' \
    "" "$null1" ""
row "Wave" BM_Wave "displace" "$title" '[0:v]split=3[a][x][y];[a][x][y]displace=edge=smear' "" \
    "$null1" ""
row "Shine" BM_Shine "lutyuv + gblur + blend=screen" "$title" \
    "[0:v]split[a][b];[b]lutyuv=y='if(gt(val,128),255,16)',gblur=sigma=20[g];[a][g]blend=all_mode=screen" \
    "" "$null1" ""

copy=$(ours BM_CopyYuvaFrame/1)
printf '\n1920 x 1080, one thread (CPU %s), CPU-time medians in ms; ratio = ffmpeg / ours\n\n' "$cpu"
printf '| Operation | Our benchmark | Ours | ffmpeg peer | ffmpeg | Ratio | Ours / memcpy |\n'
printf '|---|---|---:|---|---:|---:|---:|\n'
for r in "${rows[@]}"; do
    IFS='|' read -r op bench mine peer theirs <<<"$r"
    awk -v op="$op" -v bench="$bench" -v mine="$mine" -v peer="$peer" -v theirs="$theirs" \
        -v copy="$copy" 'BEGIN {
            ratio = mine > 0 ? sprintf("%.2f", theirs / mine) : "-"
            floor = copy > 0 ? sprintf("%.1f", mine / copy) : "-"
            printf "| %s | `%s` | %.2f | %s | %.2f | %s | %s |\n", op, bench, mine, peer, theirs, ratio, floor
        }'
done
printf '\nmemcpy of one YUVA frame (BM_CopyYuvaFrame/1): %s ms\n' "$copy"
