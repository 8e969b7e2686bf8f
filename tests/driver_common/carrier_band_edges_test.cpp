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

// The engine's noise floor (mean power per bin) for Noise at kNoiseDb.
double FloorPower(uint32_t uiPoints)
{
  const std::vector<float> clDb = Engine(Noise(uiPoints, 12, kNoiseDb, 7), uiPoints, 12);
  double dSum = 0.0;
  for (float f : clDb)
    dSum += std::pow(10.0, double(f) / 10.0);
  return dSum / double(clDb.size());
}

double PowerOf(float fDb)
{
  return std::pow(10.0, double(fDb) / 10.0);
}

// The tones beside a signal: none, or on a bin below it and between bins
// above it, 20 dB over what the record holds there without them, or weak:
// 20 dB over the noise floor, under the leakage of the strongest signals.
enum class ToneKind
{
  None,
  OverThere,
  Weak
};

const char *ToneKindName(ToneKind e)
{
  return e == ToneKind::None ? "without tones" : e == ToneKind::OverThere ? "tones over the skirt" : "weak tones";
}

// A tone the search must find: a carrier by its own definition (over the
// other carriers' leakage there and the noise by the threshold) in the
// noise-free spectrum of the record, the receiver's noise added as its mean,
// with room for the noise's scatter; and a peak there.
constexpr double kFindableRoomDb = 6.0;

bool Findable(const std::vector<float> &clFreeBand, const std::vector<float> &clFreeTones, double dFloor,
              double dTone)
{
  const auto With = [&](size_t k) { return PowerOf(clFreeBand[k]) + PowerOf(clFreeTones[k]) + dFloor; };
  const size_t ulLow = size_t(std::floor(dTone));
  const size_t ulTop = With(ulLow + 1) > With(ulLow) ? ulLow + 1 : ulLow;
  if (!(With(ulTop) > With(ulTop - 1) && With(ulTop) > With(ulTop + 1)))
    return false;
  const double dSurroundings = PowerOf(clFreeBand[ulTop]) + dFloor;
  return 10.0 * std::log10(With(ulTop) / dSurroundings) >= double(kThreshold) + kFindableRoomDb;
}
} // namespace

// Signals 20 to 100 bins wide, 30 to 80 dB over the floor, at 1,024 and
// 4,096 points with 3 and 12 averages, alone and with a tone 6 to 12 bins
// beyond either edge (on a bin or between bins; 20 dB over what is there
// without it, or 20 dB over the noise), many noise draws each: the signal
// carries one label, however its edge bins happen to fall; a tone that is a
// carrier over its surroundings in the record without the receiver's noise
// is labelled once, and no tone gets more than one. A bump on the signal's
// edge, or beyond a dip in it, was taken for a tone on its skirt, and its
// highest bump for a tone (a second label on the signal in up to 4 of 10
// records with 3 averages); a signal whose top held few bins had its tones
// missed; beside a signal 70 dB or more over the floor, whose leakage runs
// smoothly over the whole spectrum and was taken for a calm noise floor, its
// edge bin was labelled.
TEST(CarrierBandEdges, AWideSignalsEdgeIsPartOfItsOneLabel)
{
  // Per points, averages, strength and tones: records, those with other
  // than one label on the signal, and the first of them.
  struct StructCount
  {
    int iRecords = 0, iFaults = 0;
    std::string strFirst;
  };
  std::map<std::tuple<uint32_t, uint32_t, double, ToneKind>, StructCount> clCounts;
  std::map<ToneKind, int> clMust;
  int iRecords = 0;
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
    const double dFloor = FloorPower(uiPoints);
    for (uint32_t uiAverages : {3u, 12u})
      for (double dWidth : {20.0, 40.0, 60.0, 80.0, 100.0})
        for (double dOverDb : {30.0, 40.0, 50.0, 60.0, 70.0, 80.0})
          for (uint32_t uiSeed = 1; uiSeed <= 8; ++uiSeed)
          {
            const double dFirst = uiPoints / 2 + 50 + 0.37 * uiSeed, dLast = dFirst + dWidth - 1.0;
            const uint32_t uiDraw = uiSeed * 1000 + uint32_t(dWidth) * 7 + uint32_t(dOverDb) + uiPoints + uiAverages;
            // The signal alone, and with the receiver's noise.
            std::vector<float> clSignal(2 * size_t(uiPoints) * uiAverages, 0.0f);
            AddBand(clSignal, uiPoints, dFirst, dLast, dBandDb + dOverDb, uiDraw + 1);
            std::vector<float> clIq = Noise(uiPoints, uiAverages, kNoiseDb, uiDraw);
            for (size_t n = 0; n < clIq.size(); ++n)
              clIq[n] += clSignal[n];
            const std::vector<float> clBand = Engine(clIq, uiPoints, uiAverages);
            const std::vector<float> clFreeBand = Engine(clSignal, uiPoints, uiAverages);
            for (ToneKind eTones : {ToneKind::None, ToneKind::OverThere, ToneKind::Weak})
              for (double dBeyond : {6.0, 9.0, 12.0})
              {
                if (eTones == ToneKind::None && dBeyond != 6.0)
                  continue;
                std::ostringstream clCase;
                clCase << uiPoints << " points, " << uiAverages << " averages, signal " << dWidth << " bins from bin "
                       << dFirst << ", " << dOverDb << " dB over the floor, seed " << uiSeed;
                std::vector<double> clTones;
                std::vector<float> clDb = clBand, clFreeTones;
                if (eTones != ToneKind::None)
                {
                  clTones = {std::floor(dFirst) - dBeyond, std::floor(dLast) + 1.0 + dBeyond + 0.5};
                  std::vector<float> clToneIq(clIq.size(), 0.0f);
                  for (double dTone : clTones)
                  {
                    const auto itAt = clBand.begin() + long(dTone);
                    const double dAt = eTones == ToneKind::OverThere ? double(*std::max_element(itAt - 2, itAt + 3))
                                                                     : 10.0 * std::log10(dFloor);
                    AddTone(clToneIq, uiPoints, {dTone, dAt + 20.0 - ToneGainDb(uiPoints)});
                  }
                  std::vector<float> clWith = clIq;
                  for (size_t n = 0; n < clWith.size(); ++n)
                    clWith[n] += clToneIq[n];
                  clDb = Engine(clWith, uiPoints, uiAverages);
                  clFreeTones = Engine(clToneIq, uiPoints, uiAverages);
                  clCase << ", " << ToneKindName(eTones) << " " << dBeyond << " bins beyond its edges";
                }
                ++iRecords;
                const std::vector<StructCarrier> clLabels = Labels(clDb, kBinHz, kThreshold);
                const size_t ulOn = LabelsOnBand(clLabels, dFirst, dLast);
                StructCount &stCount = clCounts[{uiPoints, uiAverages, dOverDb, eTones}];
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
                  const size_t ulOnTone = LabelsNear(clLabels, dTone, kBinHz, 1.0).size();
                  EXPECT_LE(ulOnTone, 1u) << clCase.str() << ", tone at bin " << dTone;
                  if (!Findable(clFreeBand, clFreeTones, dFloor, dTone))
                    continue;
                  ++clMust[eTones];
                  if (ulOnTone != 1)
                    clMissed.push_back(clCase.str() + ", tone at bin " + std::to_string(dTone));
                }
              }
          }
  }
  for (const auto &[clKey, stCount] : clCounts)
    EXPECT_EQ(stCount.iFaults, 0) << std::get<0>(clKey) << " points, " << std::get<1>(clKey) << " averages, "
                                  << std::get<2>(clKey) << " dB, " << ToneKindName(std::get<3>(clKey)) << ": "
                                  << stCount.iFaults << " of " << stCount.iRecords
                                  << " records with other than one label on the signal; the first: "
                                  << stCount.strFirst;
  EXPECT_TRUE(clMissed.empty()) << clMissed.size() << " of " << clMust[ToneKind::OverThere] + clMust[ToneKind::Weak]
                                << " findable tones missed; the first: "
                                << (clMissed.empty() ? std::string() : clMissed[0]);
  EXPECT_EQ(iRecords, 2 * 2 * 5 * 6 * 8 * 7);
  // The point of the tones: those over the skirt are all findable; the weak
  // ones beside the weakest signals are, not those under the leakage of the
  // strongest.
  EXPECT_EQ(clMust[ToneKind::OverThere], 2 * 2 * 5 * 6 * 8 * 3 * 2);
  EXPECT_GE(clMust[ToneKind::Weak], 2 * 2 * 5 * 1 * 8 * 3 * 2);
  EXPECT_LT(clMust[ToneKind::Weak], 2 * 2 * 5 * 4 * 8 * 3 * 2);
}
} // namespace carrier_band_edges_test_cpp
