// The level-over-time view's data side: construction, the result copy, the
// curves and the paint pass.
#include "WidgetXy.h"

#include "CColorScheme.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QSimpleToken.h"
#include "RecordTexts.h"
#include "ShownNumbers.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QStyleOption>
#include <QTimeZone>
#include <QTimer>
#include <climits>
#include <cmath>

namespace
{
// Trace tokens: mutex (bits 31-24), operation (23-16: 1 lock, 2 unlock), site.
constexpr quint32 TOKEN_DATA_LOCK = 0x07010101;
constexpr quint32 TOKEN_DATA_UNLOCK = 0x07020102;
constexpr quint32 TOKEN_PAINT_LOCK = 0x07010201;
constexpr quint32 TOKEN_PAINT_UNLOCK = 0x07020202;

// Both flags are bits of the payload head's ucFlags. The live bit switches the time axis and the
// way the curves are built; the dBm bit changes only the unit shown, not the level values.
constexpr quint8 RESULT_FLAG_LIVE = 0x01;
constexpr quint8 RESULT_FLAG_DBM = 0x02;

// One entry fewer than there are view colours, so slot 11 stays an invalid QColor, which paintGL
// tests for. QColor ignores the missing alpha and makes these opaque.
const QRgb COLOUR_DEFAULTS[XY_VIEW_COLOURS - 1] = {0x000000, 0x000000, 0x000000, 0xA0A0A0, 0x000000, 0xFFFFFF,
                                                   0xA71313, 0xD1F3A1, 0xC98E39, 0x0000C9, 0x202020};

// Halves round away from zero: a 3 pixel tick at scale 1.5 is 4.5 and becomes 5.
int Nearest(double dValue)
{
  return int(std::lround(dValue));
}

// Only marked for translation here; tr() is applied at each use. The order is that of the level
// arrays, reduce modes, line colours and pen widths, so all of them must change together.
const char *const CURVE_NAMES[XY_VIEW_CURVES] = {
    QT_TRANSLATE_NOOP("CWidgetXy", "Max"), QT_TRANSLATE_NOOP("CWidgetXy", "Avg"), QT_TRANSLATE_NOOP("CWidgetXy", "Min"),
    QT_TRANSLATE_NOOP("CWidgetXy", "Noise")};
} // namespace

CWidgetXy::CWidgetXy(QWidget *pParent, Qt::WindowFlags flags, COndavisDoc *pDoc)
    : QOpenGLWidget(nullptr, flags), pclDoc(pDoc)
{
  Q_UNUSED(pParent); // the caller places the view into its layout
  pclDraw = new CDrawXy;
  pstLayout = new StructDrawXyLayout;
  pstSettings = new StructDrawXySettings;
  pstSettings->Reset();
  pBars = new StructDrawXyBar[ulBarsMax];
  pstResult = new StructMeasResult;
  // Has no parent, so the destructor has to delete it.
  pclTimerSelect = new QTimer;
  for (int i = 0; i < XY_VIEW_COLOURS - 1; ++i)
    clColor[i] = clColorDefault[i] = QColor(COLOUR_DEFAULTS[i]);
  const float fSize = pclDoc ? pclDoc->Settings().fFontSize : 9.0f;
  fNormal.setPointSizeF(fSize > 0.0f ? fSize : 9.0);
  fBold = fNormal;
  fBold.setBold(true);
  // Has to follow the allocations, as it writes the marker fields of pclDraw.
  Raw_Reset();
  setUpdatesEnabled(true);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  connect(pclTimerSelect, &QTimer::timeout, this, &CWidgetXy::Timer_Select);
  // Starting a running QTimer restarts its interval, so a burst of starts ends in a single timeout
  // after the last one.
  pclTimerSelect->setSingleShot(true);
  pclTimerSelect->setTimerType(Qt::PreciseTimer);
  pclTimerSelect->setInterval(XY_SELECT_DELAY_MS);
}

CWidgetXy::~CWidgetXy()
{
  delete pclTimerSelect;
  // Slots that never got a buffer are still null, and deleting null does nothing.
  for (StructDrawXyPoint *p : pPoints)
    delete[] p;
  delete pclDraw;
  delete pstLayout;
  delete pstSettings;
  delete[] pBars;
  delete pstResult;
}

// Swaps the result under the mutex that Raw_Paint also holds, so a paint sees either the old
// result or the new one. The curves are not built here, only emptied; the next paint fills them.
void CWidgetXy::Raw_Set_Data(const StructMeasResult *pstSource)
{
  QSimpleToken::Global().Add(TOKEN_DATA_LOCK);
  mutex.lock();
  if (pstSource == nullptr)
  {
    // Cleared for good: the next paint must not rebuild the old curves.
    pstResult->Clear();
    // Runs with the mutex held. QMutex is not recursive, so neither this nor anything it calls may
    // lock it again.
    Raw_Reset();
  }
  else
  {
    *pstResult = *pstSource;
    // Set after the assignment, which would otherwise overwrite it.
    pstResult->tCursor = pstSource->stItem.MeasureTime;
    // The buffers are allocated with the first result and then reused, so later results and paints
    // only rewrite their points.
    for (int i = 0; i < XY_VIEW_CURVES; ++i)
      if (pPoints[i] == nullptr || ulPointsMax[i] < XY_CURVE_CAPACITY)
      {
        delete[] pPoints[i];
        pPoints[i] = new StructDrawXyPoint[XY_CURVE_CAPACITY];
        ulPointsMax[i] = XY_CURVE_CAPACITY;
      }
    for (quint32 &ul : ulPoints)
      ul = 0;
    // Forces a rebuild of stored curves. With the old count kept, a new result that needs the same
    // number of columns would stay without curves.
    ulColumns = 0;
  }
  QSimpleToken::Global().Add(TOKEN_DATA_UNLOCK);
  mutex.unlock();
  update();
}

// Job levels are multiplied by 100, as levels are held in hundredths here: -130 becomes -13000.
// Without a document or job the previous range stays.
void CWidgetXy::Raw_Reset()
{
  if (pclDoc)
    if (const StructPowerJobCfg *pst = pclDoc->Raw_Get_PowerJobCfg(0))
    {
      iLevelMin = pst->lLevelMin * 100;
      iLevelMax = pst->lLevelMax * 100;
    }
  ulColumns = 0;
  for (quint32 &ul : ulPoints)
    ul = 0;
  Raw_Clear_Selections();
  iCursor = DRAWXY_NONE;
  pclDraw->iMarker = DRAWXY_NONE;
  pclDraw->clstrMarker.clear();
}

void CWidgetXy::ReDraw()
{
  update();
}

bool CWidgetXy::Raw_IsLive() const
{
  return pstResult->uPayload.stRssiTime.stHead.ucFlags & RESULT_FLAG_LIVE;
}

bool CWidgetXy::Raw_IsDbm() const
{
  return pstResult->uPayload.stRssiTime.stHead.ucFlags & RESULT_FLAG_DBM;
}

qint64 CWidgetXy::Raw_TimeStart() const
{
  return pstResult->uPayload.stRssiTime.stHead.tFirst;
}

qint64 CWidgetXy::Raw_TimeEnd() const
{
  return pstResult->uPayload.stRssiTime.stHead.tLast;
}

// The time at x = 0. Live data hangs on its newest sample, so the origin moves with each new
// result; a stored result starts at its first sample.
qint64 CWidgetXy::Raw_Origin() const
{
  return Raw_IsLive() ? Raw_TimeEnd() - XY_LIVE_WINDOW : Raw_TimeStart();
}

qint32 CWidgetXy::Raw_XMax() const
{
  return Raw_IsLive() ? XY_LIVE_WINDOW : XyCurves_StoredExtent(Raw_TimeStart(), Raw_TimeEnd());
}

bool CWidgetXy::Raw_AnyCurve() const
{
  for (int i = 0; i < XY_VIEW_CURVES; ++i)
    if (ulPoints[i] > 0)
      return true;
  return false;
}

// Expects the mutex held and the settings already reset. The x range is written before any early
// return, because Raw_Paint derives its tick steps from it even when there are no curves.
void CWidgetXy::Raw_Build_Curves(const QRect &rect)
{
  StructDrawXyAxis &stAxisX = pstSettings->stAxisX;
  stAxisX.iMin = 0;
  stAxisX.iMax = Raw_XMax();
  if (pPoints[0] == nullptr)
    return;
  const StructRssiTimeSeries &stSeries = pstResult->uPayload.stRssiTime;
  const float *apfLevels[XY_VIEW_CURVES] = {stSeries.afMaximum, stSeries.afMean, stSeries.afMinimum, stSeries.afExtra};
  // Entries held; the arrays have one spare slot beyond the timed ones.
  const quint32 ulSamples = quint32(qBound(0, stSeries.lEntries, RSSI_TIME_ENTRIES));
  // Live curves are rebuilt on every paint and take no part in the ulColumns check below.
  if (Raw_IsLive())
  {
    // One gap rule, live as stored: a pause in the measurements stays a gap.
    const qint64 iGap = XyCurves_GapLimit(stSeries.atTime, ulSamples);
    for (int i = 0; i < XY_VIEW_CURVES; ++i)
      ulPoints[i] = XyCurves_BuildLive(stSeries.atTime, apfLevels[i], ulSamples, Raw_TimeEnd(), iGap, iLevelMin,
                                       pPoints[i], ulPointsMax[i]);
    return;
  }

  // Stored: one point per pixel column, redone only for a new width or new data.
  const int iWidth = rect.width() - 3 * QFontMetrics(fBold).horizontalAdvance(QStringLiteral("-120"));
  // Samples and extension together may not exceed the array: with every timed entry in use, at
  // most one extra value is left.
  const quint32 ulExtension = qMin<quint32>(stSeries.ucReserved, RSSI_TIME_ENTRIES + 1 - ulSamples);
  // The smallest of values, buffer size and plot width wins. With 1000 values, a 900 pixel rect
  // and a 30 pixel label, 900 - 90 gives 810 columns.
  quint32 ulAvailable = qMin(ulSamples + ulExtension, ulPointsMax[0]);
  if (iWidth >= 0)
    ulAvailable = qMin(ulAvailable, quint32(iWidth));
  if (ulAvailable == ulColumns)
    return;
  // A result of another kind has no level series to draw.
  if (!Raw_HasResult())
  {
    for (quint32 &ul : ulPoints)
      ul = 0;
    return;
  }
  const EnumXyReduce aeReduce[XY_VIEW_CURVES] = {XyReduce_Maximum, XyReduce_Mean, XyReduce_Minimum, XyReduce_Mean};
  // Each entry at its own time: a pause in the measurements stays a gap.
  const qint64 llGap = XyCurves_GapLimit(stSeries.atTime, ulSamples);
  for (int i = 0; i < XY_VIEW_CURVES; ++i)
    ulPoints[i] =
        XyCurves_BuildStored(apfLevels[i], ulSamples, ulExtension, Raw_TimeStart(), Raw_TimeEnd(), ulAvailable,
                             aeReduce[i], iLevelMin, pPoints[i], ulPointsMax[i], stSeries.atTime, llGap);
  // Stored only after the build, so the next paint with the same count returns early.
  ulColumns = ulAvailable;
}

// Gives the UTC time, then one line for each curve that has a level at iX. Unit and curve count
// come from pstSettings as the last paint filled them, which is why Raw_Paint calls this again
// after refilling them.
QString CWidgetXy::Raw_Marker_Text(qint32 iX) const
{
  QString clstrText = Shown_Time(QDateTime::fromMSecsSinceEpoch(Raw_Origin() + iX, QTimeZone::utc()),
                                        QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
  const QString clstrUnit = DrawXy_Text(pstSettings->stAxisY.wszTitle);
  const int iAreas = qMin<int>(pstSettings->ucAreaCount, XY_VIEW_CURVES);
  for (int i = 0; i < iAreas; ++i)
  {
    const StructDrawXyPoint *pCurve = pPoints[i];
    const quint32 ulCount = ulPoints[i];
    if (pCurve == nullptr || ulCount == 0)
      continue;
    quint32 k = 0;
    // Stops at the first point at or right of iX; this relies on points sorted by x. With points
    // at 0, 100 and 200, an iX of 120 reads the level at 200.
    while (k < ulCount && pCurve[k].iX < iX)
      ++k;
    // The marker lies right of the curve's last point.
    if (k == ulCount)
      continue;
    // Between a break and the next sample lies a gap: no level there.
    if (k > 0 && pCurve[k - 1].iY == DRAWXY_NONE && pCurve[k].iX != iX)
      continue;
    const qint32 iY = pCurve[k].iY;
    // A break or floor point can share its x with a real level right after it. For (500, none)
    // followed by (500, -9000), a marker at 500 steps on and reports -90; without such a partner
    // the curve is left out.
    if (iY == DRAWXY_NONE || iY == INT_MAX || iY == iLevelMin)
    {
      if (k + 1 >= ulCount || pCurve[k + 1].iX != iX)
        continue;
      ++k;
    }
    // The arg overload with several strings replaces all places in one pass, so a percent sign
    // inside a value is not taken for a place marker. A level of -8750 reads -87.5.
    clstrText += tr("\n%1: %2 %3")
                     .arg(tr(CURVE_NAMES[i]), Shown_Number(pCurve[k].iY / 100.0, 'g', QLocale::FloatingPointShortest),
                          clstrUnit);
  }
  return clstrText;
}

// Hiding the marker leaves iCursor at its last position. A repaint is requested only when the
// position changes.
void CWidgetXy::Raw_Set_Marker(qint32 iX)
{
  const qint32 iBefore = pclDraw->iMarker;
  if (iX != DRAWXY_NONE)
  {
    iCursor = iX;
    pclDraw->iMarker = iX;
    pclDraw->clstrMarker = Raw_Marker_Text(iX);
    pclDraw->clLabelBack = QColor(0xBBDDFF);
  }
  else if (pclDraw->iMarker != DRAWXY_NONE)
  {
    pclDraw->iMarker = DRAWXY_NONE;
    pclDraw->clstrMarker.clear();
  }
  if (pclDraw->iMarker != iBefore)
    update();
}

void CWidgetXy::ShowMarker(uint ulAssignRecordNr, qlonglong tMarkerTime)
{
  // While bSelecting is set, the marker stays as it is.
  if (bSelecting)
    return;
  const qint64 tOrigin = Raw_Origin();
  // The range is half open: with origin 1000 and extent 500, times 1000 to 1499 show the marker
  // and 1500 hides it. It also keeps the offset within qint32.
  if (Raw_HasResult() && ulAssignRecordNr == pstResult->stItem.AssignRecordNr && tMarkerTime >= tOrigin &&
      tMarkerTime < tOrigin + Raw_XMax())
    Raw_Set_Marker(qint32(tMarkerTime - tOrigin));
  else
    Raw_Set_Marker(DRAWXY_NONE);
}

void CWidgetXy::paintGL()
{
  if (pclDoc == nullptr)
    return;
  // Only the marker line colour is copied to the painter. The axis and curve colours are passed as
  // pointers on each paint and need no step here.
  if (bColorsChanged)
  {
    // col_MarkerLine has no default: until it is set the painter keeps its own.
    if (clColor[11].isValid())
      pclDraw->clMarkerLine = clColor[11];
    bColorsChanged = false;
  }
  {
    QPainter clPainter(this);
    clPainter.setRenderHint(QPainter::Antialiasing, true);
    // Clears the whole widget first, as Raw_Paint draws nothing for an empty result.
    clPainter.fillRect(rect(), palette().color(backgroundRole()));
    Raw_Paint(&clPainter, QRect(QPoint(0, 0), size()));
  }
  // A paint device takes one active painter at a time, so the block above must have ended the
  // first.
  QPainter clStyle(this);
  QStyleOption clOption;
  clOption.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &clOption, &clStyle, this);
}

void CWidgetXy::Raw_Paint(QPainter *pPainter, const QRect &rect)
{
  if (pclDoc == nullptr || pPainter == nullptr || pstResult->IsEmpty())
    return;
  // The range is read anew on each paint, so a changed job setting shows at the next one. If the
  // job is not found, the last range stays.
  if (const StructPowerJobCfg *pst = pclDoc->Raw_Get_PowerJobCfg(pstResult->stItem.AssignRecordNr))
  {
    iLevelMin = pst->lLevelMin * 100;
    iLevelMax = pst->lLevelMax * 100;
  }
  QSimpleToken::Global().Add(TOKEN_PAINT_LOCK);
  // Held until the function returns, since the settings, curves and bars filled below are shared
  // members.
  QMutexLocker clLock(&mutex);
  QPaintDevice *pDevice = pPainter->device();
  // Scale against 96 dpi, never below 1: 144 dpi gives 1.5, 72 dpi gives 1.
  const double dSy = qMax(1.0, (pDevice ? pDevice->logicalDpiY() : 96) / 96.0);
  const double dSx = qMax(1.0, (pDevice ? pDevice->logicalDpiX() : 96) / 96.0);
  const double dS = qMax(dSx, dSy);
  const float fSize = pclDoc->Settings().fFontSize > 0.0f ? pclDoc->Settings().fFontSize : 9.0f;
  fNormal.setPointSizeF(fSize);
  fBold.setPointSizeF(fSize);
  pclDraw->fLabel.setPointSizeF(fSize + 2.0);

  StructDrawXySettings &st = *pstSettings;
  st.Reset();
  st.rectOuter = rect;
  // Must come after Reset, which would wipe the x range, and before the tick steps, which divide
  // it.
  Raw_Build_Curves(rect);
  // Only a widget gets the plot background and frame; a printer or an image does not.
  if (pDevice && pDevice->devType() == QInternal::Widget)
  {
    st.iPlotBackground = 1;
    st.pclPlotBackground = &clColorDefault[10];
    st.ulFlags |= DRAWXY_FLAG_FRAMED;
  }

  // Stores pointers to fonts and colours, so these must be members that outlive the Draw call. The
  // x axis is scaled by the vertical dpi and the y axis by the horizontal one, the directions in
  // which their ticks extend.
  const auto FillAxis = [&](StructDrawXyAxis &stAxis, double dScale)
  {
    stAxis.iType = 0;
    stAxis.pfTitle = &fNormal;
    stAxis.pclTitle = &clColor[1];
    stAxis.pfLabel = &fNormal;
    stAxis.pclLabel = &clColor[1];
    stAxis.pfMajorLabel = &fBold;
    stAxis.pclMajorLabel = &clColor[2];
    stAxis.iLabelGap = Nearest(dScale);
    stAxis.pclStrip = &clColor[0];
    stAxis.iStripWidth = Nearest(2 * dScale);
    stAxis.iTickLength = Nearest(3 * dScale);
    stAxis.iTickWidth = Nearest(dScale);
    stAxis.pclTick = &clColor[3];
    stAxis.iEndClearance = 0;
    stAxis.iMajorTickLength = Nearest(3 * dScale);
    stAxis.iMajorTickWidth = Nearest(dScale);
    stAxis.pclMajorTick = &clColor[4];
    stAxis.ulPlacement = DRAWXY_PLACE_GRID;
  };
  StructDrawXyAxis &stX = st.stAxisX;
  FillAxis(stX, dSy);
  // Ten divisions with a label on every other tick while they fit; a narrower
  // plot takes fewer, each labelled, before it falls back to its two ends.
  const qint32 aiDivisions[] = {6, 4, 2};
  int iSteps = 0;
  // Zero steps are skipped because a zero ends the list. A span of 60000 gives 6000, 10000, 15000
  // and 30000; a span of 5 gives only 1 and 2.
  if (stX.iMax / 10 > 0)
  {
    // Twice the step, not a fifth of the span: that lands between ticks
    // whenever the span's tenth part rounds down.
    stX.aiStep[iSteps] = stX.iMax / 10;
    // For a span of 119 the step is 11 and the label step 22; a fifth would be 23 and miss the
    // ticks.
    stX.aiMajor[iSteps++] = 2 * (stX.iMax / 10);
  }
  for (qint32 iDivisions : aiDivisions)
    if (stX.iMax / iDivisions > 0)
    {
      stX.aiStep[iSteps] = stX.iMax / iDivisions;
      stX.aiMajor[iSteps++] = stX.iMax / iDivisions;
    }
  stX.aiStep[iSteps] = 0;
  stX.iMinExtent = 0;
  StructDrawXyAxis &stY = st.stAxisY;
  FillAxis(stY, dSx);
  const bool bDbm = Raw_IsDbm();
  DrawXy_SetText(stY.wszTitle, bDbm ? QStringLiteral("[dBm]") : QStringLiteral("[dB]"));
  stY.iMin = iLevelMin;
  stY.iMax = iLevelMax;
  // In hundredths: 1, 5, 10, 20, 30, 40 and 50 dB.
  const qint32 aiSteps[] = {100, 500, 1000, 2000, 3000, 4000, 5000};
  for (size_t i = 0; i < std::size(aiSteps); ++i)
    stY.aiStep[i] = aiSteps[i];
  stY.iMinExtent = Nearest(30 * dSx);

  const int aiLine[XY_VIEW_CURVES] = {6, 7, 8, 9};
  const double adPen[XY_VIEW_CURVES] = {2 * dS, 2 * dS, 2 * dS, dS};
  st.ucAreaCount = 0;
  for (int i = 0; i < XY_VIEW_CURVES; ++i)
  {
    StructDrawXyArea &stArea = st.stArea[i];
    DrawXy_SetText(stArea.wszName, tr(CURVE_NAMES[i]).left(63));
    stArea.pfName = &fNormal;
    // The legend writes each name on a box of its curve's colour.
    aclLegendName[i] = CColorScheme::ReadableOn(clColor[aiLine[i]], clColor[1]);
    // Draw reads the colour later through this pointer, so it lives in a member array, not in a
    // local.
    stArea.pclName = &aclLegendName[i];
    stArea.iAxisType = 0;
    stArea.pPoints = pPoints[i];
    stArea.ulCount = pPoints[i] ? ulPoints[i] : 0;
    // A missing level (a paused job, an open editor) breaks the line.
    stArea.ulFlags = DRAWXY_AREA_POLYLINE | DRAWXY_AREA_LEGEND | DRAWXY_AREA_BREAK_BELOW;
    stArea.pclLine = &clColor[aiLine[i]];
    stArea.iPenWidth = Nearest(adPen[i]);
    // The index of the last curve with points, plus one, so empty curves in between keep their
    // place: Max and Min without Avg give 3. Raw_Marker_Text relies on area and curve indexes
    // being equal.
    if (stArea.ulCount > 0)
      st.ucAreaCount = quint8(i + 1);
  }
  st.ulFlags |= DRAWXY_LEGEND_BOTTOM_RIGHT;

  // One band at most: a time selection wins over a level selection.
  const bool bTime = pclDraw->iSelTimeStart != DRAWXY_NONE && pclDraw->iSelTimeEnd != DRAWXY_NONE;
  const bool bLevel = pclDraw->iSelLevelLow != DRAWXY_NONE && pclDraw->iSelLevelHigh != DRAWXY_NONE;
  if ((bTime || bLevel) && st.ulBarCount < ulBarsMax && st.ucTraceCount < DRAWXY_TRACE_CAPACITY)
  {
    StructDrawXyTrace &stTrace = st.stTrace[st.ucTraceCount];
    stTrace = StructDrawXyTrace();
    stTrace.pfName = &fNormal;
    stTrace.pclName = &pclDraw->clBandText;
    stTrace.iMinBarWidth = Nearest(dS);
    stTrace.ucAlpha = 40;
    stTrace.pclBar = &pclDraw->clBand;
    stTrace.pclBar2 = &pclDraw->clBand2;
    StructDrawXyBar &stBar = pBars[st.ulBarCount];
    stBar = StructDrawXyBar();
    if (bTime)
    {
      // The ends may come in either order, so they are sorted: 900 and 400 become a bar from 400
      // to 900.
      stBar.iX0 = qMin(pclDraw->iSelTimeStart, pclDraw->iSelTimeEnd);
      stBar.iX1 = qMax(pclDraw->iSelTimeStart, pclDraw->iSelTimeEnd);
    }
    else
    {
      stBar.iY0 = qMin(pclDraw->iSelLevelLow, pclDraw->iSelLevelHigh);
      stBar.iY1 = qMax(pclDraw->iSelLevelLow, pclDraw->iSelLevelHigh);
    }
    // The bar names its trace by index, so this must precede the increment.
    stBar.ucTrace = st.ucTraceCount;
    ++st.ucTraceCount;
    ++st.ulBarCount;
    st.iBarKind = 0;
    st.pBars = pBars;
    st.ulFlags |= DRAWXY_FLAG_BARS;
  }

  pclDraw->bUtc = true;
  pclDraw->bUnitDbm = bDbm;
  const StructMeasPayloadHead &stHead = pstResult->uPayload.stRssiTime.stHead;
  // The test keeps the unsigned difference from wrapping; reversed or equal limits give width 0.
  // For 433 to 434 MHz the title shows 433.5 MHz and a bandwidth of 1 MHz.
  const quint64 ullWidth = stHead.ullFreqLast > stHead.ullFreqFirst ? stHead.ullFreqLast - stHead.ullFreqFirst : 0;
  const QString clstrTitle =
      tr("%1: %2, Bandwidth: %3")
          .arg(QDateTime::fromMSecsSinceEpoch(Raw_TimeEnd(), QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd t")),
               Record_Text_Frequency(stHead.ullFreqFirst + ullWidth / 2, true, true),
               Record_Text_Frequency(ullWidth, true, true));
  DrawXy_SetText(st.wszLegendTitle, clstrTitle.left(79));
  st.ulFlags |= DRAWXY_FLAG_LEGEND_TITLE;

  // The same x stands for a later time once live data has moved the origin, and the levels under
  // it may have changed, so the text is made anew.
  if (pclDraw->iMarker != DRAWXY_NONE)
    pclDraw->clstrMarker = Raw_Marker_Text(pclDraw->iMarker);
  pclDraw->tOrigin = Raw_Origin();
  // Selections are kept as offsets on the axis; the absolute times follow the current origin.
  if (bTime)
  {
    pclDraw->tSelStart = pclDraw->tOrigin + pclDraw->iSelTimeStart;
    pclDraw->tSelEnd = pclDraw->tOrigin + pclDraw->iSelTimeEnd;
  }
  // Still under the mutex, as Draw reaches the points and bars through pointers in the settings.
  pclDraw->Draw(pPainter, pstSettings, pstLayout);
  QSimpleToken::Global().Add(TOKEN_PAINT_UNLOCK);
}
