// Counts every operator new of the calling thread, so a test can show that a
// stretch of code allocates nothing.

#include "DspExports.h"
#include "MeasSpectrum.h"
#include "Resampler.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <vector>

namespace
{

thread_local size_t g_uiAllocations = 0;

void *CountedAlloc(size_t uiSize, size_t uiAlign)
{
  ++g_uiAllocations;
  if (uiSize == 0)
    uiSize = 1;
  if (uiAlign <= alignof(std::max_align_t))
    return std::malloc(uiSize);
  return std::aligned_alloc(uiAlign, (uiSize + uiAlign - 1) / uiAlign * uiAlign);
}

} // namespace

void *operator new(size_t uiSize)
{
  if (void *p = CountedAlloc(uiSize, 0))
    return p;
  throw std::bad_alloc();
}
void *operator new[](size_t uiSize)
{
  return operator new(uiSize);
}
void *operator new(size_t uiSize, const std::nothrow_t &) noexcept
{
  return CountedAlloc(uiSize, 0);
}
void *operator new[](size_t uiSize, const std::nothrow_t &) noexcept
{
  return CountedAlloc(uiSize, 0);
}
void *operator new(size_t uiSize, std::align_val_t eAlign)
{
  if (void *p = CountedAlloc(uiSize, size_t(eAlign)))
    return p;
  throw std::bad_alloc();
}
void *operator new[](size_t uiSize, std::align_val_t eAlign)
{
  return operator new(uiSize, eAlign);
}
void *operator new(size_t uiSize, std::align_val_t eAlign, const std::nothrow_t &) noexcept
{
  return CountedAlloc(uiSize, size_t(eAlign));
}
void *operator new[](size_t uiSize, std::align_val_t eAlign, const std::nothrow_t &) noexcept
{
  return CountedAlloc(uiSize, size_t(eAlign));
}
void operator delete(void *p) noexcept
{
  std::free(p);
}
void operator delete[](void *p) noexcept
{
  std::free(p);
}
void operator delete(void *p, size_t) noexcept
{
  std::free(p);
}
void operator delete[](void *p, size_t) noexcept
{
  std::free(p);
}
void operator delete(void *p, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete[](void *p, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete(void *p, size_t, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete[](void *p, size_t, std::align_val_t) noexcept
{
  std::free(p);
}

namespace
{

std::vector<float> RandomIq(size_t uiSamples)
{
  std::mt19937 clGen(42);
  std::uniform_real_distribution<float> clDist(-1.0f, 1.0f);
  std::vector<float> afIq(2 * uiSamples);
  for (float &f : afIq)
    f = clDist(clGen);
  return afIq;
}

} // namespace

TEST(DspNoAlloc, CounterSeesTheEnginesOwnAllocations)
{
  const size_t uiBefore = g_uiAllocations;
  ISpectrum *pEngine = NewSpectrum(8192, 4096, 2, false);
  EXPECT_GT(g_uiAllocations, uiBefore);
  DeleteSpectrum(pEngine);
}

TEST(DspNoAlloc, ComputeAllocatesNothing)
{
  const std::vector<float> afIq = RandomIq(40000);
  std::vector<float> afDb(4096);
  std::vector<int16_t> asDb(4096);
  for (bool bRemoveDc : {false, true})
  {
    ISpectrum *pEngine = NewSpectrum(16384, 4096, 4, bRemoveDc);
    ASSERT_TRUE(pEngine);
    int iSpectra = 0;
    const size_t uiBefore = g_uiAllocations;
    // Stepwise calls, whole averages in one call, an oversized call, a reset.
    for (uint32_t uiChunk : {1000u, 4096u, 16384u, 40000u, 777u})
    {
      for (size_t uiAt = 0; uiAt + uiChunk <= 40000; uiAt += uiChunk)
        iSpectra +=
            pEngine->Compute(afIq.data() + 2 * uiAt, uiChunk, 10000000, afDb.data(), 4096, asDb.data(), 4096) == 0;
      pEngine->Reset();
    }
    EXPECT_EQ(g_uiAllocations, uiBefore) << "DC removal " << bRemoveDc;
    EXPECT_GE(iSpectra, 5); // about two spectra per chunk size: the paths above did run
    DeleteSpectrum(pEngine);
  }
}

TEST(DspNoAlloc, ResamplerProcessingAllocatesNothing)
{
  std::vector<float> afDecim(31), afUpDown(24);
  for (size_t k = 0; k < afDecim.size(); ++k)
    afDecim[k] = afDecim[afDecim.size() - 1 - k] = 0.01f * float(k + 1);
  for (size_t k = 0; k < afUpDown.size(); ++k)
    afUpDown[k] = 0.02f * float(k + 1);
  const StructResampleStage astStages[2] = {{1, 2, 31, afDecim.data()}, {3, 2, 24, afUpDown.data()}};
  IResampler *pResampler = NewResampler(astStages, 2, 8192);
  ASSERT_TRUE(pResampler);
  const std::vector<float> afIq = RandomIq(20000);
  std::vector<float> afOut(2 * 20000);
  const size_t uiBefore = g_uiAllocations;
  uint32_t uiOut = 0;
  uiOut += pResampler->ProcessComplex(afIq.data(), 5000, afOut.data(), 20000);
  uiOut += pResampler->ProcessComplex(afIq.data(), 20000, afOut.data(), 20000); // split inside
  pResampler->SetStreaming(false);
  uiOut += pResampler->ProcessComplex(afIq.data(), 3000, afOut.data(), 20000, 1);
  pResampler->Reset();
  EXPECT_EQ(g_uiAllocations, uiBefore);
  EXPECT_GT(uiOut, 0u);
  DeleteResampler(pResampler);
}
