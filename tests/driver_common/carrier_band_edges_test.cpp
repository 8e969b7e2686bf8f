// A noise-like wide signal on the real spectrum engine's output: its edges
// are part of it (one label for the signal), and weak tones beside it are
// carriers of their own.
#include "CarrierLabelSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

// This file's own names: test programs compile several test files as one unit.
namespace carrier_band_edges_test_cpp
{
using namespace carrier_label_support;

namespace
{
constexpr double kBinHz = 1000.0;
constexpr double kNoiseDb = -100.0; // per bin
constexpr float kThreshold = 6.0f;

// The labels whose centres lie on the signal: its bins and the main lobe's
// spread beyond them.
size_t LabelsOnBand(const std::vector<StructCarrier> &clLabels, double dFirst, double dLast)
{
  size_t ulOn = 0;
  for (const StructCarrier &st : clLabels)
  {
    const double dBin = double(st.ullCenter) / kBinHz;
    ulOn += dBin >= dFirst - 2.0 && dBin <= dLast + 3.0 ? 1 : 0;
  }
  return ulOn;
}
} // namespace

// Signals 20 to 100 bins wide, 30 to 60 dB over the floor, at 1,024 and
// 4,096 points with 3 and 12 averages, alone and with a weak tone 6 to 12
// bins beyond either edge (on a bin or between bins, 20 dB over what is there
// without it), many noise draws each: the signal carries one label, however
// its edge bins happen to fall; a weak tone that is a peak of its own standing
// 12 dB clear of the skirt is labelled once. A bump on the signal's edge, or
// beyond a dip in it, was taken for a tone on its skirt, and its highest bump
// for a tone (a second label on the signal in up to 4 of 10 records with 3
// averages); a signal whose top held few bins had its tones missed.
TEST(CarrierBandEdges, AWideSignalsEdgeIsPartOfItsOneLabel)
{
  // Per points, averages and with or without tones: records, those with
  // other than one label on the signal, and the first of them.
  struct StructCount
  {
    int iRecords = 0, iFaults = 0;
    std::string strFirst;
  };
  std::map<std::tuple<uint32_t, uint32_t, bool>, StructCount> clCounts;
  int iMust = 0, iRecords = 0;
  std::vector<std::string> clMissed;
  for (uint32_t uiPoints : {1024u, 4096u})
  {
    // AddBand's level against Noise's as the search reads them: a signal's
    // mean level over the noise level.
    const double dBandDb = [&]
    {
      std::vector<float> clProbe = Noise(uiPoints, 12, kNoiseDb, 1);
      AddBand(clProbe, uiPoints, 300.0, 339.0, kNoiseDb + 40.0, 2);
      const std::vector<float> clDb = Engine(clProbe, uiPoints, 12);
      double dSum = 0.0;
      for (size_t k = 301; k < 339; ++k)
        dSum += clDb[k];
      const StructFloatArray stArray{clDb.data(), uiPoints, kBinHz};
      return kNoiseDb - (dSum / 38.0 - stArray.NoiseLevel() - 40.0);
    }();
    for (uint32_t uiAverages : {3u, 12u})
      for (double dWidth : {20.0, 40.0, 60.0, 80.0, 100.0})
        for (double dOverDb : {30.0, 45.0, 60.0})
          for (uint32_t uiSeed = 1; uiSeed <= 8; ++uiSeed)
          {
            const double dFirst = uiPoints / 2 + 50 + 0.37 * uiSeed, dLast = dFirst + dWidth - 1.0;
            const uint32_t uiDraw = uiSeed * 1000 + uint32_t(dWidth) * 7 + uint32_t(dOverDb) + uiPoints + uiAverages;
            std::vector<float> clIq = Noise(uiPoints, uiAverages, kNoiseDb, uiDraw);
            AddBand(clIq, uiPoints, dFirst, dLast, dBandDb + dOverDb, uiDraw + 1);
            const std::vector<float> clBand = Engine(clIq, uiPoints, uiAverages);
            for (double dBeyond : {0.0, 6.0, 9.0, 12.0})
            {
              std::ostringstream clCase;
              clCase << uiPoints << " points, " << uiAverages << " averages, signal " << dWidth << " bins from bin "
                     << dFirst << ", " << dOverDb << " dB over the floor, seed " << uiSeed;
              std::vector<double> clTones;
              std::vector<float> clDb = clBand;
              if (dBeyond > 0.0)
              {
                // One on a bin, one between bins.
                clTones = {std::floor(dFirst) - dBeyond, std::floor(dLast) + 1.0 + dBeyond + 0.5};
                std::vector<float> clWith = clIq;
                for (double dTone : clTones)
                {
                  const auto itAt = clBand.begin() + long(dTone);
                  const float fThere = *std::max_element(itAt - 2, itAt + 3);
                  AddTone(clWith, uiPoints, {dTone, double(fThere) + 20.0 - ToneGainDb(uiPoints)});
                }
                clDb = Engine(clWith, uiPoints, uiAverages);
                clCase << ", tones " << dBeyond << " bins beyond its edges";
              }
              ++iRecords;
              const std::vector<StructCarrier> clLabels = Labels(clDb, kBinHz, kThreshold);
              const size_t ulOn = LabelsOnBand(clLabels, dFirst, dLast);
              StructCount &stCount = clCounts[{uiPoints, uiAverages, dBeyond > 0.0}];
              ++stCount.iRecords;
              if (ulOn != 1 && stCount.iFaults++ == 0)
              {
                std::ostringstream clFault;
                clFault << clCase.str() << ": " << ulOn << " labels on the signal; labels at bins";
                for (const StructCarrier &st : clLabels)
                  clFault << " " << double(st.ullCenter) / kBinHz;
                stCount.strFirst = clFault.str();
              }
              for (double dTone : clTones)
              {
                const size_t ulPeak = size_t(std::floor(dTone));
                const size_t ulTop = clDb[ulPeak + 1] > clDb[ulPeak] ? ulPeak + 1 : ulPeak;
                const bool bLocalPeak = clDb[ulTop] > clDb[ulTop - 1] && clDb[ulTop] > clDb[ulTop + 1];
                const size_t ulOnTone = LabelsNear(clLabels, dTone, kBinHz, 1.0).size();
                EXPECT_LE(ulOnTone, 1u) << clCase.str() << ", tone at bin " << dTone;
                if (!bLocalPeak || double(clDb[ulTop]) - double(clBand[ulTop]) < 12.0)
                  continue;
                ++iMust;
                if (ulOnTone != 1)
                  clMissed.push_back(clCase.str() + ", tone at bin " + std::to_string(dTone));
              }
            }
          }
  }
  for (const auto &[clKey, stCount] : clCounts)
    EXPECT_EQ(stCount.iFaults, 0) << std::get<0>(clKey) << " points, " << std::get<1>(clKey) << " averages, "
                                  << (std::get<2>(clKey) ? "with" : "without") << " tones: " << stCount.iFaults
                                  << " of " << stCount.iRecords
                                  << " records with other than one label on the signal; the first: "
                                  << stCount.strFirst;
  EXPECT_TRUE(clMissed.empty()) << clMissed.size() << " of " << iMust << " tones clear of the skirt missed; the first: "
                                << (clMissed.empty() ? std::string() : clMissed[0]);
  EXPECT_EQ(iRecords, 2 * 2 * 5 * 3 * 8 * 4);
  // The point of the tones: most stand clear.
  EXPECT_GE(iMust, 2 * 2 * 5 * 3 * 8 * 3);
}
} // namespace carrier_band_edges_test_cpp
