/*
 * Gathers measurements into running minima, maxima and power sums and turns them into three
 * results: hold spectra, level over time and level density. Add does the gathering; the first
 * spectrum it accepts fixes the axis and the bins, and later ones on another axis are skipped. The
 * Make methods only read the gathered state, so they can be called in any order and repeatedly,
 * and return false while nothing was taken. The first and last stored times are treated as oldest
 * and newest, so measurements have to be added in ascending time.
 */
#include "SummaryData.h"

#include "ShownNumbers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// 10^(level / 10) in single precision: the sums are kept in double, and a
// float's 7 digits are far below what a level in tenths of a dB carries.
inline float Raw_Power(float fLevel)
{
  // The factor is ln(10) / 10, which turns the power of ten into a plain exp: -30 dB gives
  // exp(-6.908) = 0.001.
  return std::exp(fLevel * 0.230258509f);
}

float Raw_Level(double dPower)
{
  // Far below any receiver's floor; matches the floor of the live averages.
  return dPower > 0.0 ? float(10.0 * std::log10(dPower)) : -200.0f;
}

} // namespace

bool Summary_IsMissing(float fLevel)
{
  // NaN and infinity count as missing as well, since a single one added to a bin's power sum would
  // spoil that bin's mean for good.
  return fLevel == MONITOR_LEVEL_MISSING || !std::isfinite(fLevel);
}

CSummaryAccumulator::CSummaryAccumulator(const StructSummaryRange &stRange) : m_stRange(stRange)
{
  // Start before stop keeps the point count in Add (last - first + 1) at 1 or more.
  if (m_stRange.ullFreqStop < m_stRange.ullFreqStart)
    std::swap(m_stRange.ullFreqStart, m_stRange.ullFreqStop);
}

quint32 CSummaryAccumulator::RunCount(quint32 ulMeasurements)
{
  return qMin(ulMeasurements, quint32(RSSI_TIME_ENTRIES));
}

bool CSummaryAccumulator::Add(const StructMonitorMeasurement &stMeasurement)
{
  const StructMeasurementSpectrum &stSpectrum = stMeasurement.stSpectrum;
  const bool bSpectrum = stMeasurement.ucSubKind >= 1 && stMeasurement.ucSubKind <= 5 && stSpectrum.ulValueCount > 0 &&
                         stSpectrum.ulValueCount <= MEASUREMENT_SPECTRUM_VALUES &&
                         stMeasurement.ullFreqStop > stMeasurement.ullFreqStart;
  if (!bSpectrum || stMeasurement.tMeasureTime < m_stRange.tStart || stMeasurement.tMeasureTime > m_stRange.tEnd)
  {
    ++m_ulSkipped;
    return false;
  }
  if (!m_bStarted)
  {
    // Bins of an axis from 100 to 101 MHz with 1000 values are 1000 Hz wide. A range of 100.25 to
    // 100.5 MHz then gives bins 250 and 500, both included: 251 points.
    const double dBin = double(stMeasurement.ullFreqStop - stMeasurement.ullFreqStart) / stSpectrum.ulValueCount;
    const auto Raw_Bin = [&](quint64 ullFrequency)
    {
      const double dAt = (double(ullFrequency) - double(stMeasurement.ullFreqStart)) / dBin;
      return qBound<qint64>(0, qint64(std::floor(dAt)), qint64(stSpectrum.ulValueCount) - 1);
    };
    // A range off the axis still gets the bins nearest to it.
    const qint64 llFirst = Raw_Bin(m_stRange.ullFreqStart);
    const qint64 llLast = Raw_Bin(m_stRange.ullFreqStop);
    m_bStarted = true;
    m_ullAxisStart = stMeasurement.ullFreqStart;
    m_ullAxisStop = stMeasurement.ullFreqStop;
    m_ulAxisCount = stSpectrum.ulValueCount;
    m_ulFirstBin = quint32(llFirst);
    m_ulPoints = quint32(llLast - llFirst + 1);
    // Serves later as the template for the hold records and supplies the receiver number and
    // duration of the results; the dBm flag likewise comes from this measurement alone.
    m_stFirst = stMeasurement;
    m_bDbm = (stSpectrum.ulFlags & MEASUREMENT_FLAG_DBM) != 0;
    m_afMin.assign(m_ulPoints, FLT_MAX);
    m_afMax.assign(m_ulPoints, -FLT_MAX);
    m_adPower.assign(m_ulPoints, 0.0);
    m_aulCount.assign(m_ulPoints, 0);
  }
  else if (stMeasurement.ullFreqStart != m_ullAxisStart || stMeasurement.ullFreqStop != m_ullAxisStop ||
           stSpectrum.ulValueCount != m_ulAxisCount)
  {
    ++m_ulSkipped;
    return false;
  }

  const float *pfValues = stSpectrum.afValues + m_ulFirstBin;
  float fMin = FLT_MAX;
  float fMax = -FLT_MAX;
  double dPowerSum = 0.0;
  quint32 ulPresent = 0;
  for (quint32 i = 0; i < m_ulPoints; ++i)
  {
    const float fValue = pfValues[i];
    if (Summary_IsMissing(fValue))
      continue;
    m_afMin[i] = std::min(m_afMin[i], fValue);
    m_afMax[i] = std::max(m_afMax[i], fValue);
    const double dPower = Raw_Power(fValue);
    m_adPower[i] += dPower;
    ++m_aulCount[i];
    fMin = std::min(fMin, fValue);
    fMax = std::max(fMax, fValue);
    dPowerSum += dPower;
    ++ulPresent;
  }
  // A trace with a hole would draw a level where none was measured.
  if (ulPresent == m_ulPoints)
    Raw_Add_Trace(pfValues, fMax);
  // These four lists grow together, one entry per measurement, and share their index. A
  // measurement with all levels missing is entered too; its power of -1, which no real mean can
  // have, marks it for MakeLevelOverTime.
  m_atTime.push_back(stMeasurement.tMeasureTime);
  m_afTimeMin.push_back(ulPresent ? fMin : MONITOR_LEVEL_MISSING);
  m_afTimeMax.push_back(ulPresent ? fMax : MONITOR_LEVEL_MISSING);
  m_adTimePower.push_back(ulPresent ? dPowerSum / ulPresent : -1.0);
  return true;
}

// Every DensityStride-th spectrum becomes a trace; when the traces would
// outgrow DensityBytes every second one goes and the stride doubles, so the
// kept ones stay evenly spread over the range.
void CSummaryAccumulator::Raw_Add_Trace(const float *pfValues, float fMax)
{
  // The seen count rises for skipped spectra as well: with a stride of 4 the numbers 0, 4, 8 are
  // kept.
  if (m_ulDensitySeen++ % m_ulDensityStride != 0)
    return;
  const qsizetype nPoints = qsizetype(m_ulPoints);
  if (m_clLevels.size() + nPoints > DensityBytes)
  {
    // With spectra 0 to 6 kept at stride 1, spectrum 7 overflows: 0, 2, 4, 6 stay, the stride
    // becomes 2 and 7 itself is dropped. Had 0 to 7 been kept, spectrum 8 would be stored.
    const qsizetype nTraces = m_clLevels.size() / nPoints;
    char *pc = m_clLevels.data();
    qsizetype nKept = 0;
    for (qsizetype k = 0; k < nTraces; k += 2, ++nKept)
      if (k != nKept)
        std::memmove(pc + nKept * nPoints, pc + k * nPoints, size_t(nPoints));
    m_clLevels.resize(nKept * nPoints);
    m_ulDensityStride *= 2;
    // This one lies between two kept ones unless the seen count says otherwise.
    if ((m_ulDensitySeen - 1) % m_ulDensityStride != 0)
      return;
  }
  // Comes before the resize, because it shifts every stored byte and takes an empty buffer for the
  // first trace.
  Raw_Rebase_Levels(fMax);
  const qsizetype nTrace = m_clLevels.size();
  if (nTrace + nPoints > m_clLevels.capacity())
    m_clLevels.reserve(
        std::min(std::max(2 * m_clLevels.capacity(), nTrace + nPoints), std::max(DensityBytes, nTrace + nPoints)));
  m_clLevels.resize(nTrace + nPoints);
  qint8 *pcTrace = reinterpret_cast<qint8 *>(m_clLevels.data()) + nTrace;
  for (quint32 i = 0; i < m_ulPoints; ++i)
    // Rounded halves away from zero; far below the strongest level they stop at the bottom.
    pcTrace[i] = qint8(std::clamp(std::round(pfValues[i]) - float(m_iLevelBase), -128.0f, 127.0f));
}

// The density keeps a level in eight bits as its distance from a base: the
// strongest level taken so far, some headroom above it, is the top of the
// range. A stronger trace moves the base up and the kept levels down.
void CSummaryAccumulator::Raw_Rebase_Levels(float fMax)
{
  constexpr int iHeadroom = 24; // dB above the strongest level before the next move
  if (!std::isfinite(fMax))
    return;
  const int iTop = int(std::lround(fMax));
  const bool bFirst = m_clLevels.isEmpty();
  if (!bFirst && iTop - m_iLevelBase <= 127)
    return;
  // With a strongest level of -20 dB the first base is -20 + 24 - 127 = -123, so -20 is kept as
  // 103 and levels up to 4 dB still fit. A trace with 5 dB moves the base to -98; the shift of 25
  // turns 103 into 78, again -20 dB.
  const int iBase = iTop + iHeadroom - 127;
  const int iShift = iBase - m_iLevelBase;
  m_iLevelBase = iBase;
  if (bFirst)
    return;
  qint8 *pc = reinterpret_cast<qint8 *>(m_clLevels.data());
  // A move raises the base by at least 25, so only the lower end needs a limit. A level pushed to
  // -128 stays at the bottom and loses its true distance.
  for (qsizetype i = 0; i < m_clLevels.size(); ++i)
    pc[i] = qint8(std::max(-128, int(pc[i]) - iShift));
}

void CSummaryAccumulator::Raw_Fill_Common(StructMeasResult &stOut, qint32 lKind) const
{
  stOut.Clear();
  stOut.lKind = lKind;
  StructSqlMeasureItemNoBlob &stItem = stOut.stItem;
  stItem.MeasureTime = m_atTime.empty() ? m_stRange.tStart : m_atTime.back();
  stItem.LocationNr = m_stRange.ulLocationNr;
  stItem.AssignRecordNr = m_stRange.ulAssignRecordNr;
  stItem.SdrNr = m_stFirst.ulSdrNr;
  stItem.RecordCfgType = m_stFirst.ucSubKind;
  stItem.MeasureFreq1 = m_ullAxisStart;
  stItem.MeasureFreq2 = m_ullAxisStop;
  stItem.MeasureTemp = -128;
  const double dBin = m_ulAxisCount ? double(m_ullAxisStop - m_ullAxisStart) / m_ulAxisCount : 0.0;
  // Lower edge of the first bin and upper edge of the last, so on the bin grid and not the
  // requested frequencies: bins 250 to 500 of a 100 to 101 MHz axis with 1000 values give 100.25
  // to 100.501 MHz.
  stOut.ullFreqFirst = m_ullAxisStart + quint64(std::llround(dBin * m_ulFirstBin));
  stOut.ullFreqLast = m_ullAxisStart + quint64(std::llround(dBin * (m_ulFirstBin + m_ulPoints)));
  stOut.tWindowStart = m_stRange.tStart;
  stOut.tWindowEnd = m_stRange.tEnd;
  StructMeasPayloadHead &stHead = stOut.uPayload.stHead;
  stHead.ullFreqFirst = stOut.ullFreqFirst;
  stHead.ullFreqLast = stOut.ullFreqLast;
  stHead.tFirst = m_atTime.empty() ? 0 : m_atTime.front();
  stHead.tLast = m_atTime.empty() ? 0 : m_atTime.back();
  stHead.usDuration = quint16(qMin(m_stFirst.ulDuration, quint32(0xFFFF)));
  stHead.ucFlags = quint8(m_bDbm ? 0x02 : 0x00);
  stOut.clText = Title(lKind);
}

bool CSummaryAccumulator::MakeHold(StructMeasResult &stOut) const
{
  if (m_atTime.empty())
    return false;
  Raw_Fill_Common(stOut, MeasResult_Spectrum);
  StructMeasResultSpectrum &stSpectrum = stOut.uPayload.stSpectrum;
  const auto Raw_Record = [&](StructMonitorFileFormat &stRecord, const float *pfValues)
  {
    std::memset(static_cast<void *>(&stRecord), 0, sizeof(stRecord));
    stRecord.eKind = MonitorFileFormat_Measurement;
    StructMonitorMeasurement &stMeasurement = stRecord.stMeasurement;
    stMeasurement = m_stFirst;
    stMeasurement.tMeasureTime = m_atTime.back();
    stMeasurement.ullFreqStart = stOut.ullFreqFirst;
    stMeasurement.ullFreqStop = stOut.ullFreqLast;
    StructMeasurementSpectrum &stValues = stMeasurement.stSpectrum;
    stValues.usSegmentCount = 1;
    stValues.usSegmentIndex = 0;
    stValues.ullSegmentStart = stOut.ullFreqFirst;
    stValues.ullSegmentStop = stOut.ullFreqLast;
    stValues.ulCarrierCount = 0;
    stValues.ulValueCount = m_ulPoints;
    // Removes the levels that came with the copied first measurement; those from m_ulPoints on
    // would otherwise remain as stray values.
    std::fill(std::begin(stValues.afValues), std::end(stValues.afValues), MONITOR_LEVEL_MISSING);
    // A bin that never had a level keeps the marker in every hold.
    for (quint32 i = 0; i < m_ulPoints; ++i)
      if (m_aulCount[i] > 0)
        stValues.afValues[i] = pfValues ? pfValues[i] : Raw_Level(m_adPower[i] / double(m_aulCount[i]));
  };
  Raw_Record(stSpectrum.stMinHold, m_afMin.data());
  Raw_Record(stSpectrum.stMaxHold, m_afMax.data());
  Raw_Record(stSpectrum.stShown, nullptr);
  return true;
}

bool CSummaryAccumulator::MakeLevelOverTime(StructMeasResult &stOut) const
{
  if (m_atTime.empty())
    return false;
  Raw_Fill_Common(stOut, MeasResult_RssiTime);
  StructRssiTimeSeries &stSeries = stOut.uPayload.stRssiTime;
  const quint32 ulTaken = Taken();
  const quint32 ulRuns = RunCount(ulTaken);
  // Runs of equal time: a run never reaches across a pause, and one without
  // a measurement is left out.
  const qint64 tFirst = m_atTime.front();
  // The added 1 keeps the newest measurement inside the last run, since its distance from the
  // first stays below the span.
  const double dSpan = double(qMax<qint64>(1, m_atTime.back() - tFirst + 1));
  const auto Raw_Run = [&](size_t n)
  {
    // Up to 4096 measurements get a run each. Beyond that the time decides: over a span of 100000
    // ms, one at 50000 ms falls into run 50000 * 4096 / 100000 = 2048.
    return ulTaken == ulRuns ? quint32(n)
                             : quint32(qMin(double(ulRuns - 1), double(m_atTime[n] - tFirst) * ulRuns / dSpan));
  };
  quint32 ulEntries = 0;
  for (size_t nFrom = 0; nFrom < m_atTime.size() && ulEntries < ulRuns;)
  {
    const quint32 ulRun = Raw_Run(nFrom);
    size_t nTo = nFrom + 1;
    // Only neighbours are joined, which suffices because the run number never falls as time rises.
    while (nTo < m_atTime.size() && Raw_Run(nTo) == ulRun)
      ++nTo;
    float fMax = -FLT_MAX;
    float fMin = FLT_MAX;
    double dPower = 0.0;
    quint32 ulWithLevels = 0;
    for (size_t n = nFrom; n < nTo; ++n)
    {
      if (m_adTimePower[n] < 0.0)
        continue;
      fMax = std::max(fMax, m_afTimeMax[n]);
      fMin = std::min(fMin, m_afTimeMin[n]);
      // Each measurement weighs the same here, however many of its bins had a level.
      dPower += m_adTimePower[n];
      ++ulWithLevels;
    }
    stSeries.atTime[ulEntries] = m_atTime[nFrom];
    stSeries.afMaximum[ulEntries] = ulWithLevels ? fMax : MONITOR_LEVEL_MISSING;
    stSeries.afMinimum[ulEntries] = ulWithLevels ? fMin : MONITOR_LEVEL_MISSING;
    stSeries.afMean[ulEntries] = ulWithLevels ? Raw_Level(dPower / double(ulWithLevels)) : MONITOR_LEVEL_MISSING;
    stSeries.afExtra[ulEntries] = MONITOR_LEVEL_MISSING;
    ++ulEntries;
    nFrom = nTo;
  }
  // Goes one past the last entry, as the level arrays have a spare slot; atTime has none, hence
  // the check.
  for (int k = int(ulEntries); k <= RSSI_TIME_ENTRIES; ++k)
  {
    if (k < RSSI_TIME_ENTRIES)
      stSeries.atTime[k] = 0;
    stSeries.afMaximum[k] = MONITOR_LEVEL_MISSING;
    stSeries.afMinimum[k] = MONITOR_LEVEL_MISSING;
    stSeries.afMean[k] = MONITOR_LEVEL_MISSING;
    stSeries.afExtra[k] = MONITOR_LEVEL_MISSING;
  }
  stSeries.lEntries = qint32(ulEntries);
  return true;
}

bool CSummaryAccumulator::MakeDensity(StructMeasResult &stOut, QByteArray &clLevels) const
{
  if (m_atTime.empty())
    return false;
  Raw_Fill_Common(stOut, MeasResult_Density);
  clLevels = m_clLevels;
  StructMeasResultDensity &stDensity = stOut.uPayload.stDensity;
  stDensity.ulPoints = m_ulPoints;
  stDensity.ulTraces = DensityTraces();
  // Points into the caller's array, not into memory owned by the result: clLevels must live
  // unchanged as long as the density in stOut is read. Later calls of Add do not disturb it, as
  // QByteArray then detaches.
  stDensity.pcLevels = reinterpret_cast<const qint8 *>(clLevels.constData());
  // A level is read back as its byte plus this base.
  stDensity.lLevelBase = m_iLevelBase;
  return true;
}

CDeferredText CSummaryAccumulator::Title(int iKind) const
{
  // Kept with the result and shown until the next summary: composed when it
  // is read, so that it follows a change of language.
  const char *pszKind = "";
  switch (iKind)
  {
  case MeasResult_Spectrum:
    pszKind = QT_TRANSLATE_NOOP("CSummaryAccumulator", "minimum, maximum and average hold");
    break;
  case MeasResult_RssiTime:
    pszKind = QT_TRANSLATE_NOOP("CSummaryAccumulator", "level over time (maximum, average, minimum)");
    break;
  case MeasResult_Density:
    pszKind = QT_TRANSLATE_NOOP("CSummaryAccumulator", "level density");
    break;
  default:
    break;
  }
  const QString clstrFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
  const QString clstrFrom = QDateTime::fromMSecsSinceEpoch(m_stRange.tStart, QTimeZone::utc()).toString(clstrFormat);
  const QString clstrTo = QDateTime::fromMSecsSinceEpoch(m_stRange.tEnd, QTimeZone::utc()).toString(clstrFormat);
  const auto Raw_MHz = [](quint64 ullHz) { return CDeferredText::Number(double(ullHz) / 1e6, 'f', 3); };
  const CDeferredText clRecord =
      m_stRange.clstrRecordName.isEmpty()
          ? CDeferredText("CSummaryAccumulator", QT_TRANSLATE_NOOP("CSummaryAccumulator", "Job %1"),
                          {QString::number(m_stRange.ulAssignRecordNr)})
          : CDeferredText(m_stRange.clstrRecordName);
  // Shows the requested range, which can differ from the bin edges in ullFreqFirst and
  // ullFreqLast. The number of measurements taken fills %n.
  return CDeferredText::Counted(
      "CSummaryAccumulator",
      QT_TRANSLATE_N_NOOP("CSummaryAccumulator", "%1: %2, %3 - %4 UTC, %5 - %6 MHz, measurements: %n"), Taken(),
      {clRecord, *pszKind ? CDeferredText("CSummaryAccumulator", pszKind) : CDeferredText(), clstrFrom, clstrTo,
       Raw_MHz(m_stRange.ullFreqStart), Raw_MHz(m_stRange.ullFreqStop)});
}
