// The spectrum view's paint pass: fills the reused settings record and the
// painter's overlay members from the view's copies and the document, then
// lets the painter draw.
#include "CColorScheme.h"
#include "OndavisDocData.h"
#include "ShownNumbers.h"
#include "SpectrumJobCfg.h"
#include "WidgetSpectrum.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>
#include <cfloat>
#include <cmath>

namespace
{
// lroundf rounds halves away from zero, so a scaled width of 2.5 becomes 3.
qint32 Raw_Round(float fValue)
{
  return qint32(lroundf(fValue));
}

// The axis keeps pointers into the font and colour arrays, not copies, so both arrays must outlive
// the draw; Raw_Paint passes the view's own members. Sizes grow with the scale and are rounded one
// by one: a scale of 1.5 gives a label gap of 2, a strip of 3 and ticks 5 long and 2 wide.
void Raw_Fill_Axis(StructDrawXyAxis &stAxis, const QFont *afFont, const QColor *aclColour, float fScale)
{
  stAxis.iType = 0;
  stAxis.pfTitle = &afFont[0];
  stAxis.pfLabel = &afFont[0];
  stAxis.pclLabel = &aclColour[1];
  stAxis.pfMajorLabel = &afFont[1];
  stAxis.pclMajorLabel = &aclColour[2];
  stAxis.iLabelGap = Raw_Round(fScale);
  stAxis.pclStrip = &aclColour[0];
  stAxis.iStripWidth = Raw_Round(2 * fScale);
  stAxis.iTickLength = Raw_Round(3 * fScale);
  stAxis.iTickWidth = Raw_Round(fScale);
  stAxis.iEndClearance = 0;
  stAxis.pclTick = &aclColour[5];
  stAxis.iMajorTickLength = Raw_Round(3 * fScale);
  stAxis.iMajorTickWidth = Raw_Round(fScale);
  stAxis.pclMajorTick = &aclColour[6];
  stAxis.ulPlacement = DRAWXY_PLACE_GRID;
}
} // namespace

// A record below version 2, or one of a sub kind outside the spectrum range, counts as dB whatever
// its flag bit says. The axis title, the reliability bands and the peak labels all follow this one
// answer.
bool CWidgetSpectrum::Raw_UnitDbm() const
{
  const quint8 ucSubKind = stMeasurement.ucSubKind;
  return stMeasurement.ulVersion >= 2 && ucSubKind >= MeasurementSubKind_SpectrumAvg &&
         ucSubKind <= MeasurementSubKind_SpectrumFind && (stMeasurement.stSpectrum.ulFlags & MEASUREMENT_FLAG_DBM);
}

// Takes the slot at ucTraceCount without a capacity check, so the caller must have made sure there
// is room. Bars name their trace by index, which is why callers read ucTraceCount before this call
// raises it. The slot is reset first, so nothing of its former user stays.
StructDrawXyTrace &CWidgetSpectrum::Raw_Next_Trace(const QString &clstrName, const QColor *pclName, qint32 iMinWidth,
                                                   quint8 ucAlpha, const QColor *pclBar, const QColor *pclBar2)
{
  StructDrawXyTrace &stTrace = pSettings->stTrace[pSettings->ucTraceCount++];
  stTrace = StructDrawXyTrace();
  DrawXy_SetText(stTrace.wszName, clstrName);
  stTrace.pfName = &afFont[0];
  stTrace.pclName = pclName;
  stTrace.iMinBarWidth = iMinWidth;
  stTrace.ucAlpha = ucAlpha;
  stTrace.pclBar = pclBar;
  stTrace.pclBar2 = pclBar2;
  return stTrace;
}

// Builds the whole picture anew on each call: settings and axes first, then curves, bars and
// lines, and the draw last, as it reads what the others filled. Without a painter or a device it
// returns false and changes nothing.
bool CWidgetSpectrum::Raw_Paint(QPainter *pPainter, QRect rect, bool bFilled)
{
  if (!pPainter || !pPainter->device())
    return false;
  QPaintDevice *pDevice = pPainter->device();
  // The scale never falls below 1: 144 dpi gives 1.5, while 72 dpi gives 1 and not 0.75, so thin
  // lines don't round down to nothing.
  const float fScaleY = qMax(1.0f, float(pDevice->logicalDpiY()) / 96.0f);
  const float fScaleX = qMax(1.0f, float(pDevice->logicalDpiX()) / 96.0f);
  const float fScale = qMax(fScaleX, fScaleY);
  const bool bWidget = bPaintOnScreen || pDevice->devType() == QInternal::Widget;

  // The lower limit of 1 matters because a QFont takes only point sizes above zero.
  const float fFontSize = pDoc ? qMax(1.0f, pDoc->Settings().fFontSize) : 9.0f;
  afFont[0].setPointSizeF(fFontSize);
  afFont[1].setPointSizeF(fFontSize);
  pDraw->fLabel = afFont[0];
  pDraw->fLabel.setPointSizeF(fFontSize + 2);

  // The first curve's point count decides whether there is data at all; its loaded count then
  // gives the length of the axis.
  qint32 lBins = qint32(aulCount[0] > 0 ? aulLoaded[0] : 0);
  if (lBins == 0)
  {
    // An empty diagram still shows a frequency axis.
    lBins = 128;
    // The placeholder range of 500 kHz goes into the members, not into locals, because
    // Raw_Paint_Lines tests its frequencies against them and the painter gets them below.
    ullStartFrequency = 389500000;
    ullStopFrequency = 390000000;
  }
  const bool bDbm = Raw_UnitDbm();

  StructDrawXySettings &st = *pSettings;
  // The reset has to come before everything else, since the later steps add to the record: traces
  // are appended at ucTraceCount and flags are or-ed in.
  st.Reset();
  st.rectOuter = rect;
  if (bWidget)
  {
    st.iPlotBackground = 1;
    st.pclPlotBackground = &aclColour[47];
    st.ulFlags |= DRAWXY_FLAG_FRAMED;
  }

  StructDrawXyAxis &stX = st.stAxisX;
  // The X axis takes the vertical scale, as its ticks and label gap extend vertically; the Y axis
  // takes the horizontal one for the same reason.
  Raw_Fill_Axis(stX, afFont, aclColour, fScaleY);
  stX.iMin = 0;
  stX.iMax = lBins - 1;
  // Short axes get a mark at each bin. Longer ones use integer division: 128 bins give a step of
  // 12 and a major step of 25, 11 bins give 1 and 2. A single bin sets no step, as the axis then
  // has no length.
  if (lBins > 1 && lBins <= 10)
  {
    stX.aiStep[0] = 1;
    stX.aiMajor[0] = lBins;
  }
  else if (lBins > 10)
  {
    stX.aiStep[0] = lBins / 10;
    stX.aiMajor[0] = lBins / 5;
  }
  stX.pclTitle = &aclColour[1];
  stX.iMinExtent = 0;

  StructDrawXyAxis &stY = st.stAxisY;
  Raw_Fill_Axis(stY, afFont, aclColour, fScaleX);
  DrawXy_SetText(stY.wszTitle, bDbm ? QStringLiteral("[dBm]") : QStringLiteral("[dB]"));
  stY.iMin = lLevelBottom;
  stY.iMax = lLevelTop;
  // Levels are in hundredths of a dB here, so these candidate steps run from 1 dB to 50 dB.
  const qint32 alStep[] = {100, 200, 500, 1000, 2000, 3000, 4000, 5000};
  for (int i = 0; i < 8; ++i)
    stY.aiStep[i] = alStep[i];
  stY.pclTitle = stAux.lMode == 2 && (stAux.ucOptions & 0x02) ? &aclColour[27] : &aclColour[1];
  stY.iMinExtent = Raw_Round(30 * fScaleX);

  Raw_Paint_Curves(bFilled, fScale);
  Raw_Paint_Bars(fScale);

  // Level bands and noise line options.
  if (pDoc)
  {
    pDraw->ucLevelBands = pDoc->Settings().ucShowSdrArea;
    pDraw->ucLevelLineMode = pDoc->Settings().ucShowNoiseLevel;
  }

  // Reliability bands.
  pDraw->iLevel1 = pDraw->iLevel2 = pDraw->iLevel3 = pDraw->iLevel4 = DRAWXY_NONE;
  // The four levels were just cleared because the painter's members outlive a paint. They stay off
  // unless the record is in dBm, has a finite reference level and the auxiliary mode is 2.
  const float fReference = stMeasurement.fExtraLevel;
  if (bDbm && fReference != MONITOR_LEVEL_MISSING && std::isfinite(fReference) && stAux.lMode == 2)
  {
    const qint32 lBase = qint32(100.0f * fReference);
    quint8 aucStep[3] = {0, 0, 0};
    // A range counts only with bit 0x0001 and the bit chosen here both set. If several ranges
    // match, the last one in the array wins, as each match overwrites the steps.
    const quint16 usSelect = (stAux.ucSwitch & 0x08) ? 0x8000 : 0x4000;
    for (const StructSpectrumAuxRange &stRange : stAux.astRange)
      if ((stRange.usFlags & 0x0001) && (stRange.usFlags & usSelect))
        std::copy(stRange.aucStep, stRange.aucStep + 3, aucStep);
    // A step of 0 means no band at that level. Otherwise it counts whole dB above the base: a
    // reference of -85.5 gives a base of -8550, and a step of 6 gives -7950.
    const auto Level = [lBase](quint8 ucStep) { return ucStep ? lBase + 100 * ucStep : DRAWXY_NONE; };
    pDraw->iLevel1 = lBase;
    // The steps are not taken in index order: step 1 feeds level 2, step 0 feeds level 3 and step
    // 2 feeds level 4.
    pDraw->iLevel2 = Level(aucStep[1]);
    pDraw->iLevel3 = Level(aucStep[0]);
    pDraw->iLevel4 = Level(aucStep[2]);
    pDraw->clLevelBand1 = aclColourDefault[51];
    pDraw->clLevelBand2 = aclColourDefault[52];
    pDraw->clLevelBand3 = aclColourDefault[53];
    pDraw->clLevelOuter = aclColourDefault[54];
  }

  Raw_Paint_Lines();

  // Peak labels stand at the top of the plot, over its background: the pen
  // that reads there.
  const QColor &clPlot = aclColour[47];
  // On equal contrast the dark pen (0) is used.
  pDraw->ucCarrierPen = CColorScheme::ContrastRatio(pDraw->clCarrierDark, clPlot) >=
                                CColorScheme::ContrastRatio(pDraw->clCarrierLight, clPlot)
                            ? 0
                            : 1;
  pDraw->ullStartFrequency = ullStartFrequency;
  pDraw->ullStopFrequency = ullStopFrequency;
  pDraw->iLevelLine = lNoiseLevel;
  pDraw->bUnitDbm = bDbm;
  return pDraw->Draw(pPainter, pSettings, pLayout);
}

// Fills the area slots by mode: mode 0 uses slot 0 for the level and 1 to 5 for the named classes,
// other modes use slots 0 to 2. Search tolerance lines take the slots after those, and the area
// count is worked out last from what really holds points.
void CWidgetSpectrum::Raw_Paint_Curves(bool bFilled, float fScale)
{
  StructDrawXySettings &st = *pSettings;
  // Names arrive as untranslated literals marked with QT_TR_NOOP and are translated here on each
  // paint, so they follow the current language.
  const auto Entry = [&](int iEntry, const char *pszName) -> StructDrawXyArea &
  {
    StructDrawXyArea &stArea = st.stArea[iEntry];
    DrawXy_SetText(stArea.wszName, tr(pszName));
    stArea.pfName = &afFont[0];
    stArea.pclName = &aclColour[7];
    stArea.iAxisType = 0;
    return stArea;
  };
  // Only the pointer is handed over, so the point buffers must stay unchanged until the draw has
  // finished.
  const auto Points = [&](StructDrawXyArea &stArea, int iSlot)
  {
    stArea.ulCount = aulCount[iSlot];
    stArea.pPoints = apPoints[iSlot];
  };
  const qint32 lWide = qint32(lroundf(2 * fScale));
  int iNext = 0;
  if (ulMode == 0)
  {
    StructDrawXyArea &stLevel = Entry(0, bShownAverage ? QT_TR_NOOP("Average") : QT_TR_NOOP("Level"));
    Points(stLevel, 0);
    if (bFilled)
    {
      stLevel.ulFlags = DRAWXY_AREA_FILL | DRAWXY_AREA_GRID_OVER;
      stLevel.pclLine = &aclColour[8];
      stLevel.pclFill = stLevel.pclFill2 = &aclColour[9];
      stLevel.iPenWidth = 2;
    }
    else
    {
      stLevel.ulFlags = DRAWXY_AREA_POLYLINE;
      stLevel.pclLine = stLevel.pclFill = &aclColour[22];
      stLevel.iPenWidth = 1;
    }
    const char *apszName[] = {QT_TR_NOOP("MCCH"), QT_TR_NOOP("TCH"), QT_TR_NOOP("DMO"), QT_TR_NOOP("DMR"),
                              QT_TR_NOOP("Carrier")};
    for (int i = 1; i <= 5; ++i)
    {
      StructDrawXyArea &stArea = Entry(i, apszName[i - 1]);
      Points(stArea, i);
      stArea.ulFlags = DRAWXY_AREA_FILL | DRAWXY_AREA_GRID_OVER;
      // Line and fill colours lie in pairs: class 1 uses entries 10 and 11, class 5 uses 18 and
      // 19.
      stArea.pclLine = &aclColour[8 + 2 * i];
      stArea.pclFill = stArea.pclFill2 = &aclColour[9 + 2 * i];
      stArea.iPenWidth = lWide;
    }
    iNext = 6;
  }
  else
  {
    StructDrawXyArea &stMax = Entry(0, QT_TR_NOOP("Max"));
    stMax.ulCount = qMin(aulCount[0], aulCount[2]); // a band needs both edges
    stMax.pPoints = apPoints[0];
    stMax.pPointsLow = apPoints[2];
    stMax.ulFlags = DRAWXY_AREA_FILL | DRAWXY_AREA_GRID_OVER | DRAWXY_AREA_BAND;
    stMax.pclLine = stMax.pclFill = stMax.pclFill2 = &aclColour[25];
    stMax.iPenWidth = 2;
    StructDrawXyArea &stCurrent = Entry(1, bShownAverage ? QT_TR_NOOP("Average") : QT_TR_NOOP("Current"));
    StructDrawXyArea &stMin = Entry(2, QT_TR_NOOP("Min"));
    if (bFilled)
    {
      Points(stCurrent, 2);
      stCurrent.ulFlags = DRAWXY_AREA_FILL | DRAWXY_AREA_GRID_OVER;
      stCurrent.pclLine = stCurrent.pclFill = stCurrent.pclFill2 = &aclColour[23];
      stCurrent.iPenWidth = 2;
      Points(stMin, 1);
      stMin.ulFlags = DRAWXY_AREA_POLYLINE;
      stMin.pclLine = stMin.pclFill = &aclColour[22];
      stMin.iPenWidth = 1;
    }
    else
    {
      Points(stCurrent, 1);
      stCurrent.ulFlags = DRAWXY_AREA_POLYLINE;
      stCurrent.pclLine = stCurrent.pclFill = &aclColour[22];
      stCurrent.iPenWidth = 1;
    }
    iNext = 3;
  }

  // Search tolerance lines.
  const StructDocData *pData = pDoc ? pDoc->Data() : nullptr;
  // All three must hold: valid search settings in the view, a document with data, and a search
  // running in it.
  const bool bSearchMode = bSearchValid && pData && pData->bSearchActive;
  const qint32 lPen = qint32(lroundf(fScale));
  if (bSearchMode)
  {
    const StructSearchSettingsData &stCriteria = stSearch.stSettings;
    // A tolerance line needs its switch on and at least one point; the switch alone shows nothing.
    const bool abOn[2] = {stCriteria.UpperLine_Active && stCriteria.usUpperCount > 0,
                          stCriteria.LowerLine_Active && stCriteria.usLowerCount > 0};
    const char *apszName[2] = {QT_TR_NOOP("Upper search tolreance"), QT_TR_NOOP("Lower search tolreance")};
    for (int iLine = 0; iLine < 2; ++iLine)
    {
      const int iSlot = SpectrumSlot_Upper + iLine;
      if (!abOn[iLine] || iNext >= DRAWXY_AREA_CAPACITY)
      {
        // Both counters are cleared, so points of a line switched off earlier don't count as
        // loaded.
        aulCount[iSlot] = aulLoaded[iSlot] = 0;
        continue;
      }
      // Slots are taken only by lines that are on, so the lower line alone gets the first free
      // slot. Its colour still goes by line: entry 55 for the upper, 56 for the lower.
      StructDrawXyArea &stArea = Entry(iNext++, apszName[iLine]);
      Points(stArea, iSlot);
      stArea.ulFlags = DRAWXY_AREA_CIRCLES;
      stArea.pclLine = stArea.pclFill = &aclColour[55 + iLine];
      stArea.iPenWidth = lPen;
    }
  }
  else
  {
    aulCount[SpectrumSlot_Upper] = aulLoaded[SpectrumSlot_Upper] = 0;
    aulCount[SpectrumSlot_Lower] = aulLoaded[SpectrumSlot_Lower] = 0;
  }
  // Cleared on each paint, or the painter would go on shading after a search has ended. The
  // painter gets the address of a member, which stays valid through the draw; a line that is off
  // passes a count of 0.
  pDraw->pShading = nullptr;
  if (bSearchMode && stShading.iType == 1)
  {
    stDrawShading.iType = 1;
    stDrawShading.ulUpperCount = stShading.astLine[0].ucActive ? stShading.astLine[0].ulBinCount : 0;
    stDrawShading.pfUpper = stShading.astLine[0].afValues;
    stDrawShading.ulLowerCount = stShading.astLine[1].ucActive ? stShading.astLine[1].ulBinCount : 0;
    stDrawShading.pfLower = stShading.astLine[1].afValues;
    pDraw->pShading = &stDrawShading;
  }

  // The count reaches up to the last slot with points: empty slots at the end are dropped, gaps
  // before it are kept. With points in slots 0 and 3 only, it is 4.
  st.ucAreaCount = 0;
  for (int i = qMin(iNext, DRAWXY_AREA_CAPACITY - 1); i >= 0; --i)
    if (st.stArea[i].ulCount > 0 && st.stArea[i].pPoints)
    {
      st.ucAreaCount = quint8(i + 1);
      break;
    }
}

// Collects the bars from several sources in a fixed order. Each bar names its trace by index, and
// both the bar buffer and the trace table are limited, so a source that finds no room is cut short
// or left out.
void CWidgetSpectrum::Raw_Paint_Bars(float fScale)
{
  StructDrawXySettings &st = *pSettings;
  quint32 ulBars = 0;
  const qint32 lMinWidth = qint32(lroundf(fScale));
  const auto Room = [&]() { return ulBars < ulBarCapacity && st.ucTraceCount < DRAWXY_TRACE_CAPACITY; };

  // 1. The event overlay, unchanged.
  if (ulEventBarCount > 0)
  {
    // Event bars number their traces from 0, so each index is moved by the number of traces
    // already there: with a base of 2, event trace 1 becomes 3.
    const quint32 ulTraceBase = st.ucTraceCount;
    for (quint32 i = 0; i < ulEventTraceCount && i < ulEventTraceCapacity && st.ucTraceCount < DRAWXY_TRACE_CAPACITY;
         ++i)
      st.stTrace[st.ucTraceCount++] = pstEventTrace[i];
    for (quint32 i = 0; i < ulEventBarCount && i < ulEventBarCapacity && ulBars < ulBarCapacity; ++i)
    {
      pstBar[ulBars] = pstEventBar[i];
      pstBar[ulBars].ucTrace = quint8(ulTraceBase + pstEventBar[i].ucTrace);
      ++ulBars;
    }
  }

  // 2./3. Selected frequency and level ranges share one trace.
  const bool bSelBins = pDraw->iSelBinStart != DRAWXY_NONE && pDraw->iSelBinEnd != DRAWXY_NONE;
  const bool bSelLevels = pDraw->iSelLevelLow != DRAWXY_NONE && pDraw->iSelLevelHigh != DRAWXY_NONE;
  if ((bSelBins || bSelLevels) && Room())
  {
    const quint8 ucTrace = st.ucTraceCount;
    Raw_Next_Trace(QString(), &pDraw->clBandText, lMinWidth, 40, &pDraw->clBand, &pDraw->clBand2);
    // A selection may have been made in either direction, so the ends are put in order. Capacity
    // is tested again for each bar, because Room only promised space for one.
    if (bSelBins && ulBars < ulBarCapacity)
      pstBar[ulBars++] = {qMin(pDraw->iSelBinStart, pDraw->iSelBinEnd), qMax(pDraw->iSelBinStart, pDraw->iSelBinEnd),
                          DRAWXY_NONE, DRAWXY_NONE, ucTrace};
    if (bSelLevels && ulBars < ulBarCapacity)
      pstBar[ulBars++] = {DRAWXY_NONE, DRAWXY_NONE, qMin(pDraw->iSelLevelLow, pDraw->iSelLevelHigh),
                          qMax(pDraw->iSelLevelLow, pDraw->iSelLevelHigh), ucTrace};
  }

  // 4. Peaks as bars with labels.
  pDraw->ucCarrierCount = 0;
  const StructDocData *pData = pDoc ? pDoc->Data() : nullptr;
  // Three traces are needed, one for each peak kind, and they are added only after the loop; the
  // room for them is therefore tested before any bar refers to them.
  if (pData && !pData->clPeakList.isEmpty() && st.ucTraceCount + 3 <= DRAWXY_TRACE_CAPACITY)
  {
    const quint8 ucTraceBase = st.ucTraceCount;
    const QString clstrUnit = Raw_UnitDbm() ? tr("dBm") : tr("dB");
    for (const StructSpectrumPeak &stPeak : pData->clPeakList)
    {
      // Bars and labels are added in pairs, so the loop stops when either is full and the
      // remaining peaks are not shown.
      if (ulBars >= ulBarCapacity || pDraw->ucCarrierCount >= DRAWSPECTRUM_CARRIER_CAPACITY)
        break;
      // Half the bandwidth is limited to the frequency itself, since the unsigned difference would
      // wrap below zero. A peak at 390000000 Hz with 25000 Hz runs from 389987500 to 390012500.
      const quint64 ullLow = stPeak.ullFrequency - qMin<quint64>(stPeak.ullFrequency, stPeak.ulBandwidth / 2);
      pstBar[ulBars++] = {Raw_FrequencyToBin(ullLow), Raw_FrequencyToBin(ullLow + stPeak.ulBandwidth), DRAWXY_NONE,
                          DRAWXY_NONE, quint8(ucTraceBase + qMin<quint8>(stPeak.ucKind, 2))};
      StructDrawXyCarrierLabel &stLabel = pDraw->stCarrier[pDraw->ucCarrierCount++];
      stLabel.iBin = Raw_FrequencyToBin(stPeak.ullFrequency);
      const QString clstrFrequency = Raw_FrequencyText(qint64(stPeak.ullFrequency));
      if (stPeak.fPeak == MONITOR_LEVEL_MISSING)
      {
        stLabel.iPeak = 0;
        stLabel.iPower = DRAWXY_NONE;
        stLabel.clstrText = QStringLiteral("%1").arg(clstrFrequency);
      }
      else
      {
        stLabel.iPeak = qint32(std::lround(stPeak.fPeak));
        stLabel.iPower = qint32(std::lround(stPeak.fPower));
        // The unit is marker %5 and stands twice in the text; the last arg call fills both places.
        stLabel.clstrText = tr("%1\n%2\nPwr %3%5\nPk %4%5", "peak label: frequency, bandwidth, power, peak, unit")
                                .arg(clstrFrequency, Raw_FrequencyText(qint64(stPeak.ulBandwidth)))
                                .arg(Shown_Number(double(stPeak.fPower), 'f', 2))
                                .arg(Shown_Number(double(stPeak.fPeak), 'f', 2))
                                .arg(clstrUnit);
      }
    }
    if (pDraw->ucCarrierCount > 0)
    {
      // These must become the traces right after ucTraceBase, in kind order, as the peak bars
      // already point there; no other trace may be added in between.
      for (int i = 0; i < 3; ++i)
        Raw_Next_Trace(QString(), &pDraw->clBandText, lMinWidth, 0, &pDraw->aclBarPair[i][0], &pDraw->aclBarPair[i][1]);
      clTimer.start();
    }
  }

  // 5. Level bands of the waterfall range and the peak threshold.
  if (pData && pDoc)
  {
    StructSettingsData &stSettings = pDoc->Settings();
    const quint32 ulJob = aulLoaded[0] > 0 ? stMeasurement.ulAssignRecordNr : 0;
    for (int j = 0; j < 2; ++j)
    {
      qint32 lLow = DRAWXY_NONE;
      qint32 lHigh = DRAWXY_NONE;
      if (j == 0 && pData->clTimerWaterFallDynamic.isActive())
      {
        const StructWaterFallJobCfg *pstFall = SpectrumJobCfg_WaterFall(stSettings, ulJob);
        // The contrast is the lower edge and the dynamic the height above it: -110 and 60 give a
        // band from -11000 to -5000.
        lLow = 100 * pstFall->lContrast;
        lHigh = 100 * (pstFall->lContrast + pstFall->lDynamic);
      }
      else if (j == 1 && pData->clTimerAutoPeakDynamic.isActive() && stSettings.lPeakFinder != 0)
      {
        const int iView = qBound(0, pData->lActiveView, 1);
        const StructMonitorMeasurement &stShown = pData->astView[iView].stRecord.stMeasurement;
        const bool bNoise = pData->astView[iView].stRecord.eKind == MonitorFileFormat_Measurement &&
                            stShown.ucSubKind >= MeasurementSubKind_SpectrumAvg &&
                            stShown.ucSubKind <= MeasurementSubKind_SpectrumFind &&
                            stShown.stSpectrum.fNoiseLevel != MONITOR_LEVEL_MISSING &&
                            std::isfinite(stShown.stSpectrum.fNoiseLevel);
        if (bNoise)
        {
          // The threshold is rounded to a whole dB: a noise level of -118.4 with a minimum SNR of
          // 10 gives -108. Above the job's maximum level there is no band to show.
          const qint32 lThreshold = qint32(lroundf(stShown.stSpectrum.fNoiseLevel + float(stSettings.lPeakMinSnr)));
          const qint32 lMax = SpectrumJobCfg_Power(stSettings, ulJob)->lLevelMax;
          if (lThreshold <= lMax)
          {
            lLow = 100 * lThreshold;
            lHigh = 100 * lMax;
          }
        }
      }
      // A lower edge still at DRAWXY_NONE means that this pass found no band.
      if (lLow == DRAWXY_NONE || !Room())
        continue;
      const quint8 ucTrace = st.ucTraceCount;
      Raw_Next_Trace(QString(), &pDraw->clBandText, lMinWidth, 20, &pDraw->aclBarPair[3 + j][0],
                     &pDraw->aclBarPair[3 + j][1]);
      pstBar[ulBars++] = {DRAWXY_NONE, DRAWXY_NONE, lLow, lHigh, ucTrace};
    }
  }

  if (ulBars > 0)
  {
    st.iBarKind = 0;
    st.ulBarCount = ulBars;
    st.pBars = pstBar;
    st.ulFlags |= DRAWXY_FLAG_BARS;
  }
}

void CWidgetSpectrum::Raw_Paint_Lines()
{
  // Reset before the document test, so that lines of the last paint vanish even when there is no
  // document.
  pDraw->ucLineCount = 0;
  if (!pDoc)
    return;
  const StructSpectrumLineSet &stDocLines = pDoc->Settings().stLineSet;
  if (stDocLines.ucLineCount == 0)
  {
    stLineSet.ucLineCount = 0;
    return;
  }
  stLineSet = stDocLines;
  const double dWidth = Raw_BinWidth();
  const int iCount = qMin<int>(stLineSet.ucLineCount, SPECTRUM_AUX_LINES);
  for (int i = 0; i < iCount && pDraw->ucLineCount < DRAWSPECTRUM_LINE_CAPACITY; ++i)
  {
    const StructSpectrumAuxLine &stLine = stLineSet.astLine[i];
    qint32 lPosition = 0;
    if (stLine.ucKind)
    {
      // This test also guards the unsigned subtraction below, which would wrap for a line left of
      // the start.
      if (stLine.ullPosition < ullStartFrequency || stLine.ullPosition > ullStopFrequency)
        continue;
      lPosition = dWidth > 0.0 ? qint32(llround(double(stLine.ullPosition - ullStartFrequency) / dWidth)) : 0;
    }
    else
    {
      // Level lines keep their signed value in the same unsigned field, so the cast brings a
      // negative level back: -9000 stands for -90 dB.
      const qint64 llLevel = qint64(stLine.ullPosition);
      if (llLevel < lLevelBottom || llLevel > lLevelTop)
        continue;
      lPosition = qint32(llLevel);
    }
    // The remainder keeps any stored index within the colour table.
    const StructSpectrumColor &stColour = stLineSet.astColor[stLine.ucColorIndex % SPECTRUM_LINE_COLORS];
    StructDrawXyLine &stOut = pDraw->stLine[pDraw->ucLineCount++];
    stOut.ucAxis = stLine.ucKind ? 1 : 0;
    stOut.iPosition = lPosition;
    stOut.ucFlags = stLine.ucFlags & DRAWXY_LINE_GLOW;
    stOut.clColour = stColour.clColor;
    stOut.iWidth = stColour.lWidth;
    stOut.ucAlpha = stColour.ucPercent;
  }
}
