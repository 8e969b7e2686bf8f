// Carrier labels as the viewer's peak finder sets them, on spectra made as
// the device threads make them (the real spectrum engine and, where a job's
// grid matters, the real grid accumulator): a strong carrier keeps its label
// however many noise runs a low threshold lets through.
#include "CarrierLabelSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace carrier_labels_test_cpp
{
using namespace carrier_label_support;

namespace
{
constexpr uint32_t kPoints = 4096;
constexpr double kBinHz = 1000.0;
constexpr double kNoiseDb = -100.0; // per bin
constexpr uint32_t kTable = 64;     // the viewer's carrier table
} // namespace

// At the lowest thresholds the viewer offers, noise runs outnumber the table's
// places: the strongest peaks keep theirs, a carrier 60 dB above the floor
// among them, and the table still reads in frequency order. The carrier
// stands at either end of the band and in its middle, on a bin and between
// bins: filled in frequency order, the noise runs below it took every place.
TEST(CarrierLabels, StrongestKeepTheirPlacesWhenNoiseRunsOutnumberTheTable)
{
  int iFull = 0;
  for (float fThreshold : {3.0f, 4.0f, 6.0f})
    for (uint32_t uiAverages : {4u, 16u})
      for (double dBin : {3900.0, 3900.5, 2048.25, 100.0})
      {
        SCOPED_TRACE(testing::Message() << fThreshold << " dB, " << uiAverages << " averages, carrier at bin " << dBin);
        const std::vector<float> clDb =
            EngineSpectrum(kPoints, uiAverages, kNoiseDb, {{dBin, kNoiseDb + 60.0}}, uint32_t(dBin * 4) + uiAverages);
        const std::vector<StructCarrier> clLabels = Labels(clDb, kBinHz, fThreshold, kTable);
        ASSERT_LE(clLabels.size(), kTable);
        iFull += clLabels.size() == kTable ? 1 : 0;
        EXPECT_EQ(LabelsNear(clLabels, dBin, kBinHz, 0.1).size(), 1u) << clLabels.size() << " labels";
        for (size_t i = 1; i < clLabels.size(); ++i)
          EXPECT_LT(clLabels[i - 1].ullCenter, clLabels[i].ullCenter) << "label " << i;
        // Every listed peak is at least as high as every peak left out: the
        // same search with room for all names them.
        if (clLabels.size() < kTable)
          continue;
        const std::vector<StructCarrier> clAll = Labels(clDb, kBinHz, fThreshold, kPoints);
        ASSERT_GT(clAll.size(), kTable);
        float fLowestKept = 1e30f;
        for (const StructCarrier &st : clLabels)
          fLowestKept = std::min(fLowestKept, st.fPeak);
        int iHigherLeftOut = 0;
        for (const StructCarrier &st : clAll)
          if (st.fPeak > fLowestKept && LabelsNear(clLabels, double(st.ullCenter) / kBinHz, kBinHz, 0.0).empty())
            ++iHigherLeftOut;
        EXPECT_EQ(iHigherLeftOut, 0);
      }
  // The point of the table: noise runs did outnumber its places.
  EXPECT_GE(iFull, 6);
}
} // namespace carrier_labels_test_cpp
