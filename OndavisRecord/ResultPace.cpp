#include "ResultPace.h"

#include <algorithm>
#include <cmath>

CResultPace::StructVerdict CResultPace::Feed(quint64 uiJobSeq, qint64 tStart, quint32 ulPlannedMs, quint32 ulMeasureMs)
{
  StructVerdict stVerdict;
  stVerdict.ulPeriodMs = ulPlannedMs ? ulPlannedMs : ulMeasureMs;
  const auto it = m_clLastStart.find(uiJobSeq);
  const bool bFirst = it == m_clLastStart.end();
  const qint64 tPrevious = bFirst ? 0 : it->second;
  m_clLastStart[uiJobSeq] = tStart;
  if (bFirst || stVerdict.ulPeriodMs == 0)
    return stVerdict;
  stVerdict.tGapMs = tStart - tPrevious;
  const double dPeriods = double(stVerdict.tGapMs) / double(stVerdict.ulPeriodMs);
  if (dPeriods > 1.5)
    stVerdict.ulMissed = quint32(std::min(std::llround(dPeriods) - 1, qint64(0xFFFFFFFF)));
  return stVerdict;
}

void CResultPace::Forget(quint64 uiJobSeq)
{
  m_clLastStart.erase(uiJobSeq);
}

void CResultPace::Clear()
{
  m_clLastStart.clear();
}
