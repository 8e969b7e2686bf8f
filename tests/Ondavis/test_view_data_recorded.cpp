// The level-over-time cache and the waterfall image fed with real spectra: the
// recorder program measures a simulated ThinkRF receiver through the real
// plug-in, writes its hourly file, and the file reader hands the spectra back.
// The simulator's tone must come out as the cache's maximum and as the top
// palette index of every waterfall row.
#include "RssiTimeData.h"
#include "ThinkRfRecorderSupport.h"
#include "WaterFallData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_view_data_recorded_cpp
{

namespace
{
using NetComTest::RecordPtr;
using RecorderE2E::ThinkRfJob;

constexpr size_t SpectraWanted = 12;

bool IsJobSpectrum(const StructMonitorFileFormat &stRecord)
{
  if (stRecord.eKind != MonitorFileFormat_Measurement ||
      stRecord.stMeasurement.ulAssignRecordNr != ThinkRfJob.ulAssignNr)
    return false;
  const StructMonitorMeasurement &st = stRecord.stMeasurement;
  return st.ucSubKind >= MeasurementSubKind_SpectrumAvg && st.ucSubKind <= MeasurementSubKind_SpectrumFind &&
         st.stSpectrum.usSegmentIndex == 1 && st.stSpectrum.ulValueCount > 0;
}

size_t Loudest(const StructMonitorMeasurement &st)
{
  const float *pfValues = st.stSpectrum.afValues;
  return size_t(std::max_element(pfValues, pfValues + st.stSpectrum.ulValueCount) - pfValues);
}

class ViewDataRecorded : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  size_t LinkSpectra() const
  {
    return size_t(std::count_if(m_pClient->m_clRecords.begin(), m_pClient->m_clRecords.end(),
                                [](const RecordPtr &pRecord) { return IsJobSpectrum(*pRecord); }));
  }

  // The job's spectra from every hourly file, in file order.
  std::vector<RecordPtr> FileSpectra()
  {
    std::vector<RecordPtr> clSpectra = RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof");
    clSpectra.erase(std::remove_if(clSpectra.begin(), clSpectra.end(),
                                   [](const RecordPtr &pRecord) { return !IsJobSpectrum(*pRecord); }),
                    clSpectra.end());
    return clSpectra;
  }
};

TEST_F(ViewDataRecorded, TheSimulatorsToneIsTheCachesMaximumAndTheTopOfEveryWaterfallRow)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return LinkSpectra() >= SpectraWanted; }, WaitMs)) << qPrintable(StdErr());
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());

  const std::vector<RecordPtr> clSpectra = FileSpectra();
  ASSERT_GE(clSpectra.size(), SpectraWanted);
  const StructMonitorMeasurement &stFirst = clSpectra.front()->stMeasurement;
  const quint32 ulCount = stFirst.stSpectrum.ulValueCount;
  const double dBin = double(stFirst.ullFreqStop - stFirst.ullFreqStart) / double(ulCount);
  const size_t nToneBin = size_t((RecorderE2E::ThinkRfToneHz - double(stFirst.ullFreqStart)) / dBin);
  float fQuietestTone = FLT_MAX;
  for (const RecordPtr &pRecord : clSpectra)
  {
    const StructMonitorMeasurement &st = pRecord->stMeasurement;
    ASSERT_EQ(st.ullFreqStart, stFirst.ullFreqStart);
    ASSERT_EQ(st.ullFreqStop, stFirst.ullFreqStop);
    ASSERT_EQ(st.stSpectrum.ulValueCount, ulCount);
    // The file holds the tone where the simulator put it.
    ASSERT_LE(std::abs(qint64(Loudest(st)) - qint64(nToneBin)), 1) << st.tMeasureTime;
    fQuietestTone = std::min(fQuietestTone, st.stSpectrum.afValues[Loudest(st)]);
  }

  // Level over time over the whole spectrum, and over a band away from the tone.
  auto pCache = std::make_unique<StructRssiTimeData>();
  auto pQuietBand = std::make_unique<StructRssiTimeData>();
  ASSERT_TRUE(pCache->Configure(qint32(ThinkRfJob.ulSdrNr), 0, 0, stFirst.ullFreqStart, stFirst.ullFreqStop, ulCount));
  ASSERT_TRUE(
      pQuietBand->Configure(qint32(ThinkRfJob.ulSdrNr), 0, 0, stFirst.ullFreqStart, stFirst.ullFreqStop, ulCount));
  pQuietBand->ullSelectStart = 96000000;
  pQuietBand->ullSelectStop = 97000000;
  pQuietBand->SelectRange();
  ASSERT_GT(pQuietBand->ulPointsUsed, 200u);
  const size_t nQuietFirst =
      size_t(std::llround((double(pQuietBand->fSnappedStart) - double(stFirst.ullFreqStart)) / pQuietBand->fBinWidth));

  auto pWaterFall = std::make_unique<StructWaterFallData>();
  ASSERT_TRUE(
      pWaterFall->Configure(qint32(ThinkRfJob.ulSdrNr), 0, 0, stFirst.ullFreqStart, stFirst.ullFreqStop, ulCount));
  pWaterFall->SetLevelRange(-150.0f, fQuietestTone - 3.0f);

  for (const RecordPtr &pRecord : clSpectra)
  {
    const StructMonitorMeasurement &st = pRecord->stMeasurement;
    const float *pfValues = st.stSpectrum.afValues;
    ASSERT_TRUE(pCache->Add(st.tMeasureTime, pfValues, st.fExtraLevel));
    ASSERT_TRUE(pQuietBand->Add(st.tMeasureTime, pfValues + nQuietFirst, st.fExtraLevel));
    const quint32 ulGap = quint32(qBound(10.0, std::ceil(st.ulDuration / 100.0) + 3.0, 50.0));
    ASSERT_TRUE(pWaterFall->AddRow(st.tMeasureTime, pfValues, ulGap, quint8(st.stSpectrum.ulFlags & 1)));
  }

  // Every cache entry holds one measurement, its maximum the tone's level.
  ASSERT_EQ(size_t(pCache->stSeries.lEntries), clSpectra.size());
  for (size_t i = 0; i < clSpectra.size(); ++i)
  {
    const StructMonitorMeasurement &st = clSpectra[i]->stMeasurement;
    const float fTone = st.stSpectrum.afValues[Loudest(st)];
    EXPECT_EQ(pCache->stSeries.atTime[i], st.tMeasureTime) << i;
    EXPECT_EQ(pCache->stSeries.afMaximum[i], fTone) << i;
    EXPECT_LT(pCache->stSeries.afMean[i], fTone - 20.0f) << i;
    EXPECT_GT(pCache->stSeries.afMean[i], pCache->stSeries.afMinimum[i]) << i;
    EXPECT_LT(pQuietBand->stSeries.afMaximum[i], fTone - 40.0f) << i;
  }

  // Every row that shows a spectrum, measured or copied into a pause, has its
  // top palette index at the tone.
  const quint8 ucDbm = quint8(stFirst.stSpectrum.ulFlags & 1);
  EXPECT_EQ(pWaterFall->ucModeBit, ucDbm);
  quint32 ulShown = 0;
  for (quint32 ulRow = 0; ulRow < pWaterFall->ulRowsFilled; ++ulRow)
  {
    const quint8 *pucRow = pWaterFall->pucBuffer + size_t(ulRow) * pWaterFall->ulStride;
    const quint8 *pucTop = std::max_element(pucRow, pucRow + pWaterFall->ulWidth);
    if (*pucTop == 0)
      continue; // a pause beyond the gap limit
    ++ulShown;
    EXPECT_EQ(*pucTop, 255) << "row " << ulRow;
    EXPECT_LE(std::abs(qint64(pucTop - pucRow) - qint64(nToneBin)), 1) << "row " << ulRow;
    for (quint32 i = 0; i < pWaterFall->ulWidth; ++i)
      if (pucRow[i] == 255)
      {
        EXPECT_LE(std::abs(qint64(i) - qint64(nToneBin)), 2) << "row " << ulRow << ", value " << i;
      }
  }
  std::set<qint64> clSlots;
  for (const RecordPtr &pRecord : clSpectra)
    clSlots.insert((pRecord->stMeasurement.tMeasureTime + 50) / 100);
  EXPECT_GE(ulShown, quint32(clSlots.size()));
  EXPECT_EQ(pWaterFall->ptRowTime[0] / 100, (clSpectra.back()->stMeasurement.tMeasureTime + 50) / 100);
}
} // namespace
} // namespace test_view_data_recorded_cpp
