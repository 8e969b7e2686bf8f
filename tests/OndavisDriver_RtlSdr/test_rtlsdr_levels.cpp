// Level correction of a spectrum: the built-in tuner model and the table path.
#include "RtlSdrAlignmentTable.h"
#include "RtlSdrDescription.h"
#include "RtlSdrSpectrumPath.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <rtl-sdr.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_rtlsdr_levels_cpp
{

namespace
{
// Checks how measured levels are corrected, first the tuner's gain-dependent term alone, then the
// whole correction. Without a usable dataset, RtlSdr_CorrectLevels takes 35 dB plus that term off
// each bin; with one, it adds the dataset's correction instead, and the offset is added either
// way. The table here probes gain indexes where the term changes, such as 8 and 9 on the R820T
// with 0 and 1.
TEST(RtlSdrLevels, TunerTermTable)
{
  struct
  {
    int32_t lTuner;
    int32_t lGain;
    float fTerm;
  } const astCases[] = {
      {RTLSDR_TUNER_E4000, 12, 1},  {RTLSDR_TUNER_E4000, 13, 4},  {RTLSDR_TUNER_R820T, 8, 0},
      {RTLSDR_TUNER_R820T, 9, 1},   {RTLSDR_TUNER_R820T, 13, 2},  {RTLSDR_TUNER_R820T, 14, 3},
      {RTLSDR_TUNER_R820T, 16, 4},  {RTLSDR_TUNER_R820T, 17, 6},  {RTLSDR_TUNER_R820T, 20, 9},
      {RTLSDR_TUNER_R820T, 24, 13}, {RTLSDR_TUNER_R820T, 27, 14}, {RTLSDR_TUNER_R820T, 28, 12},
      {RTLSDR_TUNER_R828D, 3, 1},   {RTLSDR_TUNER_R828D, 12, 2},  {RTLSDR_TUNER_R828D, 15, 3},
      {RTLSDR_TUNER_R828D, 17, 4},  {RTLSDR_TUNER_R828D, 18, 5},  {RTLSDR_TUNER_R828D, 26, 13},
      {RTLSDR_TUNER_R828D, 27, 15}, {RTLSDR_TUNER_R828D, 40, 13}, {RTLSDR_TUNER_FC0012, 5, 0},
  };
  for (const auto &stCase : astCases)
    EXPECT_EQ(RtlSdr_TunerTerm(stCase.lTuner, stCase.lGain), stCase.fTerm)
        << "tuner " << stCase.lTuner << " gain " << stCase.lGain;
}

TEST(RtlSdrLevels, WithoutADatasetTheModelIsTakenOffAndTheOffsetAdded)
{
  // R820T at gain index 20: 35 + 9 dB off, 1.5 dB offset on.
  std::vector<float> aDb = {-20.0f, -60.0f, 0.0f};
  // A start value no result would give, so the check at the end can tell that the reference was
  // left untouched.
  float fReference = FLT_MIN;
  CAlignmentFile clEmpty(SdrType_RtlSdr);
  // False reports that the model was used. A bin at -20 dB ends at -20 - 44 + 1.5 = -62.5 dB.
  EXPECT_FALSE(RtlSdr_CorrectLevels(aDb.data(), uint32_t(aDb.size()), &clEmpty, nullptr, 100000000, 20, 2048000, 1.5f,
                                    RTLSDR_TUNER_R820T, &fReference));
  EXPECT_FLOAT_EQ(aDb[0], -20.0f - 44.0f + 1.5f);
  EXPECT_FLOAT_EQ(aDb[1], -60.0f - 44.0f + 1.5f);
  EXPECT_FLOAT_EQ(aDb[2], -44.0f + 1.5f);
  EXPECT_EQ(fReference, FLT_MIN) << "no reference without a table value";
}

TEST(RtlSdrLevels, ADatasetAddsItsCorrectionAndTheOffsetAndGivesTheReference)
{
  CAlignmentFile clTable(SdrType_RtlSdr);
  // Correction and reference are stored in hundredths: -1234 acts as -12.34 dB and 567 as 5.67.
  const StructAlignDataset *pstDataset = RtlSdr_AddAlignedReceiver(clTable, "00000001", 0, 28, -1234, 567);
  ASSERT_NE(pstDataset, nullptr);
  std::vector<float> aDb = {-20.0f, -60.0f};
  float fReference = FLT_MIN;
  EXPECT_TRUE(RtlSdr_CorrectLevels(aDb.data(), uint32_t(aDb.size()), &clTable, pstDataset, 24000000, 20, 2048000, 1.5f,
                                   RTLSDR_TUNER_R820T, &fReference));
  EXPECT_FLOAT_EQ(aDb[0], -20.0f - 12.34f + 1.5f);
  EXPECT_FLOAT_EQ(aDb[1], -60.0f - 12.34f + 1.5f);
  EXPECT_FLOAT_EQ(fReference, 5.67f);
  // A gain outside the dataset falls back to the model.
  std::vector<float> aOutside = {0.0f};
  // Index 29 lies just past the dataset's 0 to 28. The model then takes off 35 + 12 dB, and with
  // an offset of 0 the bin ends at -47 dB.
  EXPECT_FALSE(RtlSdr_CorrectLevels(aOutside.data(), 1, &clTable, pstDataset, 24000000, 29, 2048000, 0.0f,
                                    RTLSDR_TUNER_R820T, &fReference));
  EXPECT_FLOAT_EQ(aOutside[0], -35.0f - 12.0f);
  // Cleared last, because the calls above still use the dataset that belongs to this table.
  CAlignmentFile::ClearList(clTable.Primary());
}
} // namespace
} // namespace test_rtlsdr_levels_cpp
