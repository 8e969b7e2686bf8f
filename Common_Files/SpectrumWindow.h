#pragma once
// The spectrum engine's window and what a tone leaks through it. One source
// for both: the engine weights its blocks with Weight, and the carrier search
// reads from ToneResponse how much of a carrier shows in the bins around it,
// so the two cannot drift apart. Header only, in the shared foundation that
// the engine (driver_common) and the statistics here both build on.

#include <array>
#include <cmath>
#include <cstdint>

namespace SpectrumWindow
{
constexpr double kPi = 3.14159265358979323846;

// Hamming with the exact single-precision coefficients 25/46 and 21/46.
constexpr float kCentre = 0.54347825f;
constexpr float kCosine = 0.45652175f;

// Far off, a side lobe's amplitude (relative to the main lobe's) times its
// distance in bins: the side lobes fall as (kSideLobeFar / x)^2.
constexpr double kSideLobeFar = (double(kCentre) - double(kCosine)) / (kPi * double(kCentre));

// Weight of sample i of an uiN-sample block.
inline float Weight(uint32_t i, uint32_t uiN)
{
  // A one-point transform has no window shape; its angle is 0 instead of 0/0.
  const float fAngle =
      uiN > 1 ? static_cast<float>(2.0 * kPi) * static_cast<float>(i) / static_cast<float>(uiN - 1) : 0.0f;
  return kCentre - kCosine * std::cos(fAngle);
}

inline double Sinc(double dX)
{
  return std::fabs(dX) < 1e-12 ? 1.0 : std::sin(kPi * dX) / (kPi * dX);
}

namespace Detail
{
constexpr double kA = kCentre, kB = kCosine, kC = kA - kB;

// The window's transform over a long block (amplitude, signed) dX >= 0 bins
// from a tone: the centre term and the two half-weight cosine terms one bin
// either side. Off the main lobe the three terms share one sine:
// sin(pi x) / pi times the factor ((a - b) x^2 - a) / x (x^2 - 1).
inline double Amplitude(double dX)
{
  if (dX < 1.5)
    return kA * Sinc(dX) + 0.5 * kB * (Sinc(dX - 1.0) + Sinc(dX + 1.0));
  return std::sin(kPi * dX) * (kC * dX * dX - kA) / (kPi * dX * (dX * dX - 1.0));
}

// From 2 bins on the amplitude is 0 at every whole bin and where the factor
// is (about 2.5 bins). Between two such zeros it rises to one peak and falls:
// the slope of its logarithm, pi cot(pi x) + factor' / factor, falls
// steadily there (its own slope, below, stays under -pi^2 + 2).
inline double FactorZero()
{
  static const double s_dZero = std::sqrt(kA / kC);
  return s_dZero;
}
inline double LogSlope(double dX)
{
  return kPi / std::tan(kPi * dX) + 2.0 * kC * dX / (kC * dX * dX - kA) -
         (3.0 * dX * dX - 1.0) / (dX * (dX * dX - 1.0));
}
inline double LogSlopeChange(double dX)
{
  const double dSin = std::sin(kPi * dX), dP = kC * dX * dX - kA, dQ = dX * (dX * dX - 1.0);
  return -kPi * kPi / (dSin * dSin) - 2.0 * kC * (kC * dX * dX + kA) / (dP * dP) +
         (3.0 * dX * dX * dX * dX + 1.0) / (dQ * dQ);
}

// The peak of the lobe between the zeros dLow and dHigh: Newton's steps on
// the log slope, kept inside the shrinking bracket. They close in on the
// peak quadratically: after a step under 1e-5 bins the place is some 1e-10
// bins off it, 1e-19 of its height below it.
inline double LobePeak(double dLow, double dHigh)
{
  double dX = 0.5 * (dLow + dHigh);
  for (int i = 0; i < 100; ++i)
  {
    const double dSlope = LogSlope(dX);
    if (dSlope > 0.0)
      dLow = dX;
    else if (dSlope < 0.0)
      dHigh = dX;
    else
      break;
    double dNext = dX - dSlope / LogSlopeChange(dX);
    if (!(dNext > dLow && dNext < dHigh))
      dNext = 0.5 * (dLow + dHigh);
    const bool bSettled = std::fabs(dNext - dX) < 1e-5;
    dX = dNext;
    if (bSettled || dHigh - dLow < 1e-9)
      break;
  }
  return dX;
}

// Lobe i beyond the main lobe: 0 from 2 bins to the factor's zero, 1 from
// there to 3, then i from i + 1 to i + 2 bins.
inline int64_t LobeIndex(double dX)
{
  return dX < FactorZero() ? 0 : (dX < 3.0 ? 1 : static_cast<int64_t>(std::floor(dX)) - 1);
}
inline double LobeLow(int64_t i)
{
  return i == 0 ? 2.0 : (i == 1 ? FactorZero() : double(i) + 1.0);
}
inline double LobeHigh(int64_t i)
{
  return i == 0 ? FactorZero() : double(i) + 2.0;
}

// The peaks of the nearer lobes, found once: the carrier search asks for
// them at every bin a strong carrier reaches.
constexpr int64_t kTabledLobes = 4096;
inline double Peak(int64_t i)
{
  static const std::array<double, kTabledLobes> s_aPeaks = []
  {
    std::array<double, kTabledLobes> aPeaks{};
    for (int64_t j = 0; j < kTabledLobes; ++j)
      aPeaks[size_t(j)] = LobePeak(LobeLow(j), LobeHigh(j));
    return aPeaks;
  }();
  return i < kTabledLobes ? s_aPeaks[size_t(i)] : LobePeak(LobeLow(i), LobeHigh(i));
}

inline double ToneResponseAt(double dX)
{
  const double dW = Amplitude(dX);
  return (dW * dW) / (kA * kA);
}

// The height of lobe i's peak, tabled like the places.
inline double PeakHeight(int64_t i)
{
  static const std::array<double, kTabledLobes> s_aHeights = []
  {
    std::array<double, kTabledLobes> aHeights{};
    for (int64_t j = 0; j < kTabledLobes; ++j)
      aHeights[size_t(j)] = ToneResponseAt(Peak(j));
    return aHeights;
  }();
  return i < kTabledLobes ? s_aHeights[size_t(i)] : ToneResponseAt(Peak(i));
}

// From lobe 2 on the peaks rise to one highest lobe and then fall for good
// (the factor grows from its zero, then falls as 1/x): the highest of lobes
// iFirst to iLast is then that lobe's, or the end nearest to it.
constexpr int64_t kFirstRisingLobe = 2;
inline int64_t HighestLobe()
{
  static const int64_t s_iHighest = []
  {
    int64_t iHighest = kFirstRisingLobe;
    for (int64_t j = kFirstRisingLobe + 1; j < kTabledLobes && PeakHeight(j) >= PeakHeight(iHighest); ++j)
      iHighest = j;
    return iHighest;
  }();
  return s_iHighest;
}
inline double HighestPeak(int64_t iFirst, int64_t iLast)
{
  double dMax = 0.0;
  for (; iFirst <= iLast && iFirst < kFirstRisingLobe; ++iFirst)
    dMax = std::fmax(dMax, PeakHeight(iFirst));
  if (iFirst > iLast)
    return dMax;
  const int64_t iHighest = HighestLobe();
  return std::fmax(dMax, PeakHeight(iHighest < iFirst ? iFirst : (iHighest > iLast ? iLast : iHighest)));
}
} // namespace Detail

// Power that a tone puts into a bin dBins away from it, relative to the power
// it puts into a bin it sits on exactly. 1 at 0, about -1.8 dB half a bin
// away, the side lobes about -43 dB near and falling 6 dB per octave.
inline double ToneResponse(double dBins)
{
  return Detail::ToneResponseAt(std::fabs(dBins));
}

// ToneResponse made to fall steadily with the distance: the main lobe, then
// the side lobes' envelope. Where one carrier's power gives way to another's.
inline double ToneEnvelope(double dBins);

namespace Detail
{
// Off the main lobe (from 1.5 bins) the response is the sine's square times
// the factor's: with the sine's magnitude given, no sine is taken.
inline double SideLobe(double dX, double dSinAbs)
{
  const double dW = dSinAbs * (kC * dX * dX - kA) / (kPi * dX * (dX * dX - 1.0));
  return (dW * dW) / (kA * kA);
}

// ToneResponseNear at dX >= 0 with dS >= 0; fnLow and fnHigh give
// ToneResponse at the interval's ends dX - dS and dX + dS.
template <typename FnLow, typename FnHigh>
inline double Near(double dX, double dS, const FnLow &fnLow, const FnHigh &fnHigh)
{
  const double dLow = dX - dS, dHigh = dX + dS;
  // The tone's own place lies within.
  if (dLow <= 0.0)
    return 1.0;
  // The main lobe falls all the way to its null at 2 bins, so within it the
  // lower end is highest; beyond, a lobe's highest point within the interval
  // is its peak, or the end nearest to it where the peak lies outside.
  double dMax = dLow <= 2.0 ? fnLow() : 0.0;
  if (dHigh > 2.0)
  {
    // The two end lobes may be cut by the interval (then their highest
    // point is the end nearest the peak); those between lie wholly within,
    // so their peaks count. The carrier search asks this for every bin a
    // strong carrier reaches: tabled peaks spare the sines where they can.
    const int64_t iFirst = LobeIndex(std::fmax(dLow, 2.0)), iLast = LobeIndex(dHigh);
    const auto EndLobe = [&](int64_t i)
    {
      const double dPeak = Peak(i);
      return dPeak < dLow ? fnLow() : (dPeak > dHigh ? fnHigh() : PeakHeight(i));
    };
    dMax = std::fmax(dMax, EndLobe(iFirst));
    if (iLast != iFirst)
      dMax = std::fmax(dMax, EndLobe(iLast));
    if (iLast - iFirst >= 2)
      dMax = std::fmax(dMax, HighestPeak(iFirst + 1, iLast - 1));
  }
  return dMax;
}
} // namespace Detail

// The highest ToneResponse within dSpread bins of dBins: what a tone leaks
// there when its place between the bins is known to dSpread.
inline double ToneResponseNear(double dBins, double dSpread)
{
  const double dX = std::fabs(dBins), dS = std::fabs(dSpread);
  return Detail::Near(
      dX, dS, [&] { return ToneResponse(dX - dS); }, [&] { return ToneResponse(dX + dS); });
}

// ToneResponse and ToneResponseNear of one tone at the whole bins of a
// spectrum. Off the main lobe the sine of every whole-bin distance from the
// tone (and from either end of its spread) has one magnitude: it is taken
// once for the tone, not once for every bin the tone reaches.
class CToneLeak
{
public:
  CToneLeak(double dPosition, double dSpread)
      : m_dPosition(dPosition), m_dSpread(std::fabs(dSpread)), m_dSin(std::fabs(std::sin(kPi * dPosition))),
        m_dSinPlus(std::fabs(std::sin(kPi * (dPosition + m_dSpread)))),
        m_dSinMinus(std::fabs(std::sin(kPi * (dPosition - m_dSpread))))
  {
  }

  // ToneResponse(k - position).
  double At(int64_t k) const
  {
    const double dX = std::fabs(double(k) - m_dPosition);
    return dX < 1.5 ? ToneResponse(dX) : Detail::SideLobe(dX, m_dSin);
  }

  // ToneResponseNear(k - position, spread).
  double Near(int64_t k) const
  {
    const double dSigned = double(k) - m_dPosition, dX = std::fabs(dSigned);
    // Above the tone the interval's lower end lies at k - position - spread,
    // whose sine is that of position + spread; below it the other way round.
    const double dSinLow = dSigned >= 0.0 ? m_dSinPlus : m_dSinMinus;
    const double dSinHigh = dSigned >= 0.0 ? m_dSinMinus : m_dSinPlus;
    const double dLow = dX - m_dSpread, dHigh = dX + m_dSpread;
    return Detail::Near(
        dX, m_dSpread, [&] { return dLow < 1.5 ? ToneResponse(dLow) : Detail::SideLobe(dLow, dSinLow); },
        [&] { return dHigh < 1.5 ? ToneResponse(dHigh) : Detail::SideLobe(dHigh, dSinHigh); });
  }

private:
  double m_dPosition, m_dSpread, m_dSin, m_dSinPlus, m_dSinMinus;
};

// A bound of ToneResponse at |dBins| or beyond, from 2 bins on: the side
// lobes' envelope, which falls as 1/dBins^2.
inline double SideLobeBound(double dBins)
{
  const double dX = std::fabs(dBins);
  const double dW = (Detail::kC * dX * dX + Detail::kA) / (kPi * dX * (dX * dX - 1.0));
  return (dW * dW) / (Detail::kA * Detail::kA);
}
inline double ToneEnvelope(double dBins)
{
  const double dX = std::fabs(dBins);
  if (dX <= 1.5)
    return ToneResponse(dX);
  return std::fmin(ToneResponse(1.5), SideLobeBound(dX));
}
} // namespace SpectrumWindow
