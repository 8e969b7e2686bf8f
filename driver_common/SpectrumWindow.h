#pragma once
// The spectrum engine's window and what a tone leaks through it. One source
// for both: the engine weights its blocks with Weight, and the carrier search
// reads from ToneResponse how much of a carrier shows in the bins around it,
// so the two cannot drift apart. Header only, so that the statistics of the
// shared foundation can read it without linking the engine.

#include <cmath>
#include <cstdint>

namespace SpectrumWindow
{
// Hamming with the exact single-precision coefficients 25/46 and 21/46.
constexpr float kCentre = 0.54347825f;
constexpr float kCosine = 0.45652175f;

// Weight of sample i of an uiN-sample block.
inline float Weight(uint32_t i, uint32_t uiN)
{
  // A one-point transform has no window shape; its angle is 0 instead of 0/0.
  const float fAngle = uiN > 1 ? 6.2831855f * static_cast<float>(i) / static_cast<float>(uiN - 1) : 0.0f;
  return kCentre - kCosine * std::cos(fAngle);
}

inline double Sinc(double dX)
{
  constexpr double kPi = 3.14159265358979323846;
  return std::fabs(dX) < 1e-12 ? 1.0 : std::sin(kPi * dX) / (kPi * dX);
}

// Power that a tone puts into a bin dBins away from it, relative to the power
// it puts into a bin it sits on exactly (the window's transform over a long
// block: the centre term and the two half-weight cosine terms one bin either
// side). 1 at 0, about -1.8 dB half a bin away, the side lobes about -43 dB
// near and falling 6 dB per octave.
inline double ToneResponse(double dBins)
{
  constexpr double kPi = 3.14159265358979323846;
  const double dA = kCentre, dB = kCosine;
  const double dX = std::fabs(dBins);
  // Off the main lobe the three terms share one sine:
  // sin(pi x) / pi x (x^2 - 1) times ((a - b) x^2 - a).
  const double dW = dX < 1.5 ? dA * Sinc(dX) + 0.5 * dB * (Sinc(dX - 1.0) + Sinc(dX + 1.0))
                             : std::sin(kPi * dX) * ((dA - dB) * dX * dX - dA) / (kPi * dX * (dX * dX - 1.0));
  return (dW * dW) / (dA * dA);
}

// ToneResponse made to fall steadily with the distance: the main lobe, then
// the side lobes' envelope. Where one carrier's power gives way to another's.
inline double ToneEnvelope(double dBins);

// The highest ToneResponse within dSpread bins of dBins: what a tone leaks
// there when its place between the bins is known to dSpread.
inline double ToneResponseNear(double dBins, double dSpread)
{
  constexpr double kPi = 3.14159265358979323846;
  const double dX = std::fabs(dBins);
  if (dX - dSpread < 2.0)
  {
    // The main lobe and the first null: sampled, they vary slowly enough.
    double dMax = 0.0;
    for (int i = -4; i <= 4; ++i)
    {
      const double dValue = ToneResponse(dX + dSpread * i / 4.0);
      dMax = dValue > dMax ? dValue : dMax;
    }
    return dMax;
  }
  // Side lobes: sin(pi x) / pi x (x^2 - 1) times a smooth factor; the sine's
  // highest magnitude over the interval and the factor's at its ends.
  const double dLow = dX - dSpread, dHigh = dX + dSpread;
  double dSin = 1.0;
  if (std::floor(dLow - 0.5) == std::floor(dHigh - 0.5))
    dSin = std::fmax(std::fabs(std::sin(kPi * dLow)), std::fabs(std::sin(kPi * dHigh)));
  const double dA = kCentre, dB = kCosine;
  const auto Factor = [dA, dB](double dT) { return std::fabs(((dA - dB) * dT * dT - dA) / (dT * (dT * dT - 1.0))); };
  const double dW = dSin * std::fmax(Factor(dLow), Factor(dHigh)) / kPi;
  return (dW * dW) / (dA * dA);
}

// A bound of ToneResponse at |dBins| or beyond, from 2 bins on: the side
// lobes' envelope, which falls as 1/dBins^2.
inline double SideLobeBound(double dBins)
{
  constexpr double kPi = 3.14159265358979323846;
  const double dA = kCentre, dB = kCosine;
  const double dX = std::fabs(dBins);
  const double dW = ((dA - dB) * dX * dX + dA) / (kPi * dX * (dX * dX - 1.0));
  return (dW * dW) / (dA * dA);
}
inline double ToneEnvelope(double dBins)
{
  const double dX = std::fabs(dBins);
  if (dX <= 1.5)
    return ToneResponse(dX);
  return std::fmin(ToneResponse(1.5), SideLobeBound(dX));
}
} // namespace SpectrumWindow
