#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz, TONWERK_FUZZ=ON), runs each over its seed
# corpus and then fuzzes it for a bounded time. Exits non-zero when a target finds a crash, a leak,
# a timeout or an allocation over the limits; the reproducer is kept under build/fuzz/artifacts/.
#   tests/fuzz/run.sh [seconds per target, default 60] [target...]
# Without targets it runs every one: each tests/fuzz/*_fuzzer.cpp. A target's seeds are
# corpus/NAME for NAME_fuzzer; the sound-file targets share corpus/sound_file.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build/fuzz
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/tests/fuzz/*_fuzzer.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONWERK_FUZZ=ON
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# AddressSanitizer's quarantine of freed memory counts against the RSS limit; a small one keeps
# that limit for what the code itself holds.
export ASAN_OPTIONS="quarantine_size_mb=16"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for target in "${targets[@]}"; do
    case $target in
        sound_*_fuzzer) seeds=$root/tests/fuzz/corpus/sound_file ;;
        *) seeds=$root/tests/fuzz/corpus/${target%_fuzzer} ;;
    esac
    # New inputs go to a corpus of the build, never into the repository's seeds.
    work=$build/corpus/$target
    artifacts=$build/artifacts/$target/
    mkdir -p "$work" "$artifacts"
    echo "== $target: the seed corpus, then $seconds s of fuzzing"
    # SDL's disk driver announces itself on every open, and libsndfile's MPEG decoder (libmpg123)
    # tells of every broken frame it skips: a million lines a minute. The rest of the output stays.
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=256 -malloc_limit_mb=256 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$seeds" 2>&1 |
        grep -v --line-buffered -e '^CRITICAL: You are using the SDL disk i/o audio driver!' \
            -e '^CRITICAL:  Writing to file \[/dev/null\]\.' -e '^\[src/libmpg123/' \
            -e '^Note: '; then
        echo "== $target FAILED; reproducer in $artifacts" >&2
        status=1
    fi
done
exit $status
