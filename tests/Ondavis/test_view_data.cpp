// The view data records: what construction and clearing leave behind, and
// the layout the result payloads share.
#include "ViewData.h"

#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_view_data_cpp
{

namespace
{
// Compares raw memory, padding bytes included, so a record passes only when it was wiped as a
// whole and not field by field. A size of 0 gives true.
bool AllBytes(const void *pData, size_t nSize, quint8 ucValue)
{
  const auto *puc = static_cast<const quint8 *>(pData);
  for (size_t i = 0; i < nSize; ++i)
    if (puc[i] != ucValue)
      return false;
  return true;
}

// Reads MEASUREMENT_SPECTRUM_VALUES floats whatever value count a header may state, so the pointer
// must lead to a full value array. A NaN anywhere gives false, as it equals nothing.
bool AllValues(const float *pfValues, float fValue)
{
  for (size_t i = 0; i < MEASUREMENT_SPECTRUM_VALUES; ++i)
    if (!(pfValues[i] == fValue))
      return false;
  return true;
}

// Leaves a non-zero pattern in every byte, so a field that a later reset forgets is noticed. Use
// it only on plain data: an object that owns memory would lose its pointers, which is why the text
// members below are assigned normally.
void Scribble(void *pData, size_t nSize)
{
  std::memset(pData, 0x5A, nSize);
}

// Builds a spectrum whose levels fall in a saw-tooth of seven steps: with fLevel -60 the values
// run from -60 to -66 and index 7 is -60 again. A test can therefore tell from a level which index
// it was copied from.
std::unique_ptr<StructMonitorFileFormat> Measurement(float fLevel, quint32 ulCount)
{
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(static_cast<void *>(pRecord.get()), 0, sizeof(StructMonitorFileFormat));
  pRecord->eKind = MonitorFileFormat_Measurement;
  StructMonitorMeasurement &st = pRecord->stMeasurement;
  st.ucSubKind = MeasurementSubKind_SpectrumAvg;
  st.stSpectrum.usSegmentCount = 1;
  st.stSpectrum.usSegmentIndex = 1;
  st.stSpectrum.ullSegmentStart = 87500000;
  st.stSpectrum.ullSegmentStop = 108000000;
  st.stSpectrum.ulFlags = MEASUREMENT_FLAG_DBM;
  st.stSpectrum.fNoiseLevel = -99.0f;
  // A marker in a spare field: it arrives in a statistic block only if the spectrum head is copied
  // whole.
  st.stSpectrum.aullSpare2[3] = 7;
  st.stSpectrum.ulValueCount = ulCount;
  // The whole array is filled, not just ulCount values, so that a copy running past the count
  // brings in visible levels instead of zeros.
  for (quint32 i = 0; i < MEASUREMENT_SPECTRUM_VALUES; ++i)
    st.stSpectrum.afValues[i] = fLevel - float(i % 7);
  return pRecord;
}

TEST(ViewData, StatisticResetsToItsStartValues)
{
  auto pStatistic = std::make_unique<StructMeasStatistic>();
  auto fnCheck = [&](const char *pszWhen)
  {
    // The start values are chosen to lose: the first real level is below FLT_MAX and above
    // -1000000, so it replaces both holds without a special case for the first measurement.
    EXPECT_TRUE(AllValues(pStatistic->stMinimum.afValues, FLT_MAX)) << pszWhen;
    EXPECT_TRUE(AllValues(pStatistic->stMaximum.afValues, -1000000.0f)) << pszWhen;
    EXPECT_TRUE(AllValues(pStatistic->stAverage.afValues, MONITOR_LEVEL_MISSING)) << pszWhen;
    for (const StructMeasStatisticBlock *p : {&pStatistic->stMinimum, &pStatistic->stMaximum, &pStatistic->stAverage})
      EXPECT_TRUE(AllBytes(&p->stHeader, sizeof(p->stHeader), 0)) << pszWhen;
    EXPECT_EQ(pStatistic->ulReserved, 0u) << pszWhen;
    EXPECT_EQ(pStatistic->ulAverageCount, 0u) << pszWhen;
  };
  fnCheck("constructed");
  // Read as a float the pattern is about 1.5e16, which matches neither hold start value, so the
  // second check can pass only if Reset writes the arrays again.
  Scribble(pStatistic.get(), sizeof(StructMeasStatistic));
  pStatistic->Reset();
  fnCheck("reset");

  // Only the average: the holds stay.
  auto pMeasurement = Measurement(-60.0f, 100);
  // The maximum and the average take the same 100 values, so any difference after ResetAverage
  // comes from that call alone.
  pStatistic->stMaximum.SetFrom(pMeasurement->stMeasurement);
  pStatistic->stAverage.SetFrom(pMeasurement->stMeasurement);
  pStatistic->ulAverageCount = 3;
  pStatistic->ResetAverage();
  EXPECT_TRUE(AllValues(pStatistic->stAverage.afValues, MONITOR_LEVEL_MISSING));
  EXPECT_EQ(pStatistic->stAverage.stHeader.ulValueCount, 0u);
  EXPECT_EQ(pStatistic->ulAverageCount, 0u);
  EXPECT_EQ(pStatistic->stMaximum.stHeader.ulValueCount, 100u);
  // Index 1 of the saw-tooth is -60 - 1 = -61, so the values of the maximum stay as well as its
  // head.
  EXPECT_FLOAT_EQ(pStatistic->stMaximum.afValues[1], -61.0f);
}

TEST(ViewData, AStatisticBlockCarriesASpectrumHeadAndValues)
{
  auto pBlock = std::make_unique<StructMeasStatisticBlock>();
  // The fill value 0 is what index 300 must still hold after the copy. The source has -50 - (300 %
  // 7) = -56 there, so one value too many would show.
  pBlock->Reset(0.0f);
  auto pSource = Measurement(-50.0f, 300);
  pBlock->SetFrom(pSource->stMeasurement);
  EXPECT_EQ(pBlock->stHeader.ucSubKind, MeasurementSubKind_SpectrumAvg);
  EXPECT_EQ(pBlock->stHeader.ullSegmentStop, 108000000u);
  EXPECT_EQ(pBlock->stHeader.ulFlags, MEASUREMENT_FLAG_DBM);
  EXPECT_EQ(pBlock->stHeader.aullSpare2[3], 7u);
  EXPECT_FLOAT_EQ(pBlock->afValues[299], -50.0f - float(299 % 7));
  EXPECT_EQ(pBlock->afValues[300], 0.0f) << "values beyond the count are not taken";

  // The target starts with another sub-kind, another count and lower levels, so WriteTo has to
  // replace all three. At index 5 it holds -125 before the call and -55 after it.
  auto pTarget = Measurement(-120.0f, 10);
  pTarget->stMeasurement.ucSubKind = MeasurementSubKind_SpectrumMax;
  pBlock->WriteTo(pTarget->stMeasurement);
  EXPECT_EQ(pTarget->stMeasurement.ucSubKind, MeasurementSubKind_SpectrumAvg);
  EXPECT_EQ(pTarget->stMeasurement.stSpectrum.ulValueCount, 300u);
  EXPECT_FLOAT_EQ(pTarget->stMeasurement.stSpectrum.afValues[5], -55.0f);
  EXPECT_FLOAT_EQ(pTarget->stMeasurement.stSpectrum.fNoiseLevel, -99.0f);

  // A count beyond the values is held to them.
  pSource->stMeasurement.stSpectrum.ulValueCount = 70000;
  // The count is cut down to the array size while copying. Taken as it stands, 70000 would make
  // the copy read and write beyond the value arrays.
  pBlock->SetFrom(pSource->stMeasurement);
  EXPECT_EQ(pBlock->stHeader.ulValueCount, MEASUREMENT_SPECTRUM_VALUES);
}

TEST(ViewData, AClearedResultSlotIsEmpty)
{
  auto pResult = std::make_unique<StructMeasResult>();
  auto fnCheck = [&](const char *pszWhen)
  {
    EXPECT_TRUE(pResult->IsEmpty()) << pszWhen;
    EXPECT_EQ(pResult->lKind, MeasResult_None) << pszWhen;
    EXPECT_TRUE(AllBytes(&pResult->stItem, sizeof(pResult->stItem), 0)) << pszWhen;
    EXPECT_EQ(pResult->ullFreqFirst, 0u) << pszWhen;
    EXPECT_EQ(pResult->tWindowEnd, 0) << pszWhen;
    EXPECT_TRUE(AllBytes(&pResult->uPayload, sizeof(pResult->uPayload), 0)) << pszWhen;
    // Empty does not mean zero here: the cursor rests at INT64_MIN, so wiping the slot with zero
    // bytes would not be enough to clear it.
    EXPECT_EQ(pResult->tCursor, INT64_MIN) << pszWhen;
    EXPECT_TRUE(pResult->clText.IsEmpty()) << pszWhen;
  };
  fnCheck("constructed");
  pResult->stItem.MeasureTime = 5;
  pResult->ullFreqFirst = 1;
  pResult->tWindowEnd = 2;
  pResult->lKind = MeasResult_Spectrum;
  // Only the payload is scribbled over. The text is an object with a state of its own, and the
  // other fields get ordinary values that differ from their cleared ones.
  Scribble(&pResult->uPayload, sizeof(pResult->uPayload));
  pResult->tCursor = 3;
  pResult->clText = QStringLiteral("Hold");
  pResult->Clear();
  fnCheck("cleared");
}

// The payload types lie over each other and each begins with the same head. What is written
// through stHead must therefore be readable through the spectrum, level-over-time and waterfall
// members; a field put in front of the head in one of them would break this.
TEST(ViewData, EveryPayloadKeepsTheJobConfigurationAtOnePlace)
{
  auto pResult = std::make_unique<StructMeasResult>();
  pResult->uPayload.stHead.stJobCfg.stCfg.stAssignRecord.AssignRecordNr = 101;
  pResult->uPayload.stHead.stJobCfg.tDataEnd = 77;
  EXPECT_EQ(pResult->uPayload.stSpectrum.stHead.stJobCfg.stCfg.stAssignRecord.AssignRecordNr, 101u);
  EXPECT_EQ(pResult->uPayload.stRssiTime.stHead.stJobCfg.stCfg.stAssignRecord.AssignRecordNr, 101u);
  EXPECT_EQ(pResult->uPayload.stWaterFall.stHead.stJobCfg.tDataEnd, 77);

  // The level-over-time payload is the cache from its range on.
  auto pCache = std::make_unique<StructRssiTimeData>();
  ASSERT_TRUE(pCache->Configure(3, 0, 0, 1000000, 2000000, 100));
  // With 100 equal levels the mean is -70 whether it is formed from dB values or from powers, so
  // the test depends only on where the mean is stored.
  std::vector<float> clValues(100, -70.0f);
  ASSERT_TRUE(pCache->Add(1700000000000, clValues.data(), -90.0f));
  // One plain assignment moves the cache's series into the payload. The frequencies and times then
  // appear in the shared head because the series begins with the same layout.
  pResult->uPayload.stRssiTime = pCache->stSeries;
  EXPECT_EQ(pResult->uPayload.stHead.ullFreqFirst, 1000000u);
  EXPECT_EQ(pResult->uPayload.stHead.ullFreqLast, 2000000u);
  EXPECT_EQ(pResult->uPayload.stHead.tFirst, 1700000000000);
  EXPECT_EQ(pResult->uPayload.stHead.tLast, 1700000000000);
  EXPECT_EQ(pResult->uPayload.stRssiTime.lEntries, 1);
  EXPECT_FLOAT_EQ(pResult->uPayload.stRssiTime.afMean[0], -70.0f);
}

TEST(ViewData, AClearedViewDataSetShowsNothing)
{
  auto pView = std::make_unique<StructViewData>();
  auto fnCheck = [&](const char *pszWhen)
  {
    EXPECT_TRUE(AllBytes(&pView->stItem, sizeof(pView->stItem), 0)) << pszWhen;
    EXPECT_TRUE(AllBytes(&pView->stRecord, sizeof(pView->stRecord), 0)) << pszWhen;
    EXPECT_TRUE(AllBytes(&pView->stJobCfg, sizeof(pView->stJobCfg), 0)) << pszWhen;
    EXPECT_TRUE(pView->clstrText.isEmpty()) << pszWhen;
    EXPECT_TRUE(pView->clList.isEmpty()) << pszWhen;
    EXPECT_EQ(pView->ulCounter, 0u) << pszWhen;
    for (const StructMeasResult &stResult : pView->astResult)
    {
      EXPECT_TRUE(stResult.IsEmpty()) << pszWhen;
      EXPECT_EQ(stResult.tCursor, INT64_MIN) << pszWhen;
      EXPECT_TRUE(stResult.clText.IsEmpty()) << pszWhen;
    }
    EXPECT_TRUE(AllValues(pView->stStatistic.stMinimum.afValues, FLT_MAX)) << pszWhen;
    EXPECT_TRUE(AllValues(pView->stStatistic.stMaximum.afValues, -1000000.0f)) << pszWhen;
  };
  fnCheck("constructed");
  pView->stItem.LocationNr = 7;
  pView->stRecord = *Measurement(-60.0f, 10);
  pView->stJobCfg.stSdrInfo.SdrNr = 42;
  pView->clstrText = QStringLiteral("No measurement data present...");
  pView->clList.append(*Measurement(-60.0f, 10));
  pView->ulCounter = 4;
  for (StructMeasResult &stResult : pView->astResult)
  {
    stResult.lKind = MeasResult_WaterFall;
    stResult.tCursor = 1;
    stResult.clText = QStringLiteral("x");
  }
  pView->stStatistic.stMinimum.afValues[0] = -1.0f;
  // The last index used here is far from the start while the block's value count is still 0. Clear
  // must restart the array itself and not just the values that a count covers.
  pView->stStatistic.stMaximum.afValues[4095] = -1.0f;
  pView->Clear();
  fnCheck("cleared");
}

TEST(ViewData, AClearedJobCopyHasNoJob)
{
  auto pJob = std::make_unique<StructViewJobData>();
  auto fnCheck = [&](const char *pszWhen)
  {
    EXPECT_EQ(pJob->ulLocationNr, 0u) << pszWhen;
    EXPECT_EQ(pJob->ulAssignRecordNr, 0u) << pszWhen;
    // An unset time is -1 while an unset number is 0, so these five fields need their own
    // assignment after a wipe with zeros.
    for (qint64 t : {pJob->tRequested, pJob->tCacheStart, pJob->tCacheEnd, pJob->tWindowStart, pJob->tWindowEnd})
      EXPECT_EQ(t, -1) << pszWhen;
    EXPECT_TRUE(AllBytes(&pJob->stJobCfg, sizeof(pJob->stJobCfg), 0)) << pszWhen;
    EXPECT_TRUE(pJob->clRecords.isEmpty()) << pszWhen;
    EXPECT_FALSE(pJob->IsUsable()) << pszWhen;
  };
  fnCheck("constructed");
  pJob->ulLocationNr = 7;
  pJob->ulAssignRecordNr = 101;
  pJob->tRequested = pJob->tCacheStart = pJob->tCacheEnd = pJob->tWindowStart = pJob->tWindowEnd = 5;
  pJob->stJobCfg.tDataStart = 3;
  pJob->clRecords.append(*Measurement(-60.0f, 10));
  pJob->Clear();
  fnCheck("cleared");
}

// The order of the records is part of the contract: header, assign record, record configuration
// and SDR information at indexes 0 to 3, with measurements from index 4 on. IsUsable checks the
// kinds and not only how many records there are.
TEST(ViewData, AJobCopyIsUsableWithItsFourConfigurationRecordsAndAMeasurement)
{
  auto pJob = std::make_unique<StructViewJobData>();
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(static_cast<void *>(pRecord.get()), 0, sizeof(StructMonitorFileFormat));
  for (EnumMonitorFileFormat eKind : {MonitorFileFormat_Header, MonitorFileFormat_AssignRecord,
                                      MonitorFileFormat_RecordCfg, MonitorFileFormat_SdrInfo})
  {
    pRecord->eKind = eKind;
    pJob->clRecords.append(*pRecord);
  }
  EXPECT_FALSE(pJob->IsUsable()) << "no measurement";
  pJob->clRecords.append(*Measurement(-60.0f, 10));
  EXPECT_TRUE(pJob->IsUsable());
  pRecord->eKind = MonitorFileFormat_EventCfg;
  // The list keeps its five records and its measurement; only the kind at index 2 is wrong, so a
  // check by count alone would still accept the copy.
  pJob->clRecords.replace(2, *pRecord);
  EXPECT_FALSE(pJob->IsUsable()) << "out of order";
}

TEST(ViewData, TheSpectrumLineSetStartsWithTheEightColours)
{
  const StructSpectrumLineSet stSet;
  const Qt::GlobalColor aeColors[] = {Qt::lightGray, Qt::blue,    Qt::darkCyan, Qt::red,
                                      Qt::green,     Qt::magenta, Qt::cyan,     Qt::yellow};
  // The position in aeColors is the colour index, so the order matters. SPECTRUM_LINE_COLORS must
  // not exceed the eight entries, or the loop reads past the array.
  for (int i = 0; i < SPECTRUM_LINE_COLORS; ++i)
  {
    EXPECT_EQ(stSet.astColor[i].clColor, QColor(aeColors[i])) << i;
    EXPECT_EQ(stSet.astColor[i].lWidth, 1) << i;
    EXPECT_EQ(stSet.astColor[i].ucPercent, 100) << i;
  }
  // The auxiliary lines hold usable defaults, with kind 1 rather than 0, although the line count
  // checked below says that none is in use.
  for (const StructSpectrumAuxLine &stLine : stSet.astLine)
  {
    EXPECT_EQ(stLine.ucColorIndex, 0);
    EXPECT_EQ(stLine.ucKind, 1);
    EXPECT_EQ(stLine.ucFlags, 0);
    EXPECT_EQ(stLine.ullPosition, 0u);
  }
  EXPECT_EQ(stSet.ucLineCount, 0);
}

// The comparison covers the whole object, so a member with a default other than zero would make it
// fail.
TEST(ViewData, AnEventListEntryStartsWithNothing)
{
  const auto pEntry = std::make_unique<StructEventList>();
  EXPECT_TRUE(AllBytes(pEntry.get(), sizeof(StructEventList), 0));
}
} // namespace
} // namespace test_view_data_cpp
