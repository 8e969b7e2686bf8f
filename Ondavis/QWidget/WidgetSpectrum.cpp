// The spectrum view's data side: colours, data calls, carriers, bin and
// frequency conversions, marker texts and the event overlay.
#include "WidgetSpectrum.h"

#include "OndavisDocData.h"
#include "QSimpleToken.h"
#include "ShownNumbers.h"
#include "SpectrumColourTable.h"
#include "SpectrumJobCfg.h"
#include "ViewFrameImage.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// Trace tokens: mutex (bits 31-24), operation (23-16: 1 lock, 2 unlock), site.
constexpr quint32 TOKEN_MEASUREMENT_LOCK = 0x050105AB;
constexpr quint32 TOKEN_MEASUREMENT_UNLOCK = 0x050205FB;
constexpr quint32 TOKEN_HOLD_LOCK = 0x05010609;
constexpr quint32 TOKEN_HOLD_UNLOCK = 0x05020652;
constexpr quint32 TOKEN_PAINT_LOCK = 0x0501098C;
constexpr quint32 TOKEN_PAINT_UNLOCK = 0x05020990;
constexpr quint32 TOKEN_DOC_SHADING_LOCK = 0x0101078E;
constexpr quint32 TOKEN_DOC_SHADING_UNLOCK = 0x01020790;

// Raw_Clear_Data puts this 500 kHz span back when no curve is loaded; the header's initial values
// for the two frequency members are the same numbers.
constexpr quint64 EMPTY_START = 390000000;
constexpr quint64 EMPTY_STOP = 390500000;

// A level in dB as hundredths; missing markers and values no axis can show
// become "not set" instead of a spike or an undefined conversion.
qint32 Raw_Level(float fLevel)
{
  // NaN needs the isfinite test, since every comparison with it is false. The bound of 1.0e6 keeps
  // the scaled value within 1.0e8, which fits a qint32.
  if (fLevel == MONITOR_LEVEL_MISSING || fLevel == FLT_MAX || !std::isfinite(fLevel) || std::fabs(fLevel) > 1.0e6f)
    return DRAWXY_NONE;
  // The cast cuts towards zero: -73.456 dB becomes -7345, not -7346.
  return qint32(100.0f * fLevel);
}

// Records the token and nothing else. Callers add the lock token before they wait for the mutex
// and the unlock token while they still hold it.
void Raw_Token(quint32 ulToken)
{
  QSimpleToken::Global().Add(ulToken);
}

// The spectrum part of a record as the view loads it.
struct StructCurveSource
{
  quint64 ullStart;
  quint64 ullStop;
  float fNoise;
  quint32 ulCount;
  const float *pfLevels;
};

// Finds span, noise level and values for both record layouts. The pointer it returns leads into
// stRecord, so the result is usable only while that record exists unchanged. The count is limited
// to the array's size, so a larger count in the record cannot lead past the array. For other sub
// kinds it returns false and leaves stSource alone.
bool Raw_Curve_Source(const StructMonitorMeasurement &stRecord, StructCurveSource &stSource)
{
  // The range test relies on the enum order: a sub kind placed between these two is read as
  // stSpectrum.
  if (stRecord.ucSubKind >= MeasurementSubKind_SpectrumAvg && stRecord.ucSubKind <= MeasurementSubKind_SpectrumFind)
  {
    const StructMeasurementSpectrum &st = stRecord.stSpectrum;
    stSource = {st.ullSegmentStart, st.ullSegmentStop, st.fNoiseLevel,
                qMin<quint32>(st.ulValueCount, quint32(MEASUREMENT_SPECTRUM_VALUES)), st.afValues};
    return true;
  }
  if (stRecord.ucSubKind == MeasurementSubKind_Carrier)
  {
    const StructMeasurementCarrierPart &st = stRecord.stCarrier;
    stSource = {st.ullSegmentStart, st.ullSegmentStop, st.fNoiseLevel,
                qMin<quint32>(st.ulValueCount, quint32(MEASUREMENT_CARRIER_VALUES)), st.afValues};
    return true;
  }
  return false;
}
} // namespace

// The widget gets no Qt parent here. pDocument may be null: then nothing is connected, the font
// keeps its default size and the level range keeps the header's initial values.
CWidgetSpectrum::CWidgetSpectrum(Qt::WindowFlags flags, COndavisDoc *pDocument)
    : QOpenGLWidget(nullptr, flags), pDoc(pDocument)
{
  // These objects belong to the widget and are released in the destructor. They must exist before
  // Raw_Apply_Colours and Raw_Clear_Data run below, because those use pDraw and pSelectionCache
  // without a test.
  pDraw = new CDrawSpectrumXy();
  pLayout = new StructDrawXyLayout();
  pSettings = new StructDrawXySettings();
  ulBarCapacity = SPECTRUM_VIEW_BARS;
  pstBar = new StructDrawXyBar[ulBarCapacity];
  ulEventBarCapacity = SPECTRUM_VIEW_EVENT_BARS;
  pstEventBar = new StructDrawXyBar[ulEventBarCapacity];
  ulEventTraceCapacity = SPECTRUM_VIEW_EVENT_TRACES;
  pstEventTrace = new StructDrawXyTrace[ulEventTraceCapacity];
  pSelectionCache = new QCache<quint64, StructSpectrumSelection>(SPECTRUM_VIEW_SELECTION_CACHE);

  quint32 aulDefault[SPECTRUM_COLOUR_COUNT];
  FillDefaultColorTable(aulDefault);
  // The loop below copies the table entry by entry, so both counts must agree or entries would be
  // left out or read past the end.
  static_assert(SPECTRUM_COLOUR_COUNT == SPECTRUM_VIEW_COLOURS);
  for (int i = 0; i < SPECTRUM_VIEW_COLOURS; ++i)
  {
    aclColourDefault[i] = QColor(QRgb(0xFF000000u | aulDefault[i]));
    aclColour[i] = aclColourDefault[i];
  }
  // The painter starts from the table, not from its own defaults.
  Raw_Apply_Colours(false);

  if (pDoc)
  {
    connect(this, &CWidgetSpectrum::Signal_AddRemove_Peak, pDoc, &COndavisDoc::Slot_AddRemove_Peak);
    connect(this, &CWidgetSpectrum::Signal_SelectRangeNew, pDoc, &COndavisDoc::Slot_Spectrum_SelectRangeNew);
    // setPointSizeF needs a size above zero, so a zero or negative setting becomes 1 point.
    afFont[0].setPointSizeF(qMax(1.0f, pDoc->Settings().fFontSize));
  }
  // Copied after the size is set, so the bold font has the same size as the normal one.
  afFont[1] = afFont[0];
  afFont[1].setBold(true);
  clTimer.setSingleShot(true);
  clTimer.setInterval(100);
  Raw_Clear_Data();
  setUpdatesEnabled(true);
  // Without tracking, Qt sends move events only while a button is held, and a marker could not
  // follow the free pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // A frame writes only its changed rows into the framebuffer (paintGL).
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

CWidgetSpectrum::~CWidgetSpectrum()
{
  // Slots that were never allocated are still null from the header's initialiser, and delete[]
  // accepts null.
  for (int i = 0; i < SPECTRUM_VIEW_SLOTS; ++i)
  {
    delete[] apPoints[i];
    apPoints[i] = nullptr;
    aulCapacity[i] = 0;
  }
  delete pDraw;
  delete pLayout;
  delete pSettings;
  delete[] pstBar;
  delete[] pstEventBar;
  delete[] pstEventTrace;
  delete pSelectionCache;
}

// ---- colours ------------------------------------------------------------------

void CWidgetSpectrum::Raw_Apply_Colours(bool bPalette)
{
  // The palette colours replace entries 2, 3, 4 and 6 in aclColour itself, so whatever was set
  // there before is lost. aclColourDefault keeps the table's values.
  if (bPalette)
  {
    const QPalette clPalette = QApplication::palette();
    aclColour[2] = clPalette.color(QPalette::Text);
    aclColour[3] = clPalette.color(QPalette::Text);
    aclColour[6] = clPalette.color(QPalette::Text);
    aclColour[4] = clPalette.color(QPalette::HighlightedText);
  }
  // The painter's colours are assigned here, so a change to one of these aclColour entries has no
  // effect on them until this method runs again.
  pDraw->clLevelLine = aclColour[38];
  pDraw->clMarkerLine = aclColour[39];
  pDraw->clLabelBack = aclColour[40];
  pDraw->clCarrierDark = aclColour[41];
  pDraw->clBand = aclColour[42];
  pDraw->clBand2 = aclColour[42];
  pDraw->clBandText = aclColour[43];
  pDraw->clRangeText = aclColour[43];
  // Entries 44, 45 and 46 fill the three pairs, the same ones that col_PeakAuto, col_PeakManOk and
  // col_PeakManFail use. Both colours of a pair are equal.
  for (int i = 0; i < 3; ++i)
  {
    pDraw->aclBarPair[i][0] = aclColour[44 + i];
    pDraw->aclBarPair[i][1] = aclColour[44 + i];
  }
}

// ---- data ---------------------------------------------------------------------

void CWidgetSpectrum::Raw_Take_LevelRange()
{
  if (!pDoc)
    return;
  // Without a loaded curve there is no job to follow, so job 0 supplies the range.
  const quint32 ulJob = aulLoaded[0] > 0 ? stMeasurement.ulAssignRecordNr : 0;
  const StructPowerJobCfg *pstJob = SpectrumJobCfg_Power(pDoc->Settings(), ulJob);
  // The settings hold whole dB while the view works in hundredths: -130 becomes -13000.
  lLevelBottom = 100 * pstJob->lLevelMin;
  lLevelTop = 100 * pstJob->lLevelMax;
}

// Resets the data but keeps the point buffers, ulMode and the selected bins in the painter; a
// caller that needs those reset does it itself. It also wipes stAux, so options that
// Raw_Begin_Data has just copied are gone, and it empties the whole selection cache, not just the
// current key.
void CWidgetSpectrum::Raw_Clear_Data()
{
  if (pDoc)
  {
    const StructPowerJobCfg *pstJob = SpectrumJobCfg_Power(pDoc->Settings(), 0);
    lLevelBottom = 100 * pstJob->lLevelMin;
    lLevelTop = 100 * pstJob->lLevelMax;
  }
  lNoiseLevel = DRAWXY_NONE;
  ulCarrierCount = 0;
  ullStartFrequency = EMPTY_START;
  ullStopFrequency = EMPTY_STOP;
  bSearchValid = false;
  lMarkerBin = DRAWXY_NONE;
  pDraw->iMarker = DRAWXY_NONE;
  pDraw->clstrMarker.clear();
  for (int i = 0; i < SPECTRUM_VIEW_SLOTS; ++i)
  {
    aulLoaded[i] = 0;
    aulCount[i] = 0;
  }
  std::memset(&stAux, 0, sizeof(stAux));
  std::memset(static_cast<void *>(&stMeasurement), 0, sizeof(stMeasurement));
  std::memset(static_cast<void *>(&stShading), 0, sizeof(stShading));
  pSelectionCache->clear();
  ullSelectionKey = 0;
}

// Gives a slot its fixed buffer on first use and keeps it afterwards, so later data calls reuse
// the memory. Old contents are not carried over when a buffer is replaced.
void CWidgetSpectrum::Raw_Ensure_Slot(int iSlot)
{
  if (apPoints[iSlot] && aulCapacity[iSlot] >= SPECTRUM_VIEW_POINTS)
    return;
  delete[] apPoints[iSlot];
  apPoints[iSlot] = new StructDrawXyPoint[SPECTRUM_VIEW_POINTS];
  aulCapacity[iSlot] = SPECTRUM_VIEW_POINTS;
}

// Every data call replaces all points and the auxiliary block.
void CWidgetSpectrum::Raw_Begin_Data(const void *pAux)
{
  // The two counts differ in meaning. aulLoaded[0] is the number of bins and sets the bin width,
  // while aulCount is the number of points in a slot. Carrier curves raise only aulCount.
  for (int i = 0; i < SPECTRUM_VIEW_SLOTS; ++i)
    aulLoaded[i] = aulCount[i] = 0;
  // pAux is untyped, so the caller must pass a complete StructSpectrumAux; its full size is
  // copied.
  if (pAux)
    std::memcpy(&stAux, pAux, sizeof(stAux));
  else
    std::memset(&stAux, 0, sizeof(stAux));
}

void CWidgetSpectrum::SetData_Measurement(const StructMonitorFileFormat *pMeasurement, const void *pAux)
{
  Raw_Token(TOKEN_MEASUREMENT_LOCK);
  // Held until the data is complete, so paintGL cannot draw a half-loaded set. Raw_Load_Curve and
  // Raw_Restore_Selection emit signals under this lock, and QMutex is not recursive: a directly
  // connected slot must not call a SetData method of this widget.
  clMutex.lock();
  // Slots 0 to 7 are all that the loaders below write. Raw_Load_Curve would treat a slot without
  // memory as an empty curve, and Raw_Add_CarrierCurve would skip it.
  for (int i = 0; i < 8; ++i)
    Raw_Ensure_Slot(i);
  Raw_Begin_Data(pAux);

  const bool bRecord = pMeasurement && pMeasurement->eKind == MonitorFileFormat_Measurement;
  if (!bRecord)
    Raw_Clear_Data();
  else
  {
    // A full copy, so the caller's record need not outlive the call.
    stMeasurement = pMeasurement->stMeasurement;
    ulCarrierCount = 0;
    ulMode = 0;
    const quint8 ucSubKind = stMeasurement.ucSubKind;
    if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumFind)
    {
      // The spectrum must be loaded before the carriers, since each carrier curve is cut out of
      // the points in slot 0.
      Raw_Load_Curve(stMeasurement, SpectrumSlot_Spectrum);
      if (ucSubKind == MeasurementSubKind_SpectrumFind && aulLoaded[0] > 0)
        Raw_Set_Carriers(stMeasurement.stSpectrum.aCarriers,
                         qMin<quint32>(stMeasurement.stSpectrum.ulCarrierCount, quint32(MEASUREMENT_CARRIERS)));
    }
    else if (ucSubKind == MeasurementSubKind_Carrier)
    {
      Raw_Load_Curve(stMeasurement, SpectrumSlot_Spectrum);
      const StructMeasurementCarrierPart &stPart = stMeasurement.stCarrier;
      if (aulLoaded[0] > 0 && stPart.ulBandwidth > 0)
      {
        // Half the span is added to the start. For 390000000 to 390500000 the centre is 390250000,
        // and a bandwidth of 25000 gives a carrier from 390237500 to 390262500.
        const quint64 ullCentre = stPart.ullSegmentStart + (stPart.ullSegmentStop - stPart.ullSegmentStart) / 2;
        Raw_Add_Carrier(ullCentre - stPart.ulBandwidth / 2, ullCentre + stPart.ulBandwidth / 2, SpectrumSlot_Carrier,
                        tr("Carrier"));
      }
    }
    else
      Raw_Clear_Data();

    if (aulLoaded[0] > 0)
    {
      // The marker stays on its bin when new data arrives and only its text is renewed. This comes
      // after the carriers because the text may name one of them.
      if (pDraw->iMarker != DRAWXY_NONE)
        Raw_Update_MarkerText(pDraw->iMarker, pDraw->clstrMarker, pDraw->clLabelBack);
      // The record number fills the upper 32 bits and the sub kind the lower ones. The key changes
      // only after Raw_Load_Curve, which needs the old key to void the selection of the data shown
      // before.
      ullSelectionKey = (quint64(stMeasurement.ulAssignRecordNr) << 32) | stMeasurement.ucSubKind;
      Raw_Restore_Selection();
    }
  }
  Raw_Token(TOKEN_MEASUREMENT_UNLOCK);
  clMutex.unlock();
  // Called after the unlock; update() only schedules a paint, and paintGL then takes the mutex
  // itself.
  update();
}

void CWidgetSpectrum::SetData_MinMaxHold(const StructMonitorFileFormat *pMinHold,
                                         const StructMonitorFileFormat *pMaxHold,
                                         const StructMonitorFileFormat *pCurrent, const void *pAux)
{
  Raw_Token(TOKEN_HOLD_LOCK);
  clMutex.lock();
  // Hold mode needs the three curves and the two tolerance lines; it loads no carriers, so slots 3
  // to 5 are left out.
  for (int i : {0, 1, 2, 6, 7})
    Raw_Ensure_Slot(i);
  Raw_Begin_Data(pAux);

  bool bValid = pMinHold && pMaxHold && pCurrent;
  // The && chain stops at the first false, so a null record among the three is not dereferenced.
  for (const StructMonitorFileFormat *pRecord : {pMinHold, pMaxHold, pCurrent})
    bValid = bValid && pRecord->eKind == MonitorFileFormat_Measurement &&
             pRecord->stMeasurement.ucSubKind >= MeasurementSubKind_SpectrumAvg &&
             pRecord->stMeasurement.ucSubKind <= MeasurementSubKind_Carrier;
  if (bValid)
  {
    stMeasurement = pMaxHold->stMeasurement;
    ulMode = 1;
    qint32 lNoiseDb = DRAWXY_NONE;
    // The position in this array is the slot number: maximum in 0, current in 1, minimum in 2.
    const StructMonitorFileFormat *apRecord[3] = {pMaxHold, pCurrent, pMinHold};
    for (int iSlot = 0; iSlot < 3 && bValid; ++iSlot)
    {
      Raw_Load_Curve(apRecord[iSlot]->stMeasurement, iSlot);
      bValid = aulLoaded[iSlot] > 0;
      // Each load overwrites lNoiseLevel, so the current record's value is kept aside here and put
      // back after the loop. It is cut to whole dB on the way: -9876 becomes -98 and returns as
      // -9800.
      if (iSlot == 1)
        lNoiseDb = lNoiseLevel == DRAWXY_NONE ? DRAWXY_NONE : lNoiseLevel / 100;
    }
    if (bValid)
    {
      ulCarrierCount = 0;
      if (pDraw->iMarker != DRAWXY_NONE)
        Raw_Update_MarkerText(pDraw->iMarker, pDraw->clstrMarker, pDraw->clLabelBack);
      lNoiseLevel = lNoiseDb == DRAWXY_NONE ? DRAWXY_NONE : 100 * lNoiseDb;
      // Bit 31 keeps hold selections apart from those of a single measurement with the same record
      // number. The number comes from the current record, though stMeasurement holds the maximum.
      ullSelectionKey = (quint64(pCurrent->stMeasurement.ulAssignRecordNr) << 32) | 0x80000000u;
      Raw_Restore_Selection();
    }
  }
  // Also reached when one of the three curves turned out empty. ulMode is reset here because
  // Raw_Clear_Data leaves it as it is.
  if (!bValid)
  {
    Raw_Clear_Data();
    ulMode = 0;
  }
  Raw_Token(TOKEN_HOLD_UNLOCK);
  clMutex.unlock();
  update();
}

// Loads one curve into a slot. Span, noise level and search lines are shared by all slots, so the
// last curve loaded decides them. Failure clears the whole view, including slots filled earlier;
// callers see it as aulLoaded[iSlot] being 0.
void CWidgetSpectrum::Raw_Load_Curve(const StructMonitorMeasurement &stRecord, int iSlot)
{
  StructCurveSource stSource{};
  if (!Raw_Curve_Source(stRecord, stSource))
  {
    Raw_Clear_Data();
    return;
  }
  // Selections are stored as bins, and a bin stands for another frequency once the span changes,
  // so the selection is dropped in the cache and in the painter.
  if (stSource.ullStart != ullStartFrequency || stSource.ullStop != ullStopFrequency)
  {
    // ullSelectionKey still belongs to the data shown before. The entry is emptied in place, which
    // Raw_Restore_Selection reads as no selection.
    if (StructSpectrumSelection *pstCached = pSelectionCache->object(ullSelectionKey))
    {
      *pstCached = StructSpectrumSelection();
      emit List_Event_ClearSelection();
    }
    if (pDraw->iSelBinStart != DRAWXY_NONE && pDraw->iSelBinEnd != DRAWXY_NONE)
      emit Signal_SelectRangeNew(0, 0);
    pDraw->iSelBinStart = pDraw->iSelBinEnd = DRAWXY_NONE;
    pDraw->iSelLevelLow = pDraw->iSelLevelHigh = DRAWXY_NONE;
  }
  ullStartFrequency = stSource.ullStart;
  ullStopFrequency = stSource.ullStop;
  lNoiseLevel = Raw_Level(stSource.fNoise);

  const quint32 ulCount = qMin(stSource.ulCount, aulCapacity[iSlot]);
  aulLoaded[iSlot] = aulCount[iSlot] = ulCount;
  if (ulCount == 0)
  {
    // stRecord may be stMeasurement itself, which this call zeroes, so nothing may be read from
    // stRecord or stSource.pfLevels afterwards.
    Raw_Clear_Data();
    return;
  }
  StructDrawXyPoint *pPoints = apPoints[iSlot];
  // Missing levels are stored as points too, so in slot 0 the array index equals the bin.
  // Raw_Get_BinRange and Raw_Add_CarrierCurve index slot 0 directly and depend on that.
  for (quint32 i = 0; i < ulCount; ++i)
    pPoints[i] = {qint32(i), Raw_Level(stSource.pfLevels[i])};
  Raw_Load_Search();
}

void CWidgetSpectrum::Raw_Load_Search()
{
  StructDocData *pData = pDoc ? pDoc->Data() : nullptr;
  if (!pData || !pData->bSearchActive)
    return;
  stSearch = pData->stSettings.stSearch;
  const StructSearchSettingsData &stCriteria = stSearch.stSettings;
  if (!stCriteria.UpperLine_Active && !stCriteria.LowerLine_Active)
  {
    bSearchValid = false;
    return;
  }
  bSearchValid = true;
  Raw_Token(TOKEN_DOC_SHADING_LOCK);
  // Taken while the SetData call holds clMutex. Code that holds the document's mutex must
  // therefore not wait for clMutex, or the two could block each other. Only the copy is made under
  // this lock; the work below uses stShading.
  pDoc->m_clMutex.lock();
  stShading.astLine[0] = pData->astToleranceLine[0];
  stShading.astLine[1] = pData->astToleranceLine[1];
  Raw_Token(TOKEN_DOC_SHADING_UNLOCK);
  pDoc->m_clMutex.unlock();
  stShading.iType = 0;
  // One active line with bins is enough to use the per-bin values for both lines; otherwise both
  // come from the points in the search settings.
  for (StructSearchLimitLine &stLine : stShading.astLine)
  {
    stLine.ulBinCount = qMin<quint32>(stLine.ulBinCount, SEARCH_LINE_BINS);
    if (stLine.ucActive && stLine.ulBinCount > 0)
      stShading.iType = 1;
  }

  for (int iLine = 0; iLine < 2; ++iLine)
  {
    const int iSlot = SpectrumSlot_Upper + iLine;
    Raw_Ensure_Slot(iSlot);
    StructDrawXyPoint *pPoints = apPoints[iSlot];
    quint32 ulStored = 0;
    if (stShading.iType == 1)
    {
      const StructSearchLimitLine &stLine = stShading.astLine[iLine];
      // Bins at FLT_MAX are left out, so the stored X values can have gaps: values of -80, FLT_MAX
      // and -75.5 give the points (0, -8000) and (2, -7550).
      if (stLine.ucActive)
        for (quint32 ulBin = 0; ulBin < stLine.ulBinCount && ulStored < aulCapacity[iSlot]; ++ulBin)
          if (stLine.afValues[ulBin] != FLT_MAX)
            pPoints[ulStored++] = {qint32(ulBin), qint32(lroundf(100.0f * stLine.afValues[ulBin]))};
    }
    else
    {
      const bool bActive = iLine == 0 ? stCriteria.UpperLine_Active : stCriteria.LowerLine_Active;
      const quint16 usCount =
          qMin<quint16>(iLine == 0 ? stCriteria.usUpperCount : stCriteria.usLowerCount, SEARCH_LINE_POINTS);
      const float *pfLevel = iLine == 0 ? stCriteria.afUpperLevel : stCriteria.afLowerLevel;
      // The bins are stored signed but read as unsigned: -25536 stands for bin 40000.
      const qint16 *psBin = iLine == 0 ? stCriteria.asUpperBin : stCriteria.asLowerBin;
      if (bActive)
        for (quint16 j = 0; j < usCount && ulStored < aulCapacity[iSlot]; ++j)
          pPoints[ulStored++] = {qint32(quint16(psBin[j])), Raw_Level(pfLevel[j])};
    }
    // An inactive line stores nothing, which empties its slot.
    aulLoaded[iSlot] = aulCount[iSlot] = ulStored;
  }
}

// ---- carriers -------------------------------------------------------------------

void CWidgetSpectrum::Raw_Set_Carriers(const StructMeasureCarrier *pstList, quint32 ulCount)
{
  ulCarrierCount = 0;
  // The table limit counts accepted carriers, not list entries; an entry skipped below takes no
  // place.
  for (quint32 i = 0; i < ulCount && ulCarrierCount < SPECTRUM_VIEW_CARRIERS; ++i)
  {
    const StructMeasureCarrier &stEntry = pstList[i];
    const quint64 ullCentre = stEntry.ullFrequency;
    switch (stEntry.ucKind)
    {
    case MeasurementSubKind_Carrier:
    {
      quint64 ullBandwidth = 0;
      // memcpy because the byte array need not be aligned for a quint64.
      std::memcpy(&ullBandwidth, stEntry.aucData1 + 16, sizeof(ullBandwidth));
      // A half bandwidth above the centre would wrap the unsigned start frequency round to a huge
      // value.
      if (ullBandwidth == 0 || ullBandwidth / 2 > ullCentre)
        break;
      Raw_Add_Carrier(ullCentre - ullBandwidth / 2, ullCentre + ullBandwidth / 2, SpectrumSlot_Carrier, tr("Carrier"));
      break;
    }
    case MeasurementSubKind_Tetra:
    {
      quint16 ausCode[3];
      std::memcpy(ausCode, stEntry.aucData1, sizeof(ausCode));
      // These carriers get a fixed width of 25 kHz, so a centre of 390250000 gives 390237500 to
      // 390262500. A centre below half that width would wrap.
      if (ullCentre < 12500)
        break;
      Raw_Add_Carrier(ullCentre - 12500, ullCentre + 12500, SpectrumSlot_Mcch,
                      QString::asprintf("TETRA: MCC:%u,MNC:%u,LA:%u", unsigned(ausCode[0]), unsigned(ausCode[1]),
                                        unsigned(ausCode[2])));
      break;
    }
    case MeasurementSubKind_Dmr:
      if (ullCentre < 6250)
        break;
      Raw_Add_Carrier(ullCentre - 6250, ullCentre + 6250, SpectrumSlot_Dmr, QStringLiteral("DMR"));
      break;
    default:
      break;
    }
  }
}

bool CWidgetSpectrum::Raw_Add_Carrier(quint64 ullStart, quint64 ullStop, quint8 ucSlot, const QString &clstrText)
{
  if (ulCarrierCount >= SPECTRUM_VIEW_CARRIERS)
    return false; // carriers beyond the view's table are not shown
  // The entry stays in the table even if Raw_Add_CarrierCurve finds nothing to draw, for example
  // because the carrier reaches beyond the span.
  StructSpectrumCarrier &st = stCarrier[ulCarrierCount++];
  st.ullStart = ullStart;
  st.ullStop = ullStop;
  st.ucSlot = ucSlot;
  DrawXy_SetText(st.wszText, clstrText);
  Raw_Add_CarrierCurve(st);
  return true;
}

// Turns a carrier's frequencies into inclusive bins of slot 0. A carrier that is not wholly inside
// the shown span gives false, and so does an empty spectrum.
bool CWidgetSpectrum::Raw_Get_BinRange(const StructSpectrumCarrier &st, qint32 &lFirst, qint32 &lLast) const
{
  const quint32 ulBins = aulCount[0];
  if (ulBins == 0 || st.ullStart < ullStartFrequency || st.ullStop > ullStopFrequency || st.ullStop < st.ullStart)
    return false;
  const double dWidth = Raw_BinWidth();
  if (dWidth <= 0.0)
    return false;
  // With 2000 bins over 500 kHz a bin is 250 Hz wide, so 390237500 to 390262500 gives bins 950 to
  // 1050. A carrier ending at the span's end would give 2000 and is held at 1999.
  const qint64 llFirst = qMax<qint64>(0, llround(double(st.ullStart - ullStartFrequency) / dWidth));
  const qint64 llLast = qMin<qint64>(llround(double(st.ullStop - ullStartFrequency) / dWidth), qint64(ulBins) - 1);
  lFirst = qint32(qMin<qint64>(llFirst, qint64(ulBins) - 1));
  lLast = qint32(llLast);
  if (dWidth > double(st.ullStop - st.ullStart) / 2.0)
  {
    // Narrower than two bins: three bins around the strongest one.
    const StructDrawXyPoint *pPoints = apPoints[0];
    qint32 lBest = lFirst;
    qint32 lBestLevel = DRAWXY_NONE;
    // Among equal levels the later bin wins. If all levels are missing, the first bin stays the
    // choice.
    for (qint32 b = lFirst; b <= qMax(lFirst, lLast); ++b)
      if (pPoints[b].iY != DRAWXY_NONE && (lBestLevel == DRAWXY_NONE || pPoints[b].iY >= lBestLevel))
      {
        lBest = b;
        lBestLevel = pPoints[b].iY;
      }
    // At the edge of the spectrum the three bins shrink to those that exist: a strongest bin of 0
    // gives bins 0 and 1.
    lFirst = qMax(lBest - 1, 0);
    lLast = qMin(lBest + 1, qint32(ulBins) - 1);
  }
  return lFirst <= lLast;
}

// Appends the carrier's part of the spectrum to its slot as an outline that starts and ends at the
// bottom level. Bins 950 to 1050 with all levels present give 101 points plus the two feet.
void CWidgetSpectrum::Raw_Add_CarrierCurve(const StructSpectrumCarrier &st)
{
  qint32 lFirst = 0;
  qint32 lLast = 0;
  const int iSlot = st.ucSlot;
  // Slot 0 is the source of the points and slots from 6 up hold other curves, so a carrier must
  // not append to them.
  if (iSlot <= 0 || iSlot >= 6 || !apPoints[iSlot] || !Raw_Get_BinRange(st, lFirst, lLast))
    return;
  StructDrawXyPoint *pPoints = apPoints[iSlot];
  const quint32 ulCapacity = aulCapacity[iSlot];
  quint32 &ulCount = aulCount[iSlot];
  const auto Append = [&](const StructDrawXyPoint &stPoint)
  {
    if (ulCount >= ulCapacity)
      return false; // the slot is full: the curve stops here
    pPoints[ulCount++] = stPoint;
    return true;
  };
  // Several carriers share a slot; a point without a level separates this one from the one before.
  if (ulCount > 0 && !Append({pPoints[ulCount - 1].iX, DRAWXY_NONE}))
    return;
  bool bAny = false;
  for (qint32 b = lFirst; b <= lLast; ++b)
  {
    const StructDrawXyPoint &stPoint = apPoints[0][b];
    if (stPoint.iY == DRAWXY_NONE)
      continue;
    // The first foot stands at the first bin that has a level, which may lie after lFirst.
    if (!bAny && !Append({b, lLevelBottom}))
      return;
    bAny = true;
    if (!Append(stPoint))
      return;
  }
  if (bAny)
    Append({lLast, lLevelBottom});
}

// ---- selection ------------------------------------------------------------------

void CWidgetSpectrum::Raw_Restore_Selection()
{
  // Needs the new key and the new span to be in place: the key finds the entry and the span turns
  // its bins into frequencies.
  const StructSpectrumSelection *pstCached = pSelectionCache->object(ullSelectionKey);
  if (pstCached && pstCached->lStartBin != DRAWXY_NONE && pstCached->lEndBin != DRAWXY_NONE)
  {
    pDraw->iSelBinStart = pstCached->lStartBin;
    pDraw->iSelBinEnd = pstCached->lEndBin;
    // The bins may be stored in either order. They are sorted for the frequencies only; the
    // painter gets them as stored.
    const quint64 ullLow = Raw_BinToFrequency(qMin(pstCached->lStartBin, pstCached->lEndBin));
    const quint64 ullHigh = Raw_BinToFrequency(qMax(pstCached->lStartBin, pstCached->lEndBin));
    pDraw->ullSelBandwidth = ullHigh - ullLow;
    pDraw->ullSelCenter = ullLow + pDraw->ullSelBandwidth / 2;
    return;
  }
  // Listeners hear of a dropped selection only if there was one. Restoring from the cache emits
  // nothing.
  if (pDraw->iSelBinStart != DRAWXY_NONE && pDraw->iSelBinEnd != DRAWXY_NONE)
    emit Signal_SelectRangeNew(0, 0);
  pDraw->iSelBinStart = pDraw->iSelBinEnd = DRAWXY_NONE;
}

// ---- bins and frequencies ---------------------------------------------------------

bool CWidgetSpectrum::Raw_Get_SelectedRange(quint64 &ullLow, quint64 &ullHigh) const
{
  // On false the two outputs are left unchanged.
  if (pDraw->iSelBinStart == DRAWXY_NONE || pDraw->iSelBinEnd == DRAWXY_NONE)
    return false;
  ullLow = Raw_BinToFrequency(qMin(pDraw->iSelBinStart, pDraw->iSelBinEnd));
  ullHigh = Raw_BinToFrequency(qMax(pDraw->iSelBinStart, pDraw->iSelBinEnd));
  return true;
}

double CWidgetSpectrum::Raw_BinWidth() const
{
  // In double: an integer width is 0 for narrow spans and drifts over 4096 bins.
  if (aulLoaded[0] == 0 || ullStopFrequency <= ullStartFrequency)
    return 0.0;
  // Divides by the number of bins, not the steps between them: with 250 Hz bins from 390000000,
  // bin 1999 lies at 390499750, not at the stop frequency.
  return double(ullStopFrequency - ullStartFrequency) / double(aulLoaded[0]);
}

quint64 CWidgetSpectrum::Raw_BinToFrequency(qint32 lBin) const
{
  const double dWidth = Raw_BinWidth();
  const qint64 llOffset = llround(dWidth * double(lBin));
  // A negative bin may lie below the start frequency, but the result stops at 0 instead of
  // wrapping.
  if (llOffset < 0 && quint64(-llOffset) > ullStartFrequency)
    return 0;
  return quint64(qint64(ullStartFrequency) + llOffset);
}

qint32 CWidgetSpectrum::Raw_FrequencyToBin(quint64 ullFrequency) const
{
  const double dWidth = Raw_BinWidth();
  if (dWidth <= 0.0)
    return 0;
  // Frequencies below the start give bin 0. Those above the stop are not limited to the loaded
  // bins: at 250 Hz per bin, 390600000 gives 2400, so the caller must check before indexing.
  const double dBin = std::round(double(ullFrequency - qMin(ullStartFrequency, ullFrequency)) / dWidth);
  return qint32(qMin(dBin, double(INT32_MAX - 1)));
}

// ---- texts ----------------------------------------------------------------------

QString CWidgetSpectrum::Raw_FrequencyText(qint64 llFrequency)
{
  // Negating the smallest qint64 directly would overflow, hence the detour by one.
  const quint64 ullAbs = llFrequency < 0 ? quint64(-(llFrequency + 1)) + 1 : quint64(llFrequency);
  const qint64 llGiga = llFrequency / 1000000000LL;
  const quint64 ullMega = (ullAbs / 1000000ULL) % 1000ULL;
  const quint64 ullRest = ullAbs % 1000000ULL;
  const quint64 ullKilo = ullAbs % 1000ULL;
  QString clstrText;
  if (llGiga != 0)
  {
    clstrText = QString::asprintf("%lld", static_cast<long long>(llGiga));
    // No zeros are trimmed in this branch: 2412000000 gives "2.412 GHz", but 2412500000 gives
    // "2.412500 GHz".
    if (ullMega != 0 || ullRest != 0)
      clstrText += QString::asprintf(".%3.3llu", static_cast<unsigned long long>(ullMega));
    if (ullRest != 0)
      clstrText += QString::asprintf("%6.6llu", static_cast<unsigned long long>(ullRest));
    clstrText += QStringLiteral(" GHz");
  }
  else if (llFrequency / 1000000LL != 0)
  {
    clstrText = QString::asprintf("%lld", static_cast<long long>(llFrequency / 1000000LL));
    const unsigned long long r = ullRest;
    if (r != 0)
    {
      // Tests the largest divisor first to drop trailing zeros, while the fixed widths keep
      // leading ones: 389512500 leaves 512500 and gives "389.5125 MHz", and 389012500 gives
      // "389.0125 MHz".
      if (r % 100000 == 0)
        clstrText += QString::asprintf(".%1.1llu", r / 100000);
      else if (r % 10000 == 0)
        clstrText += QString::asprintf(".%2.2llu", r / 10000);
      else if (r % 1000 == 0)
        clstrText += QString::asprintf(".%3.3llu", r / 1000);
      else if (r % 100 == 0)
        clstrText += QString::asprintf(".%4.4llu", r / 100);
      else if (r % 10 != 0)
        clstrText += QString::asprintf(".%6.6llu", r);
      else
        clstrText += QString::asprintf(".%5.5llu", r / 10);
    }
    clstrText += QStringLiteral(" MHz");
  }
  else
  {
    // This branch writes the sign for positive values too: 12500 gives "+12.5 kHz".
    clstrText = QString::asprintf("%+lld", static_cast<long long>(llFrequency / 1000LL));
    const unsigned long long k = ullKilo;
    if (k != 0)
    {
      if (k % 100 == 0)
        clstrText += QString::asprintf(".%llu", k / 100);
      else if (k % 10 != 0)
        clstrText += QString::asprintf(".%3.3llu", k);
      else
        clstrText += QString::asprintf(".%2.2llu", k / 10);
    }
    clstrText += QStringLiteral(" kHz");
  }
  // The only points above are decimal points: in the language shown.
  clstrText.replace(QLatin1Char('.'), Shown_DecimalPoint());
  return clstrText.left(31);
}

void CWidgetSpectrum::Raw_CarrierText(const StructSpectrumCarrier &st, QString &clstrText, QColor &clBackground) const
{
  const quint64 ullCentre = st.ullStart + (st.ullStop - st.ullStart) / 2;
  // Channels are 25 kHz apart and repeat every 4000, that is every 100 MHz. For 390250000 the sum
  // 390256250 divided by 25000 is 15610, which gives channel 3610.
  const quint64 ullChannel = ((ullCentre + 6250) / 25000) % 4000;
  const QString clstrFrequency = Raw_FrequencyText(qint64(ullCentre));
  const auto Channel = [&](const QString &clstrKind, int iColour)
  {
    clstrText = QStringLiteral("%1\n%2 %3").arg(clstrFrequency, clstrKind).arg(ullChannel);
    clBackground = aclColour[iColour];
  };
  switch (st.ucSlot)
  {
  case SpectrumSlot_Mcch:
    Channel(QStringLiteral("TETRA (MCCH)"), 10);
    break;
  case SpectrumSlot_Tch:
    Channel(QStringLiteral("TETRA (TCH)"), 12);
    break;
  case SpectrumSlot_Dmo:
    Channel(QStringLiteral("TETRA (DMO)"), 14);
    break;
  case SpectrumSlot_Dmr:
    Channel(QStringLiteral("DMR"), 16);
    break;
  default:
    clstrText = QStringLiteral("%1\n%2").arg(tr("Carrier found"), clstrFrequency);
    clBackground = aclColour[18];
    break;
  }
  const QString clstrOwn = DrawXy_Text(st.wszText);
  if (!clstrOwn.isEmpty())
    clstrText += QStringLiteral("\n%1").arg(clstrOwn);
}

QString CWidgetSpectrum::Raw_CurveValueText(int iIndex, qint32 lBin) const
{
  if (iIndex < 0 || iIndex >= SPECTRUM_VIEW_SLOTS || !apPoints[iIndex])
    return QString();
  const StructDrawXyPoint *pPoints = apPoints[iIndex];
  const quint32 ulCount = aulCount[iIndex];
  quint32 i = 0;
  // Finds the first point at or right of the bin, so points must be in rising X order. On a line
  // with gaps this reads the next point: with points at 0 and 10, bin 4 shows the level of 10.
  while (i < ulCount && pPoints[i].iX < lBin)
    ++i;
  if (i >= ulCount)
    return QString();
  qint32 lLevel = pPoints[i].iY;
  if (lLevel == DRAWXY_NONE || lLevel == 0x7FFFFFFF || lLevel == lLevelBottom)
  {
    // A carrier outline has two points at its first bin, the foot and then the real level, so the
    // second one is used. Left of the carrier the X values differ and the result is empty.
    if (i + 1 < ulCount && pPoints[i + 1].iX == lBin && pPoints[i + 1].iY != DRAWXY_NONE &&
        pPoints[i + 1].iY != 0x7FFFFFFF)
      lLevel = pPoints[i + 1].iY;
    else
      return QString();
  }
  const QString clstrName = DrawXy_Text(pSettings->stArea[iIndex].wszName);
  const QString clstrTitle = DrawXy_Text(pSettings->stAxisY.wszTitle);
  if (!clstrName.isEmpty())
    return tr("%1: %2 %3").arg(clstrName, Shown_Number(lLevel / 100.0, 'f', 2), clstrTitle);
  return QStringLiteral("%1 %2").arg(Shown_Number(lLevel / 100.0), clstrTitle);
}

void CWidgetSpectrum::Raw_Update_MarkerText(qint32 lBin, QString &clstrText, QColor &clBackground)
{
  clBackground = QColor(0xBBDDFF);
  // Hold mode keeps curves in slots 1 and 2 and has no carriers to name. Where carriers overlap,
  // the first one in the table supplies the text.
  if (ulMode == 0)
    for (quint32 i = 0; i < ulCarrierCount; ++i)
    {
      qint32 lFirst = 0;
      qint32 lLast = 0;
      if (Raw_Get_BinRange(stCarrier[i], lFirst, lLast) && lBin >= lFirst && lBin <= lLast)
      {
        Raw_CarrierText(stCarrier[i], clstrText, clBackground);
        return;
      }
    }
  clstrText = Raw_FrequencyText(qint64(Raw_BinToFrequency(lBin)));
  // The area index is also the slot index, so both must keep the same order. Curves without a
  // value at this bin add no line.
  for (int i = 0; i < pSettings->ucAreaCount && i < SPECTRUM_VIEW_SLOTS; ++i)
  {
    const QString clstrValue = Raw_CurveValueText(i, lBin);
    if (!clstrValue.isEmpty())
      clstrText += QStringLiteral("\n%1").arg(clstrValue);
  }
}

// ---- slots ----------------------------------------------------------------------

void CWidgetSpectrum::ReDraw()
{
  update();
}

void CWidgetSpectrum::Slot_SetType(const int lNewType)
{
  // paintGL draws filled curves for type 0 and unfilled ones for other values.
  lType = lNewType;
  update();
}

// ---- paint ----------------------------------------------------------------------

void CWidgetSpectrum::paintGL()
{
  // Colour changes are collected by this flag and reach the painter here, once per frame, however
  // many were set.
  if (bColoursChanged)
  {
    Raw_Apply_Colours(true);
    bColoursChanged = false;
  }
  // Read again on each frame, so a level range changed in the settings shows at the next paint.
  Raw_Take_LevelRange();
  // The frame is painted by the raster engine into one image and its
  // changed rows go into the widget's texture (see ViewFrameImage.h).
  {
    // The enclosing block ends this painter before ViewFrame_Upload reads the image.
    QPainter clPainter(&ViewFrame_Image(imgFrame, this));
    QStyleOption clOption;
    clOption.initFrom(this);
    clPainter.fillRect(rect(), palette().color(backgroundRole()));
    style()->drawPrimitive(QStyle::PE_Widget, &clOption, &clPainter, this);
    Raw_Token(TOKEN_PAINT_LOCK);
    // Raw_Paint reads the points, carriers and counts that the SetData calls replace, so it runs
    // under the same mutex.
    clMutex.lock();
    clPainter.setRenderHint(QPainter::Antialiasing, true);
    clPainter.fillRect(rect(), palette().color(backgroundRole()));
    bPaintOnScreen = true;
    Raw_Paint(&clPainter, QRect(QPoint(0, 0), size()), lType == 0);
    bPaintOnScreen = false;
    Raw_Token(TOKEN_PAINT_UNLOCK);
    clMutex.unlock();
  }
  // If the upload reports failure, the finished image is drawn onto the widget with an ordinary
  // painter instead.
  if (!ViewFrame_Upload(imgFrame, imgUpload, uiUploadTexture))
  {
    QPainter clScreen(this);
    clScreen.drawImage(QPoint(0, 0), imgFrame);
  }
}
