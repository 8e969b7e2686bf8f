// Peaks of the shown spectrum: carriers the peak finder picks out above the
// noise, peaks the operator pinned by clicking, and the frequency range the
// operator selected in the spectrum view.
#include "OndavisDocData.h"
#include "SpectrumAnalysis.h"

#include <QDateTime>
#include <cmath>
#include <cstring>

namespace
{
constexpr qint64 PEAK_AGE_MS = 500;   // an automatic peak not seen again this long goes (live view)
constexpr quint64 PIN_STEP_MIN = 100; // Hz, the least click tolerance

} // namespace

// Pinned peaks go together with the found ones, so a caller that only wants a fresh spectrum
// clears clPeakList itself, as Raw_Update_Peaks does.
void StructDocData::Raw_Clear_Peaks()
{
  clPeakList.clear();
  clManualPeakList.clear();
}

// Peaks belong to one pair of device and job. The pair is remembered in aulPeakLiveJob, so
// repeated calls for the same pair change nothing, and the first call with a different one drops
// the pins as well.
void StructDocData::Raw_Follow_PeakLiveJob(quint32 ulDeviceNr, quint32 ulJobNr)
{
  if (aulPeakLiveJob[0] == ulDeviceNr && aulPeakLiveJob[1] == ulJobNr)
    return;
  aulPeakLiveJob[0] = ulDeviceNr;
  aulPeakLiveJob[1] = ulJobNr;
  Raw_Clear_Peaks();
}

void COndavisDoc::Raw_Follow_LiveJob()
{
  if (!m_pData)
    return;
  quint32 ulDeviceNr = 0;
  quint32 ulJobNr = 0;
  Raw_Get_LiveJob(ulDeviceNr, ulJobNr);
  m_pData->Raw_Follow_PeakLiveJob(ulDeviceNr, ulJobNr);
}

// Searches the levels in afPeakWork, which the caller must fill with ulCount values first. The
// carriers are left in astCarrier until the next call overwrites them, and the result is how many
// entries may be read. An empty or reversed range, a count of zero or above SEARCH_LINE_BINS, or a
// missing noise level gives 0.
int COndavisDoc::Raw_Find_Peaks(quint64 ullFirstHz, quint64 ullLastHz, quint32 ulCount, float fMinSnr, quint32 ulMinBw)
{
  if (!m_pData || ulCount == 0 || ulCount > quint32(SEARCH_LINE_BINS) || ullLastHz <= ullFirstHz)
    return 0;
  StructDocData &d = *m_pData;
  // The exact spacing: whole hertz put labels bins away at fine resolutions.
  const StructFloatArray stArray{d.afPeakWork, ulCount, double(ullLastHz - ullFirstHz) / ulCount};
  const float fNoise = stArray.NoiseLevel();
  if (fNoise == MONITOR_LEVEL_MISSING)
    return 0;
  StructCarrierList stList{fMinSnr, ulMinBw, d.astCarrier, 0, SPECTRUM_PEAK_CARRIERS};
  stArray.FindCarriers(ullFirstHz, fNoise, stList);
  // The cap keeps the loops of the callers inside astCarrier should ulFound exceed its room.
  return int(qMin(stList.ulFound, quint32(SPECTRUM_PEAK_CARRIERS)));
}

// Merges one carrier into the peak list: an entry it overlaps is replaced in place, otherwise the
// carrier is appended. An automatic carrier that covers a pinned frequency is entered as a found
// pin instead.
void COndavisDoc::Raw_Add_Peak(const StructCarrier &stCarrier, quint8 ucKind)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  const quint64 ullHalf = stCarrier.ulWidth / 2;
  // Unsigned subtraction would wrap near 0 Hz, so the lower edge stops at 0: centre 100 and width
  // 300 give the edges 0 and 250.
  const quint64 ullLow = stCarrier.ullCenter > ullHalf ? stCarrier.ullCenter - ullHalf : 0;
  const quint64 ullHigh = stCarrier.ullCenter + ullHalf;
  if (ucKind == SpectrumPeak_Auto)
  {
    for (StructManualPeak &stPin : d.clManualPeakList)
    {
      if (stPin.ullFrequency >= ullLow && stPin.ullFrequency <= ullHigh)
      {
        // The pin takes over the measured width. Slot_AddRemove_Peak uses it as click tolerance,
        // and a later entry for a pin that is not found repeats it.
        stPin.ulBandwidth = stCarrier.ulWidth;
        stPin.ucFound = 1;
        ucKind = SpectrumPeak_Found;
        // Only the first pin under the carrier is settled here. A second one stays open and is
        // matched by the later pass in Raw_Update_Peaks.
        break;
      }
    }
  }
  StructSpectrumPeak stNew;
  stNew.ullFrequency = stCarrier.ullCenter;
  stNew.fPeak = stCarrier.fPeak;
  stNew.ulBandwidth = stCarrier.ulWidth;
  stNew.fPower = stCarrier.fPower;
  stNew.ucKind = ucKind;
  // The time of this call, not of the measurement, because the ageing in Raw_Update_Peaks compares
  // with the same clock.
  stNew.tLastSeen = QDateTime::currentMSecsSinceEpoch();
  for (StructSpectrumPeak &stEntry : d.clPeakList)
  {
    // An eighth of the old width is allowed on either side, so a drifting carrier replaces its
    // entry. An entry at 1000000 Hz, 8000 Hz wide, allows 1000 Hz and is still replaced by a
    // carrier whose lower edge is at 1000500 Hz.
    const quint64 ullEighth = stEntry.ulBandwidth / 8;
    if (stEntry.ullFrequency + ullEighth >= ullLow && stEntry.ullFrequency <= ullHigh + ullEighth)
    {
      stEntry = stNew;
      return;
    }
  }
  d.clPeakList.append(stNew);
}

// Works in a fixed order: the automatic carriers come first and may settle pins, then the pins
// still open are looked up, and last the live list is aged.
void COndavisDoc::Raw_Update_Peaks(const StructSettingsData &stOptions, const StructMonitorMeasurement &stMeasurement)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  const bool bLive = ActiveView() == 1;
  if (Analysis_IsSpectrum(stMeasurement))
  {
    // Outside the live view the list shows one spectrum only. In the live view the entries stay
    // and leave by age, which bridges spectra where a carrier is briefly not found.
    if (!bLive)
      d.clPeakList.clear();
    for (StructManualPeak &stPin : d.clManualPeakList)
      stPin.ucFound = 0;
    const quint32 ulCount = stMeasurement.stSpectrum.ulValueCount;
    const bool bFinder = stOptions.lPeakFinder != 0;
    if ((bFinder || !d.clManualPeakList.isEmpty()) && ulCount <= quint32(SEARCH_LINE_BINS))
    {
      // Raw_Find_Peaks reads its levels from afPeakWork, so this copy must come before either
      // search. The count check above bounds it.
      std::memcpy(d.afPeakWork, stMeasurement.stSpectrum.afValues, ulCount * sizeof(float));
      const quint64 ullFirst = stMeasurement.ullFreqStart;
      const quint64 ullLast = stMeasurement.ullFreqStop;
      const float fMinSnr = float(stOptions.lPeakMinSnr);
      const quint32 ulMinBw = quint32(qMax(0, stOptions.lPeakMinBw));
      if (bFinder)
      {
        const int iFound = Raw_Find_Peaks(ullFirst, ullLast, ulCount, fMinSnr, ulMinBw);
        for (int i = 0; i < iFound; ++i)
          Raw_Add_Peak(d.astCarrier[i], SpectrumPeak_Auto);
      }
      bool bOpen = false;
      for (const StructManualPeak &stPin : d.clManualPeakList)
        bOpen = bOpen || stPin.ucFound == 0;
      // With the peak finder switched off this is the only search, so pins are still followed
      // while no automatic peaks are listed.
      if (bOpen)
      {
        // The pinned peaks take the peak finder's thresholds.
        const int iFound = Raw_Find_Peaks(ullFirst, ullLast, ulCount, fMinSnr, ulMinBw);
        for (int p = 0; p < d.clManualPeakList.size(); ++p)
        {
          if (d.clManualPeakList.at(p).ucFound != 0)
            continue;
          const quint64 ullPin = d.clManualPeakList.at(p).ullFrequency;
          int iHit = -1;
          for (int i = 0; i < iFound && iHit < 0; ++i)
          {
            const StructCarrier &stCarrier = d.astCarrier[i];
            const quint64 ullHalf = stCarrier.ulWidth / 2;
            const quint64 ullLow = stCarrier.ullCenter > ullHalf ? stCarrier.ullCenter - ullHalf : 0;
            if (ullPin >= ullLow && ullPin <= stCarrier.ullCenter + ullHalf)
              iHit = i;
          }
          StructManualPeak &stPin = d.clManualPeakList[p];
          // Here ucFound means that the pin is dealt with for this spectrum. It is set even when
          // no carrier covers the pin; the kind of the list entry tells the two cases apart.
          stPin.ucFound = 1;
          if (iHit >= 0)
          {
            stPin.ulBandwidth = d.astCarrier[iHit].ulWidth;
            Raw_Add_Peak(d.astCarrier[iHit], SpectrumPeak_Found);
          }
          else
          {
            const StructCarrier stMissing{stPin.ullFrequency, MONITOR_LEVEL_MISSING, stPin.ulBandwidth, 0.0f};
            Raw_Add_Peak(stMissing, SpectrumPeak_NotFound);
          }
        }
      }
    }
  }
  if (bLive)
  {
    // Ageing also runs when the measurement is no spectrum, and it applies to entries of every
    // kind. At a clock of 10000 ms an entry last seen at 9499 goes and one at 9500 stays.
    const qint64 tOldest = QDateTime::currentMSecsSinceEpoch() - PEAK_AGE_MS;
    d.clPeakList.removeIf([tOldest](const StructSpectrumPeak &stPeak) { return stPeak.tLastSeen < tOldest; });
  }
}

// A click toggles: it removes the pins within reach, and only when there were none does it add a
// new one.
void COndavisDoc::Slot_AddRemove_Peak(qulonglong ullFrequency)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  {
    QMutexLocker clLock(&m_clMutex);
    // Must come before the comparison with the pins, or a click could hit a pin left from another
    // live job.
    Raw_Follow_LiveJob();
    const StructViewData &stSet = d.astView[ActiveView()];
    if (stSet.stRecord.eKind != MonitorFileFormat_Measurement)
      return;
    const StructMonitorMeasurement &stShown = stSet.stRecord.stMeasurement;
    const quint32 ulCount = stShown.stSpectrum.ulValueCount;
    if (!Analysis_IsSpectrum(stShown) || ulCount == 0 || stShown.ullFreqStop <= stShown.ullFreqStart)
      return;
    const double dStep = std::round(double(stShown.ullFreqStop - stShown.ullFreqStart) / double(ulCount));
    // The tolerance is one bin, but at least PIN_STEP_MIN: 1000000 Hz over 4000 bins gives 250 Hz,
    // while bins of 40 Hz still give 100 Hz.
    const qint64 llStep = qMax(qint64(PIN_STEP_MIN), qint64(dStep));
    // Signed arithmetic: a click near 0 Hz must not wrap.
    const qint64 llClick = qint64(ullFrequency);
    const qsizetype iBefore = d.clManualPeakList.size();
    d.clManualPeakList.removeIf(
        [llClick, llStep](const StructManualPeak &stPin)
        {
          const qint64 llPin = qint64(stPin.ullFrequency);
          const qint64 llWidth = stPin.ulBandwidth != 0 ? qint64(stPin.ulBandwidth) : llStep;
          // For a pin at 1000000 Hz without a width and a step of 100 Hz, clicks from 999850 to
          // 1000150 Hz remove it. A pin with a known width is reached over a correspondingly wider
          // span.
          return llClick - llStep / 2 <= llPin + llWidth && llClick + llStep >= llPin - llWidth / 2;
        });
    if (d.clManualPeakList.size() == iBefore)
    {
      // When the list is full, the oldest pin makes room for the new one.
      while (d.clManualPeakList.size() >= SPECTRUM_PEAK_PINS)
        d.clManualPeakList.removeFirst();
      StructManualPeak stPin;
      stPin.ullFrequency = ullFrequency;
      d.clManualPeakList.append(stPin);
    }
  }
  Raw_Update_Views(0, true, 0);
}

void COndavisDoc::Slot_Spectrum_SelectRangeNew(qulonglong ullCenter, qulonglong ullBandWdith)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  qint64 tShown = 0;
  {
    QMutexLocker clLock(&m_clMutex);
    const StructViewData &stSet = d.astView[ActiveView()];
    if (stSet.stItem.AssignRecordNr == 0 || stSet.stItem.MeasureTime == 0)
      return;
    tShown = stSet.stItem.MeasureTime;
    const quint64 ullHalf = ullBandWdith / 2;
    const quint64 ullStart = ullCenter > ullHalf ? ullCenter - ullHalf : 0;
    // Counting from the clamped start keeps the full width near 0 Hz: centre 100 and width 300
    // select 0 to 300.
    const quint64 ullStop = ullStart + ullBandWdith;
    StructRssiTimeData &stCache = d.stRssiTime;
    // Selecting the same range again skips the Reset of stRssiTime.
    if (ullStart != stCache.ullSelectStart || ullStop != stCache.ullSelectStop)
    {
      stCache.ullSelectStart = qMin(ullStart, ullStop);
      stCache.ullSelectStop = qMax(ullStart, ullStop);
      stCache.SelectRange();
      stCache.Reset();
    }
  }
  // A running search is compared again with the new range by the forced
  // preparation, which rebuilds the lines and reports a hit.
  if (d.bSearchActive || d.stSettings.lActiveTool == 2)
    Raw_Update_Views(tShown, true, 0);
}
