#include "DensityXyDraw.h"

#include "ZynWaterFall.h"

bool CDensityXyDraw::FormatXTickLabel(qint32 v, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  ClearLabel();
  if (!pAxis)
    return false;
  if (pAxis->iMax == 0)
  {
    SetLabelStyle(*pAxis, false);
    return true;
  }
  if (pAxis->iType != 0)
    return false;
  bool bMajor = false;
  if (pMap && pMap->iStep > 0 && pMap->iMajor > 0)
  {
    bMajor = v == pAxis->iMin || v == pAxis->iMax;
    if (!bMajor && v % pMap->iStep != 0)
    {
      SetLabelStyle(*pAxis, false);
      return true;
    }
  }
  const qint32 iCentre = pAxis->iMax >> 1;
  const bool bNear = v == iCentre || v == iCentre - 1 || v == iCentre + 1;
  const qint64 llMid = llStartHz + (llStopHz - llStartHz) / 2;
  qint64 f = 0;
  bool bDouble = false;
  if (!pMap && v == pAxis->iMax)
    f = (llMid % 1000000) > (llStopHz % 1000000) ? llMid : llStopHz;
  else if (v == 0)
    f = llStartHz;
  else if (v == pAxis->iMax)
    f = llStopHz;
  else if (bNear)
    f = llMid;
  else
  {
    f = qint64(double(llStartHz) + double(v) * double(llStopHz - llStartHz) / double(pAxis->iMax));
    f = RoundFrequencyLabel(f, 100000);
    bDouble = true;
  }
  m_clstrLabel = FormatFrequencyLabel(f).left(127);
  SetLabelStyle(*pAxis, bMajor || bNear);
  m_bDoubleBox = bDouble;
  return true;
}
