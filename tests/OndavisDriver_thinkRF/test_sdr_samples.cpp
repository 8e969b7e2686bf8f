// The packet-to-ring conversion against its plain definition: every length
// around the vector width, both I/Q orders, the extreme values, any alignment.
#include "SdrSamples.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_samples_cpp
{

namespace
{

TEST(SdrSamples, FastConversionEqualsTheDefinition)
{
  std::mt19937 clGen(3);
  std::vector<uint8_t> aucWords(4 * 8200 + 3);
  for (uint8_t &uc : aucWords)
    uc = uint8_t(clGen());
  // The extremes and zero in the first words: 0x8000 (-32768), 0x7FFF, 0xFFFF (-1).
  const uint8_t aucEdge[] = {0x80, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x80, 0x01};
  std::memcpy(aucWords.data() + 1, aucEdge, sizeof aucEdge);
  // Every kernel this processor runs, and the one ConvertSamples chooses.
  using FnConvert = void (*)(const uint8_t *, uint32_t, bool, int16_t *);
  std::vector<std::pair<const char *, FnConvert>> aKernels = {{"chosen", SdrSamples::ConvertSamples},
                                                              {"sse2", SdrSamples::ConvertSamplesSse2}};
#if defined(__GNUC__) && defined(__x86_64__)
  if (SdrSamples::HasAvx2())
    aKernels.emplace_back("avx2", SdrSamples::ConvertSamplesAvx2);
  if (SdrSamples::HasAvx512())
    aKernels.emplace_back("avx512", SdrSamples::ConvertSamplesAvx512);
#endif
  for (const auto &[pszKernel, fnConvert] : aKernels)
    for (uint32_t uiOffset : {0u, 1u, 3u})
      for (bool bSwap : {false, true})
        for (uint32_t uiCount : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 8191u, 8192u})
        {
          SCOPED_TRACE(testing::Message()
                       << pszKernel << " offset " << uiOffset << " swap " << bSwap << " count " << uiCount);
          // One value beyond the samples shows a kernel writing past its end.
          std::vector<int16_t> asRef(2 * size_t(uiCount) + 1, int16_t(0x5A5A)), asFast(asRef);
          SdrSamples::ConvertSamplesReference(aucWords.data() + uiOffset, uiCount, bSwap, asRef.data());
          fnConvert(aucWords.data() + uiOffset, uiCount, bSwap, asFast.data());
          EXPECT_EQ(std::memcmp(asRef.data(), asFast.data(), sizeof(int16_t) * asRef.size()), 0);
        }
  // The definition itself: I from the upper half, signed.
  int16_t as[8];
  SdrSamples::ConvertSamplesReference(aucWords.data() + 1, 3, false, as);
  EXPECT_EQ(as[0], -32768);
  EXPECT_EQ(as[1], 32767);
  EXPECT_EQ(as[2], -1);
  EXPECT_EQ(as[3], 0);
  EXPECT_EQ(as[4], 1);
  EXPECT_EQ(as[5], -32767);
  SdrSamples::ConvertSamplesReference(aucWords.data() + 1, 1, true, as);
  EXPECT_EQ(as[0], 32767);
  EXPECT_EQ(as[1], -32768);
}

} // namespace
} // namespace test_sdr_samples_cpp
