#include "MeasSpectrum.h"

#include "SpectrumFft.h"
#include "SpectrumWindow.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Cache-line aligned: the transform's vector loads never straddle two lines.
constexpr std::align_val_t kAlign{64};

template <typename T> T *AllocArray(size_t uiCount)
{
  return static_cast<T *>(::operator new[](uiCount * sizeof(T), kAlign, std::nothrow));
}

template <typename T> void FreeArray(T *&p)
{
  if (p)
    ::operator delete[](p, kAlign);
  p = nullptr;
}

// Keeps the array when it is large enough, otherwise replaces it; false when
// the new array cannot be had (the array is then gone and the capacity 0).
template <typename T> bool EnsureArray(T *&p, uint32_t &uiCap, uint64_t ullWanted, size_t uiElemPerUnit)
{
  if (p && uiCap >= ullWanted)
    return true;
  FreeArray(p);
  uiCap = 0;
  if (ullWanted > UINT32_MAX)
    return false;
  p = AllocArray<T>(static_cast<size_t>(ullWanted) * uiElemPerUnit);
  if (!p)
    return false;
  uiCap = static_cast<uint32_t>(ullWanted);
  return true;
}

} // namespace

CMeasSpectrum::~CMeasSpectrum()
{
  Raw_Free_All();
}

void CMeasSpectrum::Raw_Free_All()
{
  FreeArray(m_pfWindow);
  FreeArray(m_pfBuffer);
  FreeArray(m_pfSums);
  FreeArray(m_pfWork);
  FreeArray(m_pfTwiddles);
  FreeArray(m_puiBitRev);
  FreeArray(m_pfWindowPairs);
  m_uiWindowCap = m_uiWindowLen = m_uiBufferCap = m_uiBufferSize = 0;
  m_uiSumsCap = m_uiSumsLen = m_uiScratchCap = m_uiScratchSize = 0;
}

void CMeasSpectrum::Raw_Clear_Dc()
{
  m_dDcPosI = m_dDcPosQ = m_dDcNegI = m_dDcNegQ = 0.0;
  m_uiDcPosCount = m_uiDcNegCount = 0;
}

void CMeasSpectrum::Configure(uint32_t uiBlockLen, uint32_t uiFftSize, uint32_t uiAverages, bool bRemoveDc)
{
  m_uiWindowLen = 0;
  m_fWindowGain = 0.0f;
  m_uiBufferSize = 0;
  m_uiAverages = 0;
  m_uiAveragesDone = 0;
  m_uiFill = 0;
  Raw_Clear_Dc();

  const bool bPowerOfTwo = uiFftSize != 0 && (uiFftSize & (uiFftSize - 1)) == 0;
  if (!bPowerOfTwo || uiFftSize > kMaxFftSize || uiAverages > kMaxAverages)
  {
    m_uiFftSize = 0;
    Reset();
    return;
  }
  m_uiFftSize = uiFftSize;
  const uint32_t uiN = uiFftSize;

  m_uiWindowLen = EnsureArray(m_pfWindow, m_uiWindowCap, uiN, 1) ? uiN : 0;

  const uint64_t ullBufferSize = 2 * static_cast<uint64_t>(uiBlockLen) + 1;
  m_uiBufferSize = EnsureArray(m_pfBuffer, m_uiBufferCap, ullBufferSize, 2) ? static_cast<uint32_t>(ullBufferSize) : 0;

  m_uiSumsLen = EnsureArray(m_pfSums, m_uiSumsCap, uiN, 1) ? uiN : 0;

  // The transform scratch stands or falls together; without it no spectrum
  // can be made, which the engine shows like a missing power-sum array.
  if (m_uiScratchCap < uiN || !m_pfWork || !m_pfTwiddles || !m_puiBitRev || !m_pfWindowPairs)
  {
    FreeArray(m_pfWork);
    FreeArray(m_pfTwiddles);
    FreeArray(m_puiBitRev);
    FreeArray(m_pfWindowPairs);
    m_uiScratchCap = m_uiScratchSize = 0;
    m_pfWork = AllocArray<float>(2 * static_cast<size_t>(uiN));
    m_pfTwiddles = AllocArray<float>(SpectrumFft::TwiddleFloatsFor(uiN, SpectrumFft::FastestKernel()));
    m_puiBitRev = AllocArray<uint32_t>(SpectrumFft::BitReverseEntries(uiN));
    m_pfWindowPairs = AllocArray<float>(SpectrumFft::WindowPairFloatsFor(uiN, SpectrumFft::FastestKernel()));
    if (m_pfWork && m_pfTwiddles && m_puiBitRev && m_pfWindowPairs)
    {
      m_uiScratchCap = uiN;
    }
    else
    {
      FreeArray(m_pfWork);
      FreeArray(m_pfTwiddles);
      FreeArray(m_puiBitRev);
      FreeArray(m_pfWindowPairs);
    }
  }
  if (m_uiScratchCap >= uiN)
  {
    if (m_uiScratchSize != uiN)
    {
      SpectrumFft::PrepareTwiddles(uiN, m_pfTwiddles, SpectrumFft::TwiddleFloatsFor(uiN, SpectrumFft::FastestKernel()));
      SpectrumFft::PrepareBitReverse(uiN, m_puiBitRev);
      m_uiScratchSize = uiN;
    }
  }
  else
  {
    m_uiSumsLen = 0;
  }

  m_bRemoveDc = bRemoveDc ? 1 : 0;
  m_uiAverages = uiAverages;

  double dSumSq = 0.0;
  const uint32_t uiWin = m_uiWindowLen < uiN ? m_uiWindowLen : uiN;
  for (uint32_t i = 0; i < uiWin; ++i)
  {
    const float fW = SpectrumWindow::Weight(i, uiN);
    m_pfWindow[i] = fW;
    dSumSq += static_cast<double>(fW) * fW;
  }
  m_fWindowGain = dSumSq > 0.0 ? static_cast<float>(1.0 / dSumSq) : 0.0f;
  if (m_uiWindowLen >= uiN && m_uiScratchSize == uiN)
    SpectrumFft::PrepareWindowPairs(m_pfWindow, m_puiBitRev, uiN, m_pfWindowPairs,
                                    SpectrumFft::WindowPairFloatsFor(uiN, SpectrumFft::FastestKernel()));

  Reset();
}

void CMeasSpectrum::Reset()
{
  // The sums need no clearing: the first block of an average writes them.
  m_uiFill = 0;
  m_uiAveragesDone = 0;
  Raw_Clear_Dc();
}

void CMeasSpectrum::Raw_Take_Samples_Dc(const float *pfIq, uint32_t uiTake)
{
  float *pfDst = m_pfBuffer + 2 * static_cast<size_t>(m_uiFill);
  // The estimate runs on from the last reset: mean of the samples in the
  // positive quadrant plus mean of those in the negative one.
  for (uint32_t i = 0; i < uiTake; ++i)
  {
    const float fI = pfIq[2 * i], fQ = pfIq[2 * i + 1];
    if (fI > 0.0f && fQ > 0.0f)
    {
      m_dDcPosI += fI;
      m_dDcPosQ += fQ;
      ++m_uiDcPosCount;
    }
    else if (fI < 0.0f && fQ < 0.0f)
    {
      m_dDcNegI += fI;
      m_dDcNegQ += fQ;
      ++m_uiDcNegCount;
    }
  }
  double dDcI = 0.0, dDcQ = 0.0;
  if (m_uiDcPosCount)
  {
    dDcI += m_dDcPosI / m_uiDcPosCount;
    dDcQ += m_dDcPosQ / m_uiDcPosCount;
  }
  if (m_uiDcNegCount)
  {
    dDcI += m_dDcNegI / m_uiDcNegCount;
    dDcQ += m_dDcNegQ / m_uiDcNegCount;
  }
  for (uint32_t i = 0; i < uiTake; ++i)
  {
    pfDst[2 * i] = static_cast<float>(pfIq[2 * i] - dDcI);
    pfDst[2 * i + 1] = static_cast<float>(pfIq[2 * i + 1] - dDcQ);
  }
}

void CMeasSpectrum::Raw_Transform_Block(const float *pfBlock, bool bWeighted)
{
  // Without a window the samples go in unweighted.
  const float *pfPairs = !bWeighted && m_uiWindowLen >= m_uiFftSize ? m_pfWindowPairs : nullptr;
  SpectrumFft::TransformForPower(pfBlock, pfPairs, m_puiBitRev, m_uiFftSize, m_pfTwiddles, m_pfWork);
}

void CMeasSpectrum::Raw_Finish(float fDivisor, float *pfDb, int16_t *psDb)
{
  // The sums hold |X|^2 of the blocks before the last; the window's gain and
  // the divisor come in once, with the last block's power, the logarithm and
  // the tenths in one pass.
  const float *pfSums = m_uiAverages > 1 ? m_pfSums : nullptr;
  SpectrumFft::FinishShifted(m_pfWork, pfSums, m_uiFftSize, m_fWindowGain / fDivisor, pfDb, psDb);
  Reset();
}

const float *CMeasSpectrum::Raw_Block_At(uint64_t ullStart, const float *pfNew)
{
  const uint32_t uiN = m_uiFftSize;
  if (ullStart + uiN <= m_uiFill)
    return m_pfBuffer + 2 * ullStart;
  if (ullStart >= m_uiFill)
    return pfNew + 2 * (ullStart - m_uiFill);
  // The block begins in the buffer and ends in the new samples: complete it
  // in the buffer, which has room for everything taken.
  const uint64_t ullFromNew = ullStart + uiN - m_uiFill;
  std::memcpy(m_pfBuffer + 2 * static_cast<size_t>(m_uiFill), pfNew, sizeof(float) * 2 * ullFromNew);
  return m_pfBuffer + 2 * ullStart;
}

int32_t CMeasSpectrum::Compute(const float *pfIq, uint32_t uiCount, uint64_t ullScale, float *pfDb, uint32_t uiDbSize,
                               int16_t *psDb, uint32_t uiDbSize16)
{
  if (m_uiFftSize == 0 || m_uiAverages == 0 || !pfDb)
    return Spectrum_NotConfigured;
  const uint32_t uiN = m_uiFftSize;
  if (uiDbSize < uiN || (psDb && uiDbSize16 < uiN))
    return Spectrum_OutputTooSmall;
  if (!pfIq)
    uiCount = 0;

  // The samples taken continue the buffered ones; surplus samples are dropped.
  const uint32_t uiRoom = m_uiBufferSize - m_uiFill;
  const uint32_t uiTake = uiCount < uiRoom ? uiCount : uiRoom;
  // Blocks are read from the buffered samples followed by the new ones; only
  // what stays for a later call is copied. DC removal rewrites every sample,
  // so it copies them all first.
  const float *pfNew = pfIq;
  uint32_t uiNew = uiTake;
  if (m_bRemoveDc && uiTake)
  {
    Raw_Take_Samples_Dc(pfIq, uiTake);
    m_uiFill += uiTake;
    uiNew = 0;
  }
  const uint64_t ullTotal = static_cast<uint64_t>(m_uiFill) + uiNew;

  uint32_t uiBlocks = 0;
  if (m_uiSumsLen == 0)
  {
    uiBlocks = 0; // no spectrum can be made; the samples are only kept
  }
  else if (m_uiAveragesDone == 0 && ullTotal >= static_cast<uint64_t>(m_uiAverages) * uiN)
  {
    // All at once. Only from a fresh average: blocks already summed by
    // earlier calls must not be counted again, so that the result does not
    // depend on how the input was split into calls.
    uiBlocks = m_uiAverages;
  }
  else if (ullTotal >= uiN)
  {
    // Stepwise: as many whole blocks as the average still needs.
    uiBlocks = static_cast<uint32_t>(ullTotal / uiN);
    if (uiBlocks > m_uiAverages - m_uiAveragesDone)
      uiBlocks = m_uiAverages - m_uiAveragesDone;
  }
  const bool bCompletes = uiBlocks && m_uiAveragesDone + uiBlocks >= m_uiAverages;
  for (uint32_t b = 0; b < uiBlocks; ++b)
  {
    Raw_Transform_Block(Raw_Block_At(static_cast<uint64_t>(b) * uiN, pfNew));
    // The last block of a complete average goes straight to Raw_Finish.
    if (bCompletes && b + 1 == uiBlocks)
      break;
    if (m_uiAveragesDone + b == 0)
      SpectrumFft::SetPowerShifted(m_pfWork, uiN, m_pfSums);
    else
      SpectrumFft::AddPowerShifted(m_pfWork, uiN, 1.0f, m_pfSums);
  }
  m_uiAveragesDone += uiBlocks;

  if (bCompletes)
  {
    // Samples left over are dropped with the reset that follows.
    Raw_Finish(static_cast<float>(m_uiAveragesDone) * static_cast<float>(ullScale), pfDb, psDb);
    return Spectrum_Complete;
  }

  // Keep what the blocks did not use at the front of the buffer.
  const uint64_t ullUsed = static_cast<uint64_t>(uiBlocks) * uiN;
  if (ullUsed <= m_uiFill)
  {
    const size_t uiLeft = m_uiFill - static_cast<size_t>(ullUsed);
    std::memmove(m_pfBuffer, m_pfBuffer + 2 * ullUsed, sizeof(float) * 2 * uiLeft);
    if (uiNew)
      std::memcpy(m_pfBuffer + 2 * uiLeft, pfNew, sizeof(float) * 2 * static_cast<size_t>(uiNew));
    m_uiFill = static_cast<uint32_t>(uiLeft + uiNew);
  }
  else
  {
    const size_t uiSkip = static_cast<size_t>(ullUsed - m_uiFill);
    std::memcpy(m_pfBuffer, pfNew + 2 * uiSkip, sizeof(float) * 2 * (uiNew - uiSkip));
    m_uiFill = static_cast<uint32_t>(uiNew - uiSkip);
  }
  return Spectrum_NeedMore;
}

float *CMeasSpectrum::Block_Room(uint32_t &uiRoom, const float *&pfWindow)
{
  uiRoom = 0;
  pfWindow = nullptr;
  const uint32_t uiN = m_uiFftSize;
  if (uiN == 0 || m_uiAverages == 0 || m_bRemoveDc || m_uiSumsLen == 0 || m_uiBufferSize < uiN || m_uiFill >= uiN)
    return nullptr;
  uiRoom = uiN - m_uiFill;
  if (m_uiWindowLen >= uiN && m_uiScratchSize == uiN)
    pfWindow = m_pfWindowPairs + SpectrumFft::WindowNaturalOffset(uiN) + 2 * static_cast<size_t>(m_uiFill);
  return m_pfBuffer + 2 * static_cast<size_t>(m_uiFill);
}

int32_t CMeasSpectrum::Block_Filled(uint32_t uiCount, uint64_t ullScale, float *pfDb, uint32_t uiDbSize, int16_t *psDb,
                                    uint32_t uiDbSize16)
{
  if (m_uiFftSize == 0 || m_uiAverages == 0 || !pfDb)
    return Spectrum_NotConfigured;
  const uint32_t uiN = m_uiFftSize;
  if (uiDbSize < uiN || (psDb && uiDbSize16 < uiN))
    return Spectrum_OutputTooSmall;
  uint32_t uiRoom = 0;
  const float *pfWindow = nullptr;
  if (!Block_Room(uiRoom, pfWindow))
    return Spectrum_NeedMore; // no spectrum can be made, as Compute
  m_uiFill += uiCount < uiRoom ? uiCount : uiRoom;
  if (m_uiFill < uiN)
    return Spectrum_NeedMore;
  // The window is in the samples already.
  Raw_Transform_Block(m_pfBuffer, true);
  m_uiFill = 0;
  return Raw_Add_Block(m_uiAveragesDone + 1 >= m_uiAverages, ullScale, pfDb, psDb) ? Spectrum_Complete
                                                                                   : Spectrum_NeedMore;
}

uint32_t CMeasSpectrum::Block_Break()
{
  // The buffer holds less than a block between two calls (Compute keeps
  // only what its blocks did not use, Block_Filled transforms a whole one).
  const uint32_t uiDropped = m_uiFill;
  m_uiFill = 0;
  return uiDropped;
}

bool CMeasSpectrum::Raw_Add_Block(bool bLast, uint64_t ullScale, float *pfDb, int16_t *psDb)
{
  // The same order of additions as Compute's, so that the result does not
  // depend on which way the samples came.
  if (!bLast)
  {
    if (m_uiAveragesDone == 0)
      SpectrumFft::SetPowerShifted(m_pfWork, m_uiFftSize, m_pfSums);
    else
      SpectrumFft::AddPowerShifted(m_pfWork, m_uiFftSize, 1.0f, m_pfSums);
    ++m_uiAveragesDone;
    return false;
  }
  ++m_uiAveragesDone;
  Raw_Finish(static_cast<float>(m_uiAveragesDone) * static_cast<float>(ullScale), pfDb, psDb);
  return true;
}
