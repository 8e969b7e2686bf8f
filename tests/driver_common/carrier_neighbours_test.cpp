// Carriers close to one another and to a grid's edge, on spectra made as the
// device threads make them (the real spectrum engine and, for a job's grid,
// the real grid accumulator): each carrier keeps a label of its own with its
// own power, and the skirt of a carrier beyond the grid's edge is none.
#include "CarrierLabelSupport.h"

#include <cmath>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace carrier_neighbours_test_cpp
{
using namespace carrier_label_support;

namespace
{
constexpr double kBinHz = 1000.0;
constexpr double kNoiseDb = -100.0;
constexpr float kThreshold = 6.0f;

// A tone's power as the search integrates it: AddTone's level is its power
// per sample at scale 1, which the engine spreads over its N bins of kBinHz.
double TonePowerDb(double dLevelDb, uint32_t uiPoints)
{
  return dLevelDb + 10.0 * std::log10(double(uiPoints) * kBinHz);
}

// The engine reads a tone on a bin this far over its floor (the window's
// noise bandwidth, 1.36 bins, against its coherent gain) above its level
// over Noise's.
constexpr double kOnBinOverDb = -1.34;
} // namespace

// Two equal tones 3 to 6 bins apart, on bins and between them, 50 to 80 dB
// over the floor: their main lobes lie apart, and each is a carrier with its
// own label at its frequency and its own power. One tone's feet, raised by
// the other's lobe, made it a band that held both (one label, both powers,
// +3 dB).
TEST(CarrierNeighbours, TwoTonesAFewBinsApartAreTwoCarriers)
{
  int iRows = 0;
  for (uint32_t uiPoints : {1024u, 4096u})
    for (uint32_t uiAverages : {3u, 12u})
      for (double dApart : {3.0, 3.5, 4.0, 4.5, 5.0, 6.0})
        for (double dPlace : {0.0, 0.25, 0.5, 0.75})
          for (double dOverDb : {50.0, 64.0, 80.0})
            for (uint32_t uiSeed : {1u, 2u})
            {
              SCOPED_TRACE(testing::Message() << uiPoints << " points, " << uiAverages << " averages, tones " << dApart
                                              << " bins apart from +" << dPlace << ", " << dOverDb
                                              << " dB over the floor, seed " << uiSeed);
              ++iRows;
              const double dFirst = uiPoints / 2 + 100 + dPlace, dSecond = dFirst + dApart;
              const double dLevelDb = kNoiseDb + dOverDb - kOnBinOverDb;
              const std::vector<float> clDb =
                  EngineSpectrum(uiPoints, uiAverages, kNoiseDb, {{dFirst, dLevelDb}, {dSecond, dLevelDb}}, uiSeed);
              const std::vector<StructCarrier> clLabels = Labels(clDb, kBinHz, kThreshold);
              // Around the pair: its two labels and nothing else.
              EXPECT_EQ(LabelsNear(clLabels, 0.5 * (dFirst + dSecond), kBinHz, 0.5 * dApart + 4.0).size(), 2u);
              for (double dTone : {dFirst, dSecond})
              {
                const std::vector<StructCarrier> clTone = LabelsNear(clLabels, dTone, kBinHz, 0.5);
                EXPECT_EQ(clTone.size(), 1u) << "tone at bin " << dTone;
                if (clTone.size() != 1)
                  continue;
                EXPECT_NEAR(double(clTone[0].ullCenter) / kBinHz, dTone, 0.1) << "tone at bin " << dTone;
                EXPECT_NEAR(clTone[0].fPower, TonePowerDb(dLevelDb, uiPoints), 1.0) << "tone at bin " << dTone;
              }
            }
  EXPECT_EQ(iRows, 576);
}

// A weak tone 2.5 to 2.75 bins from a strong one on a bin, on either side,
// 30 to 50 dB down: its label is at its frequency and carries its own power,
// not what the strong tone's main lobe puts into its side bin (+6 to +15 dB).
// Between bins 2.5 off it has no rise of its own from the strong tone's lobe.
TEST(CarrierNeighbours, WeakToneBesideAStrongOneCarriesItsOwnPower)
{
  int iRows = 0;
  for (uint32_t uiPoints : {1024u, 4096u})
    for (uint32_t uiAverages : {12u, 32u})
      for (double dOffset : {2.5, 2.625, 2.75, -2.5, -2.625, -2.75})
        for (double dDownDb : {30.0, 40.0, 50.0})
          for (uint32_t uiSeed : {1u, 2u})
          {
            SCOPED_TRACE(testing::Message() << uiPoints << " points, " << uiAverages << " averages, weak tone "
                                            << dOffset << " bins off, " << dDownDb << " dB down, seed " << uiSeed);
            ++iRows;
            const double dStrong = uiPoints / 2 + 100, dWeak = dStrong + dOffset;
            const double dStrongDb = kNoiseDb + 80.0 - kOnBinOverDb, dWeakDb = dStrongDb - dDownDb;
            const std::vector<float> clDb =
                EngineSpectrum(uiPoints, uiAverages, kNoiseDb, {{dStrong, dStrongDb}, {dWeak, dWeakDb}}, uiSeed);
            const std::vector<StructCarrier> clLabels = Labels(clDb, kBinHz, kThreshold);
            const std::vector<StructCarrier> clStrong = LabelsNear(clLabels, dStrong, kBinHz, 0.5);
            EXPECT_EQ(clStrong.size(), 1u);
            if (clStrong.size() == 1)
            {
              EXPECT_NEAR(clStrong[0].fPower, TonePowerDb(dStrongDb, uiPoints), 0.1);
            }
            const std::vector<StructCarrier> clWeak = LabelsNear(clLabels, dWeak, kBinHz, 0.5);
            EXPECT_EQ(clWeak.size(), 1u);
            if (clWeak.size() != 1)
              continue;
            EXPECT_NEAR(double(clWeak[0].ullCenter) / kBinHz, dWeak, 0.1);
            EXPECT_NEAR(clWeak[0].fPower, TonePowerDb(dWeakDb, uiPoints), 1.5);
          }
  EXPECT_EQ(iRows, 144);
}

namespace
{
// A job's grid inside the band the engine measured (the same bin width, as a
// sweep step's usable part): engine bins kGridFirst to kGridFirst + kGridBins - 1.
constexpr uint32_t kPoints = 4096;
constexpr uint32_t kGridFirst = 1000;
constexpr uint32_t kGridBins = 2000;

std::vector<float> GridSpectrum(uint32_t uiAverages, const std::vector<StructTone> &clTones, uint32_t uiSeed)
{
  const std::vector<float> clDb = EngineSpectrum(kPoints, uiAverages, kNoiseDb, clTones, uiSeed);
  return OnGrid(clDb, 0, uint64_t(kPoints) * uint64_t(kBinHz), uint64_t(kGridFirst) * uint64_t(kBinHz),
                uint64_t(kGridFirst + kGridBins) * uint64_t(kBinHz), kGridBins);
}

// The labels within 80 bins of a grid bin that the same noise without the
// carriers does not have.
std::vector<StructCarrier> NewLabelsNear(const std::vector<StructCarrier> &clLabels,
                                         const std::vector<StructCarrier> &clNoise, double dBin)
{
  std::vector<StructCarrier> clNew;
  for (const StructCarrier &st : LabelsNear(clLabels, dBin, kBinHz, 80.0))
    if (LabelsNear(clNoise, double(st.ullCenter) / kBinHz, kBinHz, 1.0).empty())
      clNew.push_back(st);
  return clNew;
}
} // namespace

// A carrier 1.25 to 61 bins beyond either edge of the job's grid, on and
// between bins, 20 to 113 dB over the floor: its skirt inside falls from the
// edge as the window's skirt of one tone beyond it falls, and is no carrier.
// A strong one 20 and 53 bins out was labelled 10-12 bins inside, one 2.5 to
// 5.5 bins out at the edge. Less than two bins out its skirt may show in the
// edge bin alone, which the grid cannot tell from a carrier in that bin: it
// is left out below 60 dB, where that happens. A tone on the skirt inside,
// 20 dB over it, is still a carrier of its own (from 2 bins out: nearer, the
// skirt is taken for a band that holds it, as before).
TEST(CarrierNeighbours, SkirtOfACarrierBeyondTheGridsEdgeIsNoCarrierAtAnyDistance)
{
  int iRows = 0;
  for (uint32_t uiAverages : {16u, 32u})
    for (int iEdge = 0; iEdge < 2; ++iEdge)
      for (double dBeyond : {1.25, 1.5, 1.75, 2.25, 2.5, 3.3, 5.5, 10.25, 20.5, 30.5, 53.3, 60.7})
        for (double dOverDb : {20.0, 40.0, 60.0, 80.0, 113.0})
          for (uint32_t uiSeed : {1u, 2u})
          {
            if (dBeyond < 2.0 && dOverDb < 60.0)
              continue;
            SCOPED_TRACE(testing::Message()
                         << uiAverages << " averages, " << (iEdge == 0 ? "low" : "high") << " edge, carrier " << dOverDb
                         << " dB over the floor " << dBeyond << " bins beyond it, seed " << uiSeed);
            ++iRows;
            const double dEdge = iEdge == 0 ? 0.0 : double(kGridBins - 1);
            const double dOut = iEdge == 0 ? -1.0 : 1.0;
            const StructTone stOutside{kGridFirst + dEdge + dOut * dBeyond, kNoiseDb + dOverDb - kOnBinOverDb};
            const std::vector<StructCarrier> clNoise = Labels(GridSpectrum(uiAverages, {}, uiSeed), kBinHz, kThreshold);
            const std::vector<float> clSkirt = GridSpectrum(uiAverages, {stOutside}, uiSeed);
            const std::vector<StructCarrier> clNew = NewLabelsNear(Labels(clSkirt, kBinHz, kThreshold), clNoise, dEdge);
            EXPECT_TRUE(clNew.empty()) << clNew.size() << " labels, the first at grid bin "
                                       << (clNew.empty() ? 0.0 : double(clNew[0].ullCenter) / kBinHz);
            // A tone 12.5 bins inside standing 20 dB over the skirt there.
            const double dInside = dEdge - dOut * 12.5;
            const size_t ulAt = size_t(std::floor(dInside));
            const double dSkirtDb = std::max(double(clSkirt[ulAt]), double(clSkirt[ulAt + 1]));
            if (dSkirtDb < kNoiseDb + 10.0 * std::log10(double(kPoints)) + 10.0 || dBeyond < 2.0)
              continue;
            const std::vector<float> clWith = GridSpectrum(
                uiAverages, {stOutside, {kGridFirst + dInside, dSkirtDb + 20.0 - ToneGainDb(kPoints)}}, uiSeed);
            const std::vector<StructCarrier> clLabels = Labels(clWith, kBinHz, kThreshold);
            EXPECT_EQ(LabelsNear(clLabels, dInside, kBinHz, 0.5).size(), 1u) << "tone inside at grid bin " << dInside;
          }
  EXPECT_EQ(iRows, 432);
}
} // namespace carrier_neighbours_test_cpp
