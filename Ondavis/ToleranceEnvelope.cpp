/*
 * Builds an upper or lower staircase around a level curve, merges two such lines bin by bin and
 * reduces a line to its corner points. The envelope takes two passes over the output array: the
 * first spreads each block's extreme with the offset, the second levels the result into plateaus
 * in place. Upper and lower share one template, in which Raw_Better picks the larger or the
 * smaller value.
 */
#include "ToleranceEnvelope.h"

#include "SearchSettings.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr float ENVELOPE_START = 10000000.0f;

template <bool Upper> float Raw_Better(float a, float b)
{
  return Upper ? std::max(a, b) : std::min(a, b);
}

// Each bin lies less than a window from its own block's extreme, so the start value gives way to a
// level. For the upper side with window 2 and offset 3, the input 1 5 2 0 0 4 has block peaks 5, 2
// and 4 and gives 8 8 8 8 7 7.
template <bool Upper> void Raw_Envelope_Blocks(const StructEnvelopeJob &stJob)
{
  const int n = int(stJob.ulCount);
  const int w = stJob.lWindow;
  const float *pIn = stJob.pfInput;
  float *pOut = stJob.pfOutput;
  std::fill(pOut, pOut + n, Upper ? -ENVELOPE_START : ENVELOPE_START);
  for (int s = 0; s < n; s += w)
  {
    const int e = std::min(s + w, n);
    // The first index of the extreme: a later equal value does not replace it.
    const float *pBest = Upper ? std::max_element(pIn + s, pIn + e) : std::min_element(pIn + s, pIn + e);
    const int b = int(pBest - pIn);
    const float v = Upper ? *pBest + stJob.fOffset : *pBest - stJob.fOffset;
    const int kEnd = std::min(b + w + 1, n);
    for (int k = std::max(b - w, 0); k < kEnd; ++k)
      pOut[k] = Raw_Better<Upper>(pOut[k], v);
  }
}

// Joins neighbouring bins while their highest and lowest values differ by at most the tolerance,
// then gives the run its outermost level. 8 8 8 8 7 7 becomes six times 8 with tolerance 1, but
// stays two runs with 0.5. Reads pOut[0], so it needs at least one value.
template <bool Upper> void Raw_Envelope_Plateaus(const StructEnvelopeJob &stJob)
{
  const int n = int(stJob.ulCount);
  float *pOut = stJob.pfOutput;
  const float t = std::max(0.5f, stJob.fPlateauTolerance);
  int iStart = 0;
  float fHi = pOut[0];
  float fLo = pOut[0];
  const auto Raw_Close = [&](int iEnd)
  {
    float fLevel = Upper ? fHi : fLo;
    // A short run takes the level to its left if that lies further out: with lMisalign 3, two bins
    // of 7 after a plateau of 8 become 8. A short upper peak keeps its height. The first run has
    // no left neighbour.
    if (iEnd - iStart < stJob.lMisalign && iStart > 0)
      fLevel = Raw_Better<Upper>(fLevel, pOut[iStart - 1]);
    std::fill(pOut + iStart, pOut + iEnd, fLevel);
  };
  for (int k = 1; k < n; ++k)
  {
    const float v = pOut[k];
    if (v <= fLo + t && v >= fHi - t)
    {
      fHi = std::max(fHi, v);
      fLo = std::min(fLo, v);
      continue;
    }
    Raw_Close(k);
    iStart = k;
    fHi = v;
    fLo = v;
  }
  // The last run has no following change to close it.
  Raw_Close(n);
}

template <bool Upper>
void Raw_Merge_Range(quint32 ulCount, const float *pfSrc, float *pfDst, quint32 ulFirst, quint32 ulEnd)
{
  if (!pfSrc || !pfDst)
    return;
  quint32 ulFrom = 0;
  quint32 ulTo = ulCount;
  const bool bWhole = (ulFirst == 0 && ulEnd == 0) || (ulFirst == 0xFFFFFFFFu && ulEnd == 0xFFFFFFFFu);
  if (!bWhole)
  {
    if (ulFirst == 0xFFFFFFFFu)
      return;
    // First 10 and end 20 with 15 values merge bins 10 to 14; a first at or past the end changes
    // nothing.
    ulFrom = ulFirst;
    ulTo = std::min(ulEnd, ulCount);
  }
  for (quint32 i = ulFrom; i < ulTo; ++i)
    pfDst[i] = Raw_Better<Upper>(pfDst[i], pfSrc[i]);
}
} // namespace

bool Raw_Envelope(StructEnvelopeJob &stJob)
{
  if (stJob.ulCount <= 1 || !stJob.pfInput || !stJob.pfOutput || stJob.lWindow <= 0)
    return false;
  if (stJob.bUpper)
  {
    Raw_Envelope_Blocks<true>(stJob);
    Raw_Envelope_Plateaus<true>(stJob);
  }
  else
  {
    Raw_Envelope_Blocks<false>(stJob);
    Raw_Envelope_Plateaus<false>(stJob);
  }
  return true;
}

void Raw_Max_Range(quint32 ulCount, const float *pfSrc, float *pfDst, quint32 ulFirst, quint32 ulEnd)
{
  Raw_Merge_Range<true>(ulCount, pfSrc, pfDst, ulFirst, ulEnd);
}

void Raw_Min_Range(quint32 ulCount, const float *pfSrc, float *pfDst, quint32 ulFirst, quint32 ulEnd)
{
  Raw_Merge_Range<false>(ulCount, pfSrc, pfDst, ulFirst, ulEnd);
}

bool Raw_Reduce_Line(const float *pfLevel, quint32 ulCount, float *pfPointLevel, qint16 *psPointBin, quint16 &usPoints)
{
  // Set to the real count just before success, so a false return leaves 0 even if points were
  // already written.
  usPoints = 0;
  const int n = int(std::min(ulCount, quint32(SEARCH_LINE_BINS)));
  int i = 0;
  while (i < n && pfLevel[i] == FLT_MAX)
    ++i;
  if (i >= n)
    return false;
  int iPoints = 0;
  const auto Raw_Add = [&](int iBin, float fLevel)
  {
    psPointBin[iPoints] = qint16(iBin);
    pfPointLevel[iPoints] = fLevel;
    ++iPoints;
  };
  // Traced for no level, 5 5 8 8 8: points at bins 1 and 2 with 5, then at bins 3 and 5 with 8.
  Raw_Add(i, pfLevel[i]);
  float c = pfLevel[i];
  int k = i + 1;
  for (; k < n && pfLevel[k] != FLT_MAX; ++k)
  {
    if (pfLevel[k] == c)
      continue;
    if (iPoints + 2 > SEARCH_LINE_POINTS)
      return false;
    // When the level changes in two successive bins, the point at k - 1 exists already: 5 8 3
    // gives one point per bin.
    if (psPointBin[iPoints - 1] != k - 1)
      Raw_Add(k - 1, c);
    Raw_Add(k, pfLevel[k]);
    c = pfLevel[k];
  }
  if (psPointBin[iPoints - 1] + 1 != n)
  {
    if (iPoints + 1 > SEARCH_LINE_POINTS)
      return false;
    Raw_Add(std::min(k, n - 1), c);
  }
  // A line of fewer than two bins is no line.
  if (iPoints < 2 || psPointBin[iPoints - 1] == psPointBin[0])
    return false;
  usPoints = quint16(iPoints);
  return true;
}
