// Frame CRC: bytes per second of the record stream's CRC-32 (Record_Crc32,
// libdeflate underneath) against zlib's crc32_z over the very same buffers:
// the payload sizes of a 4096-level spectrum frame (type 26: 4,292 bytes;
// type 41: 8,388 bytes), a 64 KiB file block and a megabyte. Both give the
// same sums (the frame's is the complement of zlib's); the figure is
// bytes_per_second of BM_FrameCrc/N against BM_ZlibCrc/N.
#include "RecordCodec.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>
#include <zlib.h>

namespace
{
const std::vector<uint8_t> &Bytes()
{
  static const std::vector<uint8_t> s_clBytes = []
  {
    std::vector<uint8_t> clBytes(1 << 20);
    std::mt19937 clRandom(41);
    for (uint8_t &uc : clBytes)
      uc = uint8_t(clRandom());
    return clBytes;
  }();
  return s_clBytes;
}

void BM_FrameCrc(benchmark::State &state)
{
  const size_t nSize = size_t(state.range(0));
  const uint8_t *pData = Bytes().data();
  for (auto _ : state)
    benchmark::DoNotOptimize(Record_Crc32(pData, nSize));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nSize));
  // The two must agree, or the comparison means nothing.
  state.counters["agrees"] = Record_Crc32(pData, nSize) == ~uint32_t(crc32_z(0, pData, nSize)) ? 1 : 0;
}

void BM_ZlibCrc(benchmark::State &state)
{
  const size_t nSize = size_t(state.range(0));
  const uint8_t *pData = Bytes().data();
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32_z(0, pData, nSize));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nSize));
}

BENCHMARK(BM_FrameCrc)->Arg(4292)->Arg(8388)->Arg(65536)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc)->Arg(4292)->Arg(8388)->Arg(65536)->Arg(1 << 20);
} // namespace
