// Level-over-time view tests: live and stored level-over-time results with
// gaps, missing values and extension entries, and a probe that opens the
// view's internals and answers its requests for stored measurements from the
// result's own sample times. Needs a QApplication.
#pragma once

#include "QWidget/WidgetXy.h"
#include "SpectrumViewTestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <cfloat>
#include <memory>
#include <vector>

namespace XyTest
{
using SpectrumTest::JOB;
constexpr quint64 FREQ_FIRST = 390000000;
constexpr quint64 FREQ_LAST = 400000000;
const qint64 T_END = QDateTime(QDate(2026, 12, 14), QTime(14, 8, 31, 400), QTimeZone::utc()).toMSecsSinceEpoch();

inline std::unique_ptr<StructMeasResult> Result(bool bLive, bool bDbm, qint64 tFirst, qint64 tLast)
{
  auto p = std::make_unique<StructMeasResult>();
  p->lKind = MeasResult_RssiTime;
  p->stItem.MeasureTime = tLast;
  p->stItem.LocationNr = 1;
  p->stItem.AssignRecordNr = JOB;
  StructRssiTimeSeries &st = p->uPayload.stRssiTime;
  st.stHead.ullFreqFirst = FREQ_FIRST;
  st.stHead.ullFreqLast = FREQ_LAST;
  st.stHead.tFirst = tFirst;
  st.stHead.tLast = tLast;
  st.stHead.ucFlags = quint8((bLive ? 1 : 0) | (bDbm ? 2 : 0));
  for (int i = 0; i <= RSSI_TIME_ENTRIES; ++i)
    st.afMaximum[i] = st.afMean[i] = st.afMinimum[i] = st.afExtra[i] = MONITOR_LEVEL_MISSING;
  return p;
}

inline void SetEntry(StructMeasResult &stResult, int i, qint64 tTime, float fMax, float fAvg, float fMin, float fNoise)
{
  StructRssiTimeSeries &st = stResult.uPayload.stRssiTime;
  st.atTime[i] = tTime;
  st.afMaximum[i] = fMax;
  st.afMean[i] = fAvg;
  st.afMinimum[i] = fMin;
  st.afExtra[i] = fNoise;
  st.lEntries = qMax(st.lEntries, i + 1);
}

// The last 60 s, one measurement every 200 ms from 10 s into the window, a
// 6 s gap in the middle (over the 5 s limit of a job without interval) and a few missing levels (both markers).
inline std::unique_ptr<StructMeasResult> LiveResult(bool bDbm = true)
{
  auto p = Result(true, bDbm, T_END - 50000, T_END);
  int n = 0;
  for (qint64 t = T_END - 50000; t <= T_END; t += 200)
  {
    const qint64 x = t - (T_END - 60000);
    if (x > 30000 && x < 36000)
      continue;
    const float fWave = float((x / 200) % 20);
    SetEntry(*p, n, t, -70.0f + fWave / 2, -85.0f + fWave / 4, -100.0f + fWave / 4, -115.0f);
    ++n;
  }
  StructRssiTimeSeries &st = p->uPayload.stRssiTime;
  st.afMaximum[40] = FLT_MAX;
  st.afMean[41] = MONITOR_LEVEL_MISSING;
  return p;
}

// A stored hour of 1800 measurements (2 s apart) with a missing stretch of
// 300 entries and one extension entry after the last sample time.
inline std::unique_ptr<StructMeasResult> StoredResult(bool bDbm = true)
{
  const qint64 tFirst = T_END - 3600000;
  auto p = Result(false, bDbm, tFirst, T_END);
  const int iSamples = 1800;
  for (int i = 0; i < iSamples; ++i)
  {
    const bool bMissing = i >= 900 && i < 1200;
    const float fWave = float(i % 50);
    if (bMissing)
      SetEntry(*p, i, tFirst + 2000ll * i, MONITOR_LEVEL_MISSING, MONITOR_LEVEL_MISSING, MONITOR_LEVEL_MISSING,
               MONITOR_LEVEL_MISSING);
    else
      SetEntry(*p, i, tFirst + 2000ll * i, -65.0f - fWave / 5, -80.0f - fWave / 10, -95.0f - fWave / 10, -112.0f);
  }
  StructRssiTimeSeries &st = p->uPayload.stRssiTime;
  st.ucReserved = 1; // extension entries after the last sample time
  st.afMaximum[iSamples] = -60.0f;
  st.afMean[iSamples] = -78.0f;
  st.afMinimum[iSamples] = -94.0f;
  st.afExtra[iSamples] = -112.0f;
  return p;
}

struct StructStepCall
{
  qint64 tKey;
  qint64 llStep;
  quint8 ucDirection;
  quint8 ucMode;
};

class CXyProbe : public CWidgetXy
{
public:
  explicit CXyProbe(COndavisDoc *pDocument) : CWidgetXy(nullptr, Qt::WindowFlags(), pDocument) {}

  using CWidgetXy::bSelecting;
  using CWidgetXy::iAnchorTime;
  using CWidgetXy::iCursor;
  using CWidgetXy::iLevelMax;
  using CWidgetXy::iLevelMin;
  using CWidgetXy::pBars;
  using CWidgetXy::pclDraw;
  using CWidgetXy::pPoints;
  using CWidgetXy::pstLayout;
  using CWidgetXy::pstResult;
  using CWidgetXy::pstSettings;
  using CWidgetXy::Raw_Marker_Text;
  using CWidgetXy::Raw_Set_Marker;
  using CWidgetXy::ulColumns;
  using CWidgetXy::ulPoints;

  std::vector<StructStepCall> clCalls;

protected:
  // Answers from the shown result's sample times, as the document does from
  // its stored measurements.
  QString Raw_NextMeasurement(const StructSqlMeasureItemNoBlob &stKey, qint64 llStep, quint8 ucDirection, quint8 ucMode,
                              qint64 *ptTime) override
  {
    clCalls.push_back({stKey.MeasureTime, llStep, ucDirection, ucMode});
    const StructRssiTimeSeries &st = pstResult->uPayload.stRssiTime;
    qint64 tTarget = stKey.MeasureTime + llStep;
    if (llStep == 0)
      tTarget += ucDirection == 1 ? 1 : ucDirection == 0 ? -1 : 0;
    qint64 tFound = -1;
    for (int i = 0; i < st.lEntries; ++i)
    {
      const qint64 t = st.atTime[i];
      if ((ucDirection == 1 && t >= tTarget && (tFound < 0 || t < tFound)) ||
          (ucDirection == 0 && t <= tTarget && (tFound < 0 || t > tFound)) ||
          (ucDirection == 2 && (tFound < 0 || std::llabs(t - tTarget) < std::llabs(tFound - tTarget))))
        tFound = t;
    }
    if (tFound < 0)
      return QStringLiteral("No more measurements.");
    if (ptTime)
      *ptTime = tFound;
    return QString();
  }
};

// How many pixels of the image have exactly this colour.
inline int CountColour(const QImage &clImage, QRgb ulColour)
{
  int iCount = 0;
  for (int y = 0; y < clImage.height(); ++y)
  {
    const QRgb *pLine = reinterpret_cast<const QRgb *>(clImage.constScanLine(y));
    for (int x = 0; x < clImage.width(); ++x)
      if ((pLine[x] & 0xFFFFFF) == (ulColour & 0xFFFFFF))
        ++iCount;
  }
  return iCount;
}
} // namespace XyTest
