// The packet-to-ring conversion against its plain definition: every length
// around the vector width, both I/Q orders, the extreme values, any alignment.
#include "SdrSamples.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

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
  for (uint32_t uiOffset : {0u, 1u, 3u})
    for (bool bSwap : {false, true})
      for (uint32_t uiCount : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 8191u, 8192u})
      {
        SCOPED_TRACE(testing::Message() << "offset " << uiOffset << " swap " << bSwap << " count " << uiCount);
        std::vector<float> afRef(2 * size_t(uiCount) + 1, -1.5f), afFast(afRef);
        SdrSamples::ConvertSamplesReference(aucWords.data() + uiOffset, uiCount, bSwap, afRef.data());
        SdrSamples::ConvertSamples(aucWords.data() + uiOffset, uiCount, bSwap, afFast.data());
        EXPECT_EQ(std::memcmp(afRef.data(), afFast.data(), sizeof(float) * afRef.size()), 0);
      }
  // The definition itself: I from the upper half, signed.
  float af[8];
  SdrSamples::ConvertSamplesReference(aucWords.data() + 1, 3, false, af);
  EXPECT_EQ(af[0], -32768.0f);
  EXPECT_EQ(af[1], 32767.0f);
  EXPECT_EQ(af[2], -1.0f);
  EXPECT_EQ(af[3], 0.0f);
  EXPECT_EQ(af[4], 1.0f);
  EXPECT_EQ(af[5], -32767.0f);
  SdrSamples::ConvertSamplesReference(aucWords.data() + 1, 1, true, af);
  EXPECT_EQ(af[0], 32767.0f);
  EXPECT_EQ(af[1], -32768.0f);
}

} // namespace
