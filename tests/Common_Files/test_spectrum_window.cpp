// What a tone leaks through the spectrum engine's window: the highest
// response within a spread of a place, against a dense scan of the response
// over that interval; and the side lobes' far fall-off constant, against the
// response itself.
#include "SpectrumWindow.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_spectrum_window_cpp
{

namespace
{
// The highest ToneResponse over [dBins - dSpread, dBins + dSpread], sampled
// every dStep bins and at both ends.
double ScannedMax(double dBins, double dSpread, double dStep)
{
  const double dLow = dBins - dSpread, dHigh = dBins + dSpread;
  double dMax = std::max(SpectrumWindow::ToneResponse(dLow), SpectrumWindow::ToneResponse(dHigh));
  const long lSteps = std::lround(std::ceil((dHigh - dLow) / dStep));
  for (long i = 1; i < lSteps; ++i)
    dMax = std::max(dMax, SpectrumWindow::ToneResponse(dLow + (dHigh - dLow) * double(i) / double(lSteps)));
  return dMax;
}

std::vector<double> Places()
{
  // Every kind of place: on the main lobe, its null at 2 bins, the small
  // lobes either side of the factor's zero near 2.5, whole and half bins,
  // and far out.
  std::vector<double> clPlaces;
  for (double d = 0.0; d < 12.0; d += 0.0625 + 0.0173)
    clPlaces.push_back(d);
  for (const double d : {0.5, 1.0, 1.5, 2.0, 2.25, 2.5, 2.75, 3.0, 3.5, 4.0, 4.17, 4.5, 17.5, 63.2, 250.75, 1000.5})
    clPlaces.push_back(d);
  return clPlaces;
}
} // namespace

// The claim is exact: never below a point of the interval (it bounds what a
// tone anywhere within the spread leaks), never above the interval's highest
// point by more than a scan this dense can miss of a peak (the response's
// curvature at a peak is about 2 pi^2 times its height: pi^2 h^2 / 4 for a
// step h, 2.5e-8 here).
TEST(SpectrumWindowToneResponseNear, IsTheHighestResponseWithinTheSpread)
{
  constexpr double kStep = 1e-4;
  for (const double dSpread : {0.0, 0.01, 0.1, 0.25, 0.37, 0.5, 0.75, 1.0, 1.6})
  {
    for (const double dPlace : Places())
    {
      const double dScanned = ScannedMax(dPlace, dSpread, kStep);
      for (const double dBins : {dPlace, -dPlace})
      {
        const double dNear = SpectrumWindow::ToneResponseNear(dBins, dSpread);
        EXPECT_GE(dNear, dScanned * (1.0 - 1e-12)) << "at " << dBins << " within " << dSpread;
        EXPECT_LE(dNear, dScanned * (1.0 + 1e-7)) << "at " << dBins << " within " << dSpread;
      }
    }
  }
}

// Far off, the side lobes' peaks fall as (kSideLobeFar / x)^2, and the
// envelope bound meets them there.
TEST(SpectrumWindowSideLobes, FallAsTheFarConstantSays)
{
  for (const double dBins : {4000.5, 16000.5, 64000.5})
  {
    const double dFar = std::pow(SpectrumWindow::kSideLobeFar / dBins, 2.0);
    EXPECT_NEAR(SpectrumWindow::ToneResponseNear(dBins, 0.5) / dFar, 1.0, 1e-5) << dBins;
    EXPECT_NEAR(SpectrumWindow::SideLobeBound(dBins) / dFar, 1.0, 1e-5) << dBins;
  }
}

// The per-tone leak over a spectrum's whole bins, with its sines taken once,
// equals the response and its highest within the spread at every bin: tones
// on a bin, between bins and near one, at either end of a long spectrum.
TEST(SpectrumWindowToneLeak, EqualsTheResponseAtEveryBin)
{
  const auto Same = [](double dFast, double dPlain) { return std::fabs(dFast - dPlain) <= 1e-9 * dPlain + 1e-18; };
  for (const double dPosition : {0.0, 7.0, 7.25, 7.5, 100.001, 2047.37, 4095.999, 3000.9})
  {
    for (const double dSpread : {0.0, 0.03, 0.1, 0.37, 0.5})
    {
      const SpectrumWindow::CToneLeak clTone(dPosition, dSpread);
      for (int64_t k = 0; k < 4096; ++k)
      {
        const double dX = double(k) - dPosition;
        const double dAt = SpectrumWindow::ToneResponse(dX), dNear = SpectrumWindow::ToneResponseNear(dX, dSpread);
        EXPECT_TRUE(Same(clTone.At(k), dAt)) << "bin " << k << " of a tone at " << dPosition << ": " << clTone.At(k)
                                             << " against " << dAt;
        EXPECT_TRUE(Same(clTone.Near(k), dNear)) << "bin " << k << " of a tone at " << dPosition << " within "
                                                 << dSpread << ": " << clTone.Near(k) << " against " << dNear;
      }
    }
  }
}

} // namespace test_spectrum_window_cpp
