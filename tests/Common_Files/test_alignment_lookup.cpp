/*
 * Runs the lookup of one value by frequency, gain and sample rate against small datasets built in
 * memory, so no alignment file is needed. Nested lists describe a dataset, MakeDataset copies them
 * into the fixed arrays, and Shape hands each test its own fresh instance to alter. The case table
 * then pairs a shape and a request with either an expected value or an error code. The remaining
 * tests cover what the table can't express: the order of the header checks, counts larger than the
 * arrays, and the choice of a dataset from a table.
 */
#include "AlignmentLookup.h"

#include <cctype>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_alignment_lookup_cpp
{

namespace
{
// The two values are stored in hundredths of what the lookup returns: sValue1 = 1234 is read back
// as 12.34, and sValue0 = 500 as 5.0.
struct StructGain
{
  qint16 sGain;
  qint16 sValue0;
  qint16 sValue1;
};

// A block of gain points valid for one rate in samples per second. The shapes list gains in rising
// order, and blocks by rising rate.
struct StructRate
{
  quint64 ullRate;
  std::vector<StructGain> clGains;
};

struct StructPoint
{
  quint64 ullFrequency;
  std::vector<StructRate> clRates;
};

constexpr quint64 MHz = 1000000;

// Copies the lists without a bounds check, so they have to fit the fixed arrays and the quint16
// and quint8 counts. The default gain range 0 to 21 is wider than the gains in Shape_Gains, which
// lets the cases tell the dataset's limits from the block's limits.
std::unique_ptr<StructAlignDataset> MakeDataset(const std::vector<StructPoint> &clPoints, qint16 sGainMin = 0,
                                                qint16 sGainMax = 21)
{
  auto pstDataset = std::make_unique<StructAlignDataset>();
  *pstDataset = StructAlignDataset{};
  pstDataset->ucDataType = DataType_Dataset;
  pstDataset->ucSdrType = SdrType_AirSpy;
  // With this entry set and the ones after it zero, the dataset is usable for correction. The
  // header test sets aucPath[2] on top of it and gets AlignError_NoNoiseLevels.
  pstDataset->aucPath[0] = 1;
  pstDataset->sGainMin = sGainMin;
  pstDataset->sGainMax = sGainMax;
  pstDataset->usFrequencies = quint16(clPoints.size());
  for (size_t i = 0; i < clPoints.size(); ++i)
  {
    StructAlignFrequency &stPoint = pstDataset->astFrequencies[i];
    stPoint.ullFrequency = clPoints[i].ullFrequency;
    stPoint.ucRates = quint8(clPoints[i].clRates.size());
    for (size_t r = 0; r < clPoints[i].clRates.size(); ++r)
    {
      StructAlignRate &stRate = stPoint.astRates[r];
      stRate.ullSampleRate = clPoints[i].clRates[r].ullRate;
      stRate.ucPoints = quint8(clPoints[i].clRates[r].clGains.size());
      for (size_t g = 0; g < clPoints[i].clRates[r].clGains.size(); ++g)
      {
        const StructGain &stGain = clPoints[i].clRates[r].clGains[g];
        // No case expects 7777 in the second field, so a lookup that took its value from there
        // would fail the comparison.
        stRate.astPoints[g] = StructAlignPoint{stGain.sGain, 7777, stGain.sValue0, stGain.sValue1};
      }
    }
  }
  return pstDataset;
}

// One block at 10 MS/s with the gains given, at every frequency.
std::vector<StructRate> Block(std::initializer_list<StructGain> clGains)
{
  return {StructRate{10 * MHz, clGains}};
}

enum EnumDatasetShape
{
  Shape_Gains,        // 100 MHz: gains 4, 8, 10
  Shape_TwoPoints,    // 100 MHz 10.4 dB, 200 MHz 13.9 dB
  Shape_TwoRates,     // 100 MHz: blocks 2.5 and 10 MS/s
  Shape_CloseFalling, // 100 MHz 20 dB, 300 MHz 10 dB
  Shape_SameMHz,      // 100.1 MHz and 100.7 MHz
  Shape_NoGains,      // a block without gain points
};

// Builds a new dataset on each call, so a test may damage its copy without touching another one. A
// value outside the enumeration ends in nullptr.
std::unique_ptr<StructAlignDataset> Shape(EnumDatasetShape eShape)
{
  switch (eShape)
  {
  case Shape_Gains:
    // Gain 5 lies one step above 4 on the way to 8: (2000 - 1000) / 4 = 250 per step, so 1000 +
    // 250 gives the expected 12.5. Gains 3 and 11 are inside the dataset's 0 to 21 but outside
    // this block.
    return MakeDataset({{100 * MHz, Block({{4, 300, 1000}, {8, 400, 2000}, {10, 500, 1234}})}});
  case Shape_TwoPoints:
    // Equal values at gains 0 and 21 take the gain out of the result. The expected 12.4 at 150.7
    // MHz fits a step per MHz rounded to hundredths, 3.5 / 100 to 0.04, taken 50 whole times: 10.4
    // + 2.0. A straight proportion would give about 12.2 instead, so the rounding is part of what
    // is tested.
    return MakeDataset(
        {{100 * MHz, Block({{0, 0, 1040}, {21, 0, 1040}})}, {200 * MHz, Block({{0, 0, 1390}, {21, 0, 1390}})}});
  case Shape_TwoRates:
    // The values 1.11 and 2.22 show which block answered. The smallest block rate not below the
    // request is taken: 1 MS/s reads the 2.5 MS/s block and 3 MS/s the 10 MS/s block.
    return MakeDataset(
        {{100 * MHz,
          {StructRate{2500000, {{0, 0, 111}, {21, 0, 111}}}, StructRate{10 * MHz, {{0, 0, 222}, {21, 0, 222}}}}}});
  case Shape_CloseFalling:
    // The step is negative here: -10 over 200 MHz is -0.05 per MHz, and 100 steps from 20 give 15.
    // An unsigned difference would go wrong in this case.
    return MakeDataset(
        {{100 * MHz, Block({{0, 0, 2000}, {21, 0, 2000}})}, {300 * MHz, Block({{0, 0, 1000}, {21, 0, 1000}})}});
  case Shape_SameMHz:
    // Both points fall into MHz 100, so there is no whole MHz to divide the difference by. A
    // request between them answers 11, while one exactly on a point needs no step and still reads.
    return MakeDataset(
        {{100100000, Block({{0, 0, 100}, {21, 0, 100}})}, {100700000, Block({{0, 0, 900}, {21, 0, 900}})}});
  case Shape_NoGains:
    // Only the lower point lacks gains. A request at 150 MHz needs both neighbours, so the gain
    // point at 200 MHz can't rescue it.
    return MakeDataset({{100 * MHz, Block({})}, {200 * MHz, Block({{0, 0, 100}})}});
  }
  return nullptr;
}

// The expected code is a plain number: 0 for a value, 1 for a gain not covered, 2 for a frequency
// outside the points, 3 for a rate above every block and 11 for points with no whole MHz between
// them.
struct StructLookupCase
{
  const char *pszName;
  EnumDatasetShape eShape;
  quint64 ullFrequency;
  qint16 sGain;
  quint64 ullRate;
  quint8 ucWhich;
  quint8 ucExpected;
  float fExpected; // only for code 0
};

const StructLookupCase g_astCases[] = {
    {"exact point and gain", Shape_Gains, 100 * MHz, 10, 10 * MHz, AlignValue_Correction, 0, 12.34f},
    {"value 0 of the same gain point", Shape_Gains, 100 * MHz, 10, 10 * MHz, AlignValue_Reference, 0, 5.0f},
    {"gain between 4 and 8", Shape_Gains, 100 * MHz, 5, 10 * MHz, AlignValue_Correction, 0, 12.5f},
    {"gain below the block's gains", Shape_Gains, 100 * MHz, 3, 10 * MHz, AlignValue_Correction, 1, 0},
    {"gain above the block's gains", Shape_Gains, 100 * MHz, 11, 10 * MHz, AlignValue_Correction, 1, 0},
    {"gain above the dataset's maximum", Shape_Gains, 100 * MHz, 22, 10 * MHz, AlignValue_Correction, 1, 0},
    {"gain below the dataset's minimum", Shape_Gains, 100 * MHz, -1, 10 * MHz, AlignValue_Correction, 1, 0},
    {"150.7 MHz between two points", Shape_TwoPoints, 150700000, 5, 10 * MHz, AlignValue_Correction, 0, 12.4f},
    {"100.9 MHz within the lower point's MHz", Shape_TwoPoints, 100900000, 5, 10 * MHz, AlignValue_Correction, 0,
     10.4f},
    {"last point is inside", Shape_TwoPoints, 200 * MHz, 5, 10 * MHz, AlignValue_Correction, 0, 13.9f},
    {"1 Hz above the last point", Shape_TwoPoints, 200 * MHz + 1, 5, 10 * MHz, AlignValue_Correction, 2, 0},
    {"below the first point", Shape_TwoPoints, 100 * MHz - 1, 5, 10 * MHz, AlignValue_Correction, 2, 0},
    {"falling values step down", Shape_CloseFalling, 200 * MHz, 0, 10 * MHz, AlignValue_Correction, 0, 15.0f},
    {"rate above every block", Shape_TwoRates, 100 * MHz, 0, 10 * MHz + 1, AlignValue_Correction, 3, 0},
    {"rate below the first block uses it", Shape_TwoRates, 100 * MHz, 0, 1000000, AlignValue_Correction, 0, 1.11f},
    {"rate between the blocks uses the next", Shape_TwoRates, 100 * MHz, 0, 3000000, AlignValue_Correction, 0, 2.22f},
    {"two points within one MHz", Shape_SameMHz, 100400000, 0, 10 * MHz, AlignValue_Correction, 11, 0},
    {"a point exactly on one of them still reads", Shape_SameMHz, 100700000, 0, 10 * MHz, AlignValue_Correction, 0,
     9.0f},
    {"a block without gain points", Shape_NoGains, 150 * MHz, 0, 10 * MHz, AlignValue_Correction, 1, 0},
};

class AlignmentLookupTable : public ::testing::TestWithParam<StructLookupCase>
{
};

TEST_P(AlignmentLookupTable, GivesTheValueOrTheCode)
{
  const StructLookupCase &stCase = GetParam();
  const CAlignmentFile clTable(SdrType_AirSpy);
  const auto pstDataset = Shape(stCase.eShape);
  // Preset to a number no case expects, so both a missing write on success and a stray write on
  // failure are noticed.
  float fValue = -999.0f;
  const quint8 ucCode = Raw_Alignment_Lookup(&clTable, pstDataset.get(), stCase.ullFrequency, stCase.sGain,
                                             stCase.ullRate, stCase.ucWhich, &fValue);
  EXPECT_EQ(ucCode, stCase.ucExpected);
  // fExpected means something only on success. After an error the caller's variable has to keep
  // what it held before the call.
  if (stCase.ucExpected == AlignError_Ok)
    EXPECT_NEAR(fValue, stCase.fExpected, 1e-4f);
  else
    EXPECT_EQ(fValue, -999.0f) << "written although the lookup failed";
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignmentLookupTable, ::testing::ValuesIn(g_astCases),
                         [](const auto &stInfo)
                         {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so two case names must still differ once their other
                           // characters have become underscores.
                           std::string clstrName;
                           // The cast matters because std::isalnum is undefined for negative char
                           // values.
                           for (const char *p = stInfo.param.pszName; *p; ++p)
                             clstrName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return clstrName;
                         });

TEST(AlignmentLookup, DatasetHeaderIsCheckedFirst)
{
  const CAlignmentFile clAirspy(SdrType_AirSpy);
  float fValue = -999.0f;
  EXPECT_EQ(Raw_Alignment_Lookup(&clAirspy, nullptr, 100 * MHz, 10, 10 * MHz, 1, &fValue), AlignError_DatasetNull);

  auto pstDataset = Shape(Shape_Gains);
  // Two header fields are wrong at once, and the code for the data type has to win, which fixes
  // the order of the two checks.
  pstDataset->ucDataType = 3;
  pstDataset->ucSdrType = SdrType_RtlSdr; // not even looked at
  EXPECT_EQ(Raw_Alignment_Lookup(&clAirspy, pstDataset.get(), 100 * MHz, 10, 10 * MHz, 1, &fValue),
            AlignError_DatasetDataType);

  pstDataset = Shape(Shape_Gains);
  const CAlignmentFile clRtl(SdrType_RtlSdr);
  EXPECT_EQ(Raw_Alignment_Lookup(&clRtl, pstDataset.get(), 100 * MHz, 10, 10 * MHz, 1, &fValue),
            AlignError_DatasetSdrType);

  // The AirSpy object matches this dataset again, so the changed aucPath entry is the only reason
  // left for the failure.
  pstDataset->aucPath[2] = 1; // disabled
  EXPECT_EQ(Raw_Alignment_Lookup(&clAirspy, pstDataset.get(), 100 * MHz, 10, 10 * MHz, 1, &fValue),
            AlignError_NoNoiseLevels);
  // Put back to zero first, because the next call expects the same code and must get it from the
  // frequency count alone.
  pstDataset->aucPath[2] = 0;
  pstDataset->usFrequencies = 0;
  EXPECT_EQ(Raw_Alignment_Lookup(&clAirspy, pstDataset.get(), 100 * MHz, 10, 10 * MHz, 1, &fValue),
            AlignError_NoNoiseLevels);
  // All calls above share this variable, so one check shows that none of them wrote to it.
  EXPECT_EQ(fValue, -999.0f);
}

TEST(AlignmentLookup, CountsBeyondTheTablesReadOnlyTheTables)
{
  const CAlignmentFile clTable(SdrType_AirSpy);
  auto pstDataset = Shape(Shape_Gains);
  // Counts as a damaged file could carry them: the lookup stays inside the
  // arrays (the unused places are zero, so the "last point" is at 0 Hz).
  pstDataset->usFrequencies = 0xFFFF;
  pstDataset->astFrequencies[0].ucRates = 0xFF;
  pstDataset->astFrequencies[0].astRates[0].ucPoints = 0xFF;
  float fValue = -999.0f;
  EXPECT_EQ(Raw_Alignment_Lookup(&clTable, pstDataset.get(), 100 * MHz, 10, 10 * MHz, 1, &fValue),
            AlignError_Frequency);
  // With one frequency the request gets past the frequency check and reaches the oversized gain
  // count. The unfilled gain points are zero, so the last gain inside the array is 0 and the
  // requested 10 lies beyond it.
  pstDataset->usFrequencies = 1;
  EXPECT_EQ(Raw_Alignment_Lookup(&clTable, pstDataset.get(), 100 * MHz, 10, 10 * MHz, 1, &fValue), AlignError_Gain);
}

TEST(AlignmentLookup, SelectsTheFirstDatasetMarkedForCorrection)
{
  StructAlignTable stTable{};
  // ASSERT rather than EXPECT, since pDatasets is dereferenced below.
  ASSERT_TRUE(CAlignmentFile::AllocateTables(stTable, SdrType_AirSpy));
  stTable.ucPresent = 4;
  EXPECT_EQ(Raw_Alignment_SelectDataset(&stTable), nullptr);
  // Dataset 1 is ruled out by its aucPath[3]. Datasets 2 and 3 both qualify, so the lower index
  // wins, and the 5 in dataset 2 shows that the first entry need not be exactly 1.
  stTable.pDatasets[1].aucPath[0] = 1;
  stTable.pDatasets[1].aucPath[3] = 1; // not all three zero
  stTable.pDatasets[2].aucPath[0] = 5;
  stTable.pDatasets[3].aucPath[0] = 1;
  EXPECT_EQ(Raw_Alignment_SelectDataset(&stTable), &stTable.pDatasets[2]);
  stTable.ucPresent = 2; // datasets beyond those present are not looked at
  EXPECT_EQ(Raw_Alignment_SelectDataset(&stTable), nullptr);
  EXPECT_EQ(Raw_Alignment_SelectDataset(nullptr), nullptr);
  // The table is a local in no list, so the array obtained from AllocateTables is released here.
  delete[] stTable.pDatasets;
}
} // namespace
} // namespace test_alignment_lookup_cpp
