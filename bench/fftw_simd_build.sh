#!/usr/bin/env bash
# Builds FFTW's single precision with its SSE2, AVX, AVX2, AVX-512 and FMA
# codelets (Debian's libfftw3 has none beyond SSE2/AVX) into a cache folder,
# for bench_spectrum's FFTW pairs at FFTW's best. Prints the prefix; then:
#   cmake -B build -DONDAVIS_BENCH_FFTW_PREFIX=<prefix>
#   cmake --build build --target bench_spectrum
# The source is Debian's source package of the same FFTW (apt-get source
# fftw3), fetched through a source list of its own in the cache folder (the
# machine's own sources as deb-src entries), so the machine's apt set-up is
# left as it is. Built for this processor
# (-march=native): the library is for benchmarks on this machine only.
set -euo pipefail
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ondavis-fftw"
prefix="$cache/install"
if [ -f "$prefix/lib/libfftw3f.a" ] && [ -f "$prefix/include/fftw3.h" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache/apt/lists/partial" "$cache/src"
bash "$(dirname "$0")/../scripts/apt-sources" --type deb-src >"$cache/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$cache/apt/lists")
apt-get "${apt_opts[@]}" update >&2
cd "$cache/src"
src=$(ls -d fftw3-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$src" ]; then
  apt-get "${apt_opts[@]}" source fftw3 >&2
  src=$(ls -d fftw3-*/ | head -n 1)
fi
cd "$src"
./configure --prefix="$prefix" --enable-float --enable-sse2 --enable-avx --enable-avx2 --enable-avx512 \
  --enable-fma --disable-fortran --disable-doc CFLAGS="-O3 -march=native" >&2
make -j "$(nproc)" >&2
make install >&2
echo "$prefix"
