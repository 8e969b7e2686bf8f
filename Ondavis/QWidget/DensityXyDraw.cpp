/*
 * Labels the frequency ticks of the density plot by handing start, stop and tick position to the
 * spectrum painter's TickLabel, so both views name a tick by the same rule.
 */
#include "DensityXyDraw.h"

#include "CDrawSpectrumXy.h"
#include "ZynWaterFall.h"

bool CDensityXyDraw::FormatXTickLabel(qint32 v, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  bool bEnd = false;
  const int iStart = FrequencyTickStart(v, pAxis, pMap, bEnd);
  // Zero accepts the tick without setting a text here, a negative start rejects it.
  if (iStart <= 0)
    return iStart == 0;
  // The spectrum's rule: each label names its tick, one tick the centre.
  const CDrawSpectrumXy::StructTickLabel stTick = CDrawSpectrumXy::TickLabel(
      quint64(qMax<qint64>(0, llStartHz)), quint64(qMax<qint64>(0, llStopHz)), v, pAxis->iMin, pAxis->iMax,
      pMap && pMap->iStep > 0 ? pMap->iStep : 0, pMap == nullptr && v == pAxis->iMax);
  m_clstrLabel = FormatFrequencyLabel(qint64(stTick.ullFrequency)).left(127);
  SetLabelStyle(*pAxis, bEnd || stTick.bCentre);
  m_bDoubleBox = stTick.bRounded;
  return true;
}
