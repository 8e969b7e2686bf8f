#include "DensityXyDraw.h"

#include "ZynWaterFall.h"

bool CDensityXyDraw::FormatXTickLabel(qint32 v, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  bool bEnd = false;
  const int iStart = FrequencyTickStart(v, pAxis, pMap, bEnd);
  if (iStart <= 0)
    return iStart == 0;
  const qint32 iCentre = pAxis->iMax >> 1;
  const bool bNear = v == iCentre || v == iCentre - 1 || v == iCentre + 1;
  bool bInterpolated = false;
  qint64 f = FrequencyOfTick(v, pAxis->iMax, !pMap, bNear, llStartHz, llStopHz, bInterpolated);
  if (bInterpolated)
    f = RoundFrequencyLabel(f, 100000);
  m_clstrLabel = FormatFrequencyLabel(f).left(127);
  SetLabelStyle(*pAxis, bEnd || bNear);
  m_bDoubleBox = bInterpolated;
  return true;
}
