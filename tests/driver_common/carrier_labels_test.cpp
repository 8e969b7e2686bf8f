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

namespace
{
constexpr uint32_t kBesideAverages = 32;
constexpr double kBesideNoiseDb = -125.0;
constexpr float kBesideThreshold = 6.0f;
constexpr double kStrongBin = 1500.0;

std::vector<float> BesideSpectrum(const std::vector<StructTone> &clTones)
{
  return EngineSpectrum(kPoints, kBesideAverages, kBesideNoiseDb, clTones, 11);
}
} // namespace

// A weak tone 3 bins from a strong one, the strong on a bin or between bins,
// the weak one on either side, on a bin or between bins, 30 to 50 dB down: at
// its peak it stands far above what the strong tone leaks there (measured: the
// same samples without it), and is labelled once, near its frequency, while
// the strong tone keeps its one label. The strong tone on a bin was taken for
// a band (its bins two away raised by the weak tone's main lobe) that held the
// weak one too.
TEST(CarrierLabels, WeakToneThreeBinsFromAStrongOneIsLabelled)
{
  int iMust = 0, iCases = 0;
  for (double dStrongDb : {0.0, -20.0})
    for (double dPlace : {0.0, 0.5, 0.37})
      for (double dDownDb : {30.0, 40.0, 50.0})
        for (double dSide : {1.0, -1.0})
          for (double dWeakPlace : {0.0, 0.5})
          {
            const double dStrong = kStrongBin + dPlace;
            const double dWeak = std::round(dStrong + 3.0 * dSide) + dSide * dWeakPlace;
            if (std::fabs(std::fabs(dWeak - dStrong) - 3.0) > 0.5)
              continue;
            ++iCases;
            SCOPED_TRACE(testing::Message() << "strong " << dStrongDb << " dB at " << dStrong << ", weak " << dDownDb
                                            << " dB down at " << dWeak);
            const StructTone stStrong{dStrong, dStrongDb}, stWeak{dWeak, dStrongDb - dDownDb};
            const std::vector<float> clAll = BesideSpectrum({stStrong, stWeak});
            const std::vector<float> clSkirt = BesideSpectrum({stStrong});
            const std::vector<StructCarrier> clLabels = Labels(clAll, kBinHz, kBesideThreshold);
            const std::vector<StructCarrier> clStrong = LabelsNear(clLabels, dStrong, kBinHz, 0.5);
            ASSERT_EQ(clStrong.size(), 1u);
            EXPECT_NEAR(double(clStrong[0].ullCenter) / kBinHz, dStrong, 0.05);
            // The weak tone's peak bin: a local peak, how far over the skirt.
            const size_t ulPeak = clAll[size_t(std::floor(dWeak))] >= clAll[size_t(std::ceil(dWeak))]
                                      ? size_t(std::floor(dWeak))
                                      : size_t(std::ceil(dWeak));
            const bool bLocalPeak = clAll[ulPeak] > clAll[ulPeak - 1] && clAll[ulPeak] > clAll[ulPeak + 1];
            const double dStands = double(clAll[ulPeak]) - double(clSkirt[ulPeak]);
            const std::vector<StructCarrier> clWeak = LabelsNear(clLabels, dWeak, kBinHz, 1.0);
            EXPECT_LE(clWeak.size(), 1u);
            EXPECT_EQ(clLabels.size(), 1 + clWeak.size());
            // The case in point: both on bins, 30 or 40 dB down.
            if (dPlace == 0.0 && dWeakPlace == 0.0 && dDownDb < 45.0)
            {
              EXPECT_TRUE(bLocalPeak && dStands >= 10.0) << "stands " << dStands << " dB over the skirt";
            }
            if (!bLocalPeak || dStands < 10.0)
              continue;
            ++iMust;
            EXPECT_EQ(clWeak.size(), 1u) << "stands " << dStands << " dB over the skirt";
            if (clWeak.size() == 1)
            {
              EXPECT_NEAR(double(clWeak[0].ullCenter) / kBinHz, dWeak, 0.25);
            }
          }
  EXPECT_GE(iMust, iCases / 2) << iCases << " cases";
}

// A grid that joins several of the engine's bins into each point (a USB job's
// band at a coarser resolution than its transform): a tone between two points
// spreads its main lobe over both, a top of two points. It is placed between
// them as a tone, not half-way as a band would be: a tone 0.2-0.4 or 0.6-0.8
// into a point was labelled 0.25-0.35 point off. With 8 bins per point a
// tone's lobe lies within one point for most of its places, where it can only
// be told to that point, as it can where a weak tone's spill is lost in the
// noise: the label is then no further off than the point's own frequency.
TEST(CarrierLabels, ToneOnAJoinedGridIsPlacedBetweenItsPoints)
{
  constexpr uint32_t kGrid = 512;
  constexpr uint64_t kStartHz = 100000000;
  for (uint32_t uiJoin : {2u, 4u, 8u})
    for (double dOverFloorDb : {60.0, 25.0})
      for (int iTenths = 0; iTenths < 10; ++iTenths)
      {
        const double dPoint = 200.0 + 0.1 * iTenths;
        SCOPED_TRACE(testing::Message() << uiJoin << " bins per point, tone " << dOverFloorDb
                                        << " dB over the floor at point " << dPoint);
        const uint32_t uiPoints = kGrid * uiJoin;
        const std::vector<float> clDb = EngineSpectrum(
            uiPoints, 16, kNoiseDb, {{dPoint * uiJoin, kNoiseDb + dOverFloorDb}}, uint32_t(iTenths) + 7 * uiJoin);
        const uint64_t ullStopHz = kStartHz + uint64_t(uiPoints) * uint64_t(kBinHz);
        const std::vector<float> clGrid = OnGrid(clDb, kStartHz, ullStopHz, kStartHz, ullStopHz, kGrid);
        const double dPointHz = kBinHz * uiJoin;
        const std::vector<StructCarrier> clLabels = Labels(clGrid, dPointHz, 6.0f, kTable, kStartHz);
        const std::vector<StructCarrier> clTone = LabelsNear(clLabels, dPoint, dPointHz, 1.5, kStartHz);
        ASSERT_EQ(clTone.size(), 1u);
        const double dLabel = (double(clTone[0].ullCenter) - double(kStartHz)) / dPointHz;
        // Where the lobe spills into the next point far above the noise, the
        // two points place it; elsewhere the label is no further off than the
        // nearest point is.
        const double dNearest = std::fabs(dPoint - std::round(dPoint));
        const bool bStrong = dOverFloorDb >= 60.0;
        EXPECT_NEAR(dLabel, dPoint,
                    bStrong && uiJoin < 8 ? 0.12 : (bStrong ? std::min(0.22, dNearest + 0.05) : dNearest + 0.05));
      }
}

namespace
{
// A job's grid inside the band the engine measured (the same bin width, as a
// sweep step's usable part): engine bins kGridFirst to kGridFirst + kGridBins - 1.
constexpr uint32_t kGridFirst = 1000;
constexpr uint32_t kGridBins = 2000;
constexpr uint64_t kEngineStartHz = 200000000;

std::vector<float> GridSpectrum(const std::vector<StructTone> &clTones, uint32_t uiSeed)
{
  const std::vector<float> clDb = EngineSpectrum(kPoints, 16, kNoiseDb, clTones, uiSeed);
  const uint64_t ullStopHz = kEngineStartHz + uint64_t(kPoints) * uint64_t(kBinHz);
  const uint64_t ullGridStartHz = kEngineStartHz + uint64_t(kGridFirst) * uint64_t(kBinHz);
  return OnGrid(clDb, kEngineStartHz, ullStopHz, ullGridStartHz, ullGridStartHz + uint64_t(kGridBins * kBinHz),
                kGridBins);
}
} // namespace

// A strong carrier just beyond either edge of the job's grid: its skirt inside
// falls from the edge bin with the window's shape and is no carrier of the
// band (it was labelled at the grid's edge in every record). A carrier on or
// just inside the edge bin keeps its label, as does a weak one a few bins in.
TEST(CarrierLabels, SkirtOfACarrierBeyondTheGridsEdgeIsNoCarrier)
{
  const double adLow[] = {0.0, double(kGridBins - 1)}; // the edge bins, in grid bins
  for (int iEdge = 0; iEdge < 2; ++iEdge)
    for (double dOverFloorDb : {40.0, 60.0, 80.0})
    {
      const double dOut = iEdge == 0 ? -1.0 : 1.0; // outward
      for (double dBeyond : {0.2, 0.5, 0.8, 1.2})
      {
        // Over a bin beyond, a carrier 40 dB over the floor leaves the edge
        // bin alone above the threshold (the next lies at the lobe's foot):
        // a lone bin, which a carrier inside on a spectrum of few values is.
        if (dBeyond > 1.0 && dOverFloorDb < 50.0)
          continue;
        SCOPED_TRACE(testing::Message() << (iEdge == 0 ? "low" : "high") << " edge, carrier " << dOverFloorDb
                                        << " dB over the floor " << dBeyond << " bins beyond it");
        const double dGridPlace = adLow[iEdge] + dOut * dBeyond;
        const std::vector<float> clGrid =
            GridSpectrum({{kGridFirst + dGridPlace, kNoiseDb + dOverFloorDb}}, uint32_t(dBeyond * 10) + iEdge);
        const std::vector<StructCarrier> clLabels = Labels(clGrid, kBinHz, 6.0f);
        EXPECT_TRUE(LabelsNear(clLabels, adLow[iEdge], kBinHz, 8.0).empty())
            << clLabels.size() << " labels, the first at bin "
            << (clLabels.empty() ? -1.0 : clLabels[0].ullCenter / kBinHz);
      }
      for (double dInside : {0.0, 0.3, 1.0, 2.5})
      {
        SCOPED_TRACE(testing::Message() << (iEdge == 0 ? "low" : "high") << " edge, carrier " << dOverFloorDb
                                        << " dB over the floor " << dInside << " bins inside it");
        const double dGridPlace = adLow[iEdge] - dOut * dInside;
        const std::vector<float> clGrid =
            GridSpectrum({{kGridFirst + dGridPlace, kNoiseDb + dOverFloorDb}}, uint32_t(dInside * 10) + 5 + iEdge);
        const std::vector<StructCarrier> clLabels = Labels(clGrid, kBinHz, 6.0f);
        EXPECT_EQ(LabelsNear(clLabels, dGridPlace, kBinHz, 0.5).size(), 1u) << clLabels.size() << " labels";
      }
    }
}

// A weak tone on the skirt of a wide strong signal (8 to 60 bins wide, 52 to
// 80 dB over the floor), 3 to 24 bins beyond either edge, on a bin or between
// bins: where it is a peak of its own standing 12 dB or more clear of the
// skirt (measured: the same samples without it), it is labelled once; the
// skirt alone carries no label beside the signal's own. The signal's run,
// skirt and all, held the tone (missed in 31 of 38 such cases standing 11.5
// to 33 dB clear on the real chain). 3 bins from the signal's edge the skirt
// is known from its outer side only: a tone standing 11.5-12 dB clear there
// may go unlabelled.
TEST(CarrierLabels, WeakToneOnTheSkirtOfAWideSignalIsLabelled)
{
  constexpr uint32_t kAverages = 16;
  constexpr double kCentre = 2000.0;
  // A signal's level over the floor as the search reads them: the mean of
  // its bins' levels over the noise level, from a first one.
  const auto OverFloor = [&](const std::vector<float> &clDb, double dFirst, double dLast)
  {
    double dSum = 0.0;
    for (size_t k = size_t(dFirst) + 1; k < size_t(dLast); ++k)
      dSum += clDb[k];
    const StructFloatArray stArray{clDb.data(), kPoints, kBinHz};
    return dSum / (dLast - dFirst - 1.0) - stArray.NoiseLevel();
  };
  std::vector<float> clProbe = Noise(kPoints, kAverages, kNoiseDb, 1);
  AddBand(clProbe, kPoints, 1000.0, 1019.0, kNoiseDb, 2);
  const double dBandDb = kNoiseDb - OverFloor(Engine(clProbe, kPoints, kAverages), 1000.0, 1019.0);
  int iMust = 0, iCases = 0;
  for (double dWidth : {8.0, 20.0, 60.0})
    for (double dOverDb : {52.0, 65.0, 80.0})
    {
      const double dFirst = kCentre - dWidth / 2, dLast = kCentre + dWidth / 2 - 1;
      std::vector<float> clIq = Noise(kPoints, kAverages, kNoiseDb, uint32_t(dWidth + dOverDb));
      AddBand(clIq, kPoints, dFirst, dLast, dBandDb + dOverDb, uint32_t(dWidth * dOverDb));
      const std::vector<float> clSkirt = Engine(clIq, kPoints, kAverages);
      const auto InBand = [&](const StructCarrier &st)
      {
        const double dBin = double(st.ullCenter) / kBinHz;
        return dBin >= dFirst - 1.0 && dBin <= dLast + 1.0;
      };
      {
        SCOPED_TRACE(testing::Message() << "signal " << dWidth << " bins, " << dOverDb << " dB over the floor alone");
        const std::vector<StructCarrier> clLabels = Labels(clSkirt, kBinHz, 6.0f);
        EXPECT_GE(clLabels.size(), 1u);
        for (const StructCarrier &st : clLabels)
          EXPECT_TRUE(InBand(st)) << "a label at bin " << double(st.ullCenter) / kBinHz;
      }
      for (double dSide : {1.0, -1.0})
        for (double dBeyond : {3.0, 6.0, 12.0, 24.0})
          for (double dPlace : {0.0, 0.5})
            for (double dClear : {12.0, 20.0, 30.0})
            {
              const double dTone = (dSide > 0 ? dLast : dFirst) + dSide * (dBeyond + dPlace);
              SCOPED_TRACE(testing::Message()
                           << "signal " << dWidth << " bins, " << dOverDb << " dB over the floor; tone at bin " << dTone
                           << ", " << dClear << " dB over the skirt");
              ++iCases;
              const size_t ulPeak = size_t(std::floor(dTone));
              std::vector<float> clWith = clIq;
              AddTone(clWith, kPoints, {dTone, double(clSkirt[ulPeak]) + dClear - ToneGainDb(kPoints)});
              const std::vector<float> clAll = Engine(clWith, kPoints, kAverages);
              const std::vector<StructCarrier> clLabels = Labels(clAll, kBinHz, 6.0f);
              const std::vector<StructCarrier> clTone = LabelsNear(clLabels, dTone, kBinHz, 1.0);
              EXPECT_LE(clTone.size(), 1u);
              for (const StructCarrier &st : clLabels)
                EXPECT_TRUE(InBand(st) || std::fabs(double(st.ullCenter) / kBinHz - dTone) <= 1.0)
                    << "a label at bin " << double(st.ullCenter) / kBinHz;
              // A peak of its own (not a shoulder on the signal's main lobe)
              // standing clear of the skirt.
              const size_t ulTop = clAll[ulPeak + 1] > clAll[ulPeak] ? ulPeak + 1 : ulPeak;
              const bool bLocalPeak = clAll[ulTop] > clAll[ulTop - 1] && clAll[ulTop] > clAll[ulTop + 1];
              const double dStands = double(clAll[ulTop]) - double(clSkirt[ulTop]);
              if (!bLocalPeak || dStands < 12.0)
                continue;
              ++iMust;
              EXPECT_EQ(clTone.size(), 1u) << "stands " << dStands << " dB clear of the skirt";
            }
    }
  EXPECT_GE(iMust, iCases / 2) << iCases << " cases";
}
} // namespace carrier_labels_test_cpp
