#include "SearchSettings.h"

#include <cstring>

StructSearchSettingsData::StructSearchSettingsData()
{
  std::memset(static_cast<void *>(this), 0, sizeof(*this));
  UpperLine_Active = 1;
  UpperLine_ToleranceY = 3.0f;
  UpperLine_ToleranceX = 5000.0f;
  UpperLine_Misalign = 2500.0f;
  LowerLine_Active = 0;
  LowerLine_ToleranceY = 0.0f;
  LowerLine_ToleranceX = 2500.0f;
  LowerLine_Misalign = 0.0f;
  FftResolution = 500.0f;
  for (int i = 0; i < SEARCH_LINE_POINTS; ++i)
  {
    afUpperLevel[i] = FLT_MAX;
    afLowerLevel[i] = FLT_MAX;
  }
}

namespace
{
void Raw_Clear_Line(StructSearchLimitLine &stLine)
{
  stLine.ucActive = 0;
  stLine.ulAssignRecordNr = 0;
  stLine.ulBinCount = 0;
  for (float &fValue : stLine.afValues)
    fValue = FLT_MAX;
  std::memset(stLine.aucViolation, 0, sizeof(stLine.aucViolation));
  stLine.tTime = 0;
  stLine.ulViolations = 0;
}
} // namespace

quint8 Raw_Build_ToleranceLine(StructSearchLimitLine *pstLine, const StructSearchSettingsData *pstSettings, bool bUpper)
{
  StructSearchLimitLine &stLine = *pstLine;
  Raw_Clear_Line(stLine);
  const int iCount = qMin(int(bUpper ? pstSettings->usUpperCount : pstSettings->usLowerCount), SEARCH_LINE_POINTS);
  const float *pfLevel = bUpper ? pstSettings->afUpperLevel : pstSettings->afLowerLevel;
  const qint16 *psBin = bUpper ? pstSettings->asUpperBin : pstSettings->asLowerBin;
  if (iCount < 2)
    return 0;
  for (int i = 0; i + 1 < iCount; ++i)
  {
    const int p = psBin[i];
    const int q = psBin[i + 1];
    if (p < 0 || q < 0 || p >= SEARCH_LINE_BINS || q >= SEARCH_LINE_BINS)
    {
      Raw_Clear_Line(stLine);
      return 0;
    }
    const float a = pfLevel[i];
    const float b = pfLevel[i + 1];
    if (a == b)
    {
      for (int j = p; j <= q; ++j)
        stLine.afValues[j] = b;
    }
    else
    {
      if (p + 1 < q)
      {
        const float s = (b - a) / float(q - p);
        float fValue = a;
        for (int j = p; j < q; ++j)
        {
          stLine.afValues[j] = fValue;
          fValue += s;
        }
      }
      stLine.afValues[q] = b;
    }
    stLine.ulBinCount = quint32(q) + 1;
  }
  stLine.ulAssignRecordNr = pstSettings->ulLineJobNr;
  stLine.ucActive = 1;
  return 1;
}
