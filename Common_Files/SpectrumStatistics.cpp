#include "SpectrumStatistics.h"

#include "MonitorRecords.h"
#include "SpectrumWindow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// The C runtime's 64-bit UTC conversion refuses times after 3000-12-31 23:59:59.
constexpr qint64 TIME64_LAST_SECOND = 32535215999;
constexpr float CARRIER_TOP_DB = 6.0f; // a carrier's top: within this of its peak
// What a carrier leaks is modelled this much high at most: noise on the
// leakage, and how well its level and place are known.
constexpr double CARRIER_LEAK_SPARE = 1.26;
// Leakage this far under the noise changes no decision: where it ends.
constexpr double CARRIER_LEAK_REACH = 0.01;
// How well a tone's place between its bins is known from its neighbours, in
// bins, besides what the noise on them adds.
constexpr double CARRIER_TONE_SPREAD = 0.02;
// A wide carrier leaks through the bins of its top this near either edge
// (further in, the nearer bins cover it).
constexpr quint32 CARRIER_WIDE_SOURCES = 8;
// A band this far above the noise (30 dB) has a skirt that a tone can stand
// on; in a weaker one, or a run of noise, a bump is no tone of its own.
constexpr double CARRIER_STRONG_BAND = 1000.0;
// And this wide at its top: a narrower top is a tone whose shape the search
// did not take for one (its side lobes' bumps are no tones).
constexpr quint32 CARRIER_WIDE_TOP = 4;
// A block of N samples leaks a little more than the long-block response where
// that has its nulls (some -71 dB of a tone on a bin two bins off at 1,024
// points): a tone's feet may hold that much of it.
constexpr double CARRIER_FOOT_FLOOR = 3e-7;
// A noise-like band's bins scatter about its level as the noise floor's do,
// a few of them 10-15 dB under it with 3 averages: where the spectrum falls
// this many times the noise's spread (its 5th to 25th percentile, about its
// standard deviation in dB: 3.3 dB with 3 averages, 1.4 dB with 12) under
// the band's level, but at least CARRIER_TOP_DB and at most this far (dB),
// the band has ended.
constexpr double CARRIER_BAND_SCATTER = 6.0;
constexpr double CARRIER_BAND_DIP = 20.0;
// Noise's spread as NoiseSpread takes it is about this many times the median
// step between neighbouring bins (1.4 with 12 averages, 1.65 with 3).
constexpr double CARRIER_STEP_SPREAD = 1.5;
// The noise shows in bins that carriers leak into by at most this much of
// it, when there are this many.
constexpr double CARRIER_CALM_LEAK = 0.1;
constexpr size_t CARRIER_CALM_BINS = 64;
// A second tone this near (bins) may raise a tone's feet.
constexpr quint32 CARRIER_PAIR_REACH = 7;
// A skirt from beyond the spectrum's edge has its peak this near the edge
// (bins; the side lobes are highest some 4.5 bins from a tone), is fitted
// over at most this many bins from it, to a tone at most this far out, and
// each bin must lie this near the fitted skirt besides its noise (dB).
constexpr quint32 CARRIER_EDGE_ZONE = 6;
constexpr quint32 CARRIER_EDGE_FIT = 24;
constexpr double CARRIER_EDGE_FAR = 200.0;
constexpr double CARRIER_EDGE_FIT_DB = 1.5;
constexpr double CARRIER_EDGE_CLEAR = 1.5; // a bin is fitted from this much over the noise (x noise)

// A level, not a missing marker.
bool IsLevel(float fValue)
{
  return std::isfinite(fValue) && fValue != MONITOR_LEVEL_MISSING && fValue != FLT_MAX;
}

double Power(float fDb)
{
  return std::pow(10.0, double(fDb) / 10.0);
}

// One carrier while the search weighs it: its peak, its top, and what it
// leaks through the spectrum engine's window.
struct StructCarrierPeak
{
  quint32 ulBin;
  quint32 ulRun;
  quint32 ulTopFirst = 0, ulTopLast = 0;
  bool bTone = false;
  double dPosition = 0.0;    // a tone's place in bins
  double dSpread = 0.5;      // and how well it is known
  double dPower = 0.0;       // a tone's power on a bin; a wide top's strongest bin over its worst place
  quint32 ulReach = 0;       // bins beyond the top its leakage matters
  quint32 ulSources = 0;     // a wide top's bins that leak, in the search's source list from here
  bool bOutside = false;     // the skirt of a carrier beyond the spectrum's edge: weighed, not listed
  quint32 ulPartner = ulBin; // a tone beside it that raises its feet
  quint32 ulBodyFirst = ulBin, ulBodyLast = ulBin; // a wide strong band's body
  quint32 ulNearFirst = ulBin, ulNearLast = ulBin; // and its bins within 20 dB of its peak
  double dBodyLevel = 0.0;                         // and its bins' median level (dB)
  double dBodySpread = 0.0;                        // and how they scatter (dB, as NoiseSpread)
  double dBodyDip = 0.0;                           // and how far under it they may scatter (dB)
  bool bWide = false;                              // is such a band
};

struct StructCarrierRunSpan
{
  quint32 ulFirst;
  quint32 ulLast;
};
} // namespace

float StructFloatArray::NoiseLevel() const
{
  if (pfValues == nullptr || ulCount == 0)
    return MONITOR_LEVEL_MISSING;
  std::vector<float> clSorted;
  clSorted.reserve(ulCount);
  for (quint32 i = 0; i < ulCount; ++i)
    if (!std::isnan(pfValues[i]))
      clSorted.push_back(pfValues[i]);
  if (clSorted.empty())
    return MONITOR_LEVEL_MISSING;
  // Anchored on the lower quartile, not the minimum: with few averages per
  // spectrum the lowest of thousands of noise values lies 10-15 dB under the
  // floor, so only the lower tail was averaged and noise ran over any
  // threshold. The quartile sits on the floor's spread however wide it is,
  // and stays on the floor while carriers hold under three quarters of the
  // bins. For a handful of values it is the minimum.
  const auto itQuartile = clSorted.begin() + (clSorted.size() - 1) / 4;
  std::nth_element(clSorted.begin(), itQuartile, clSorted.end());
  const float fLimit = *itQuartile + 10.0f;
  double dSum = 0.0;
  quint32 ulUsed = 0;
  for (float fValue : clSorted)
  {
    if (fValue <= fLimit)
    {
      dSum += fValue;
      ++ulUsed;
    }
  }
  return static_cast<float>(dSum / ulUsed);
}

namespace
{
// What the search keeps while it runs over one spectrum.
class CCarrierSearch
{
public:
  CCarrierSearch(const StructFloatArray &stArray, float fNoiseLevel, float fThreshold)
      : m_pfValues(stArray.pfValues), m_ulCount(stArray.ulCount), m_fThreshold(fThreshold),
        m_fLimit(fNoiseLevel + fThreshold)
  {
    const bool bNoise = fNoiseLevel != MONITOR_LEVEL_MISSING && std::isfinite(fNoiseLevel);
    m_dNoisePower = bNoise ? Power(fNoiseLevel) : 0.0;
  }

  // How far the noise floor's bins scatter (dB from the 5th to the 25th
  // percentile of their levels), from the bins that the carriers found so
  // far, and a band's bins (all of them, at most as near as its nearest),
  // leak into by at most a tenth of the noise: a strong band's leakage runs
  // smoothly from bin to bin and read as a calm floor beside a band whose own
  // bins scatter as noise does (its edge bin was taken for a tone beyond a
  // valley). Negative where too few such bins are left.
  double NoiseSpread(const StructCarrierPeak &stBand) const
  {
    double dBand = 0.0;
    for (quint32 j = stBand.ulNearFirst; j <= stBand.ulNearLast; ++j)
      dBand += qMax(Clean(j), 0.0) / SpectrumWindow::ToneResponse(0.5);
    std::vector<float> clLevels;
    clLevels.reserve(m_ulCount);
    for (quint32 i = 0; i < m_ulCount; ++i)
    {
      if (!IsLevel(m_pfValues[i]) || (i >= stBand.ulNearFirst && i <= stBand.ulNearLast))
        continue;
      const quint32 d = i < stBand.ulNearFirst ? stBand.ulNearFirst - i : i - stBand.ulNearLast;
      if (m_clBound[i] + dBand * SpectrumWindow::ToneEnvelope(double(d) - 0.5) <= CARRIER_CALM_LEAK * m_dNoisePower)
        clLevels.push_back(m_pfValues[i]);
    }
    if (clLevels.size() < CARRIER_CALM_BINS)
      return -1.0;
    const auto itQuartile = clLevels.begin() + clLevels.size() / 4;
    std::nth_element(clLevels.begin(), itQuartile, clLevels.end());
    const auto itLow = clLevels.begin() + clLevels.size() / 20;
    std::nth_element(clLevels.begin(), itLow, itQuartile);
    return double(*itQuartile) - double(*itLow);
  }

  bool Above(quint32 i) const { return IsLevel(m_pfValues[i]) && m_pfValues[i] > m_fLimit; }

  // Runs of bins above the limit, and the peaks inside them (a bin higher
  // than the one before and not lower than the one after), strongest first.
  void Raw_Find_Peaks()
  {
    for (quint32 i = 0; i < m_ulCount; ++i)
    {
      if (!Above(i))
        continue;
      if (m_clRuns.empty() || m_clRuns.back().ulLast + 1 != i)
        m_clRuns.push_back({i, i});
      m_clRuns.back().ulLast = i;
    }
    for (quint32 r = 0; r < m_clRuns.size(); ++r)
    {
      const StructCarrierRunSpan &stRun = m_clRuns[r];
      for (quint32 i = stRun.ulFirst; i <= stRun.ulLast; ++i)
        if ((i == stRun.ulFirst || m_pfValues[i] > m_pfValues[i - 1]) &&
            (i == stRun.ulLast || m_pfValues[i] >= m_pfValues[i + 1]))
          m_clPeaks.push_back(StructCarrierPeak{i, r});
    }
    std::stable_sort(m_clPeaks.begin(), m_clPeaks.end(),
                     [this](const StructCarrierPeak &a, const StructCarrierPeak &b)
                     { return m_pfValues[a.ulBin] > m_pfValues[b.ulBin]; });
  }

  // Strongest first, each peak that the carriers found so far do not explain
  // becomes a carrier, and its leakage joins theirs. A wide carrier (a band,
  // not a tone) holds its whole run: the bumps of its own skirt are its
  // spectrum, not leakage; a tone standing clear of that skirt is taken from
  // it afterwards.
  void Raw_Weigh_Peaks()
  {
    m_clBound.assign(m_ulCount, 0.0);
    m_clBest.assign(m_ulCount, 0.0);
    m_clShare.assign(m_ulCount, 0.0);
    m_clOwner.assign(m_ulCount, -1);
    m_clBandBound.assign(m_ulCount, 0.0);
    m_clBandTop.assign(m_ulCount, 0);
    std::vector<quint32> clPartners;
    for (StructCarrierPeak &stPeak : m_clPeaks)
    {
      Raw_Weigh(stPeak);
      if (stPeak.ulPartner != stPeak.ulBin)
        clPartners.push_back(stPeak.ulPartner);
    }
    // A tone's partner on its main lobe's foot (2.5 bins off) shows no rise
    // of its own from there and was no peak: it is weighed as one.
    for (quint32 ulBin : clPartners)
    {
      if (m_clOwner[ulBin] >= 0)
        continue;
      const auto itRun = std::upper_bound(m_clRuns.begin(), m_clRuns.end(), ulBin,
                                          [](quint32 b, const StructCarrierRunSpan &r) { return b < r.ulFirst; });
      StructCarrierPeak stPeak{ulBin, quint32(itRun - m_clRuns.begin()) - 1};
      Raw_Weigh(stPeak, true);
    }
    Raw_Take_Skirt_Tones();
  }

  // One peak: a carrier when the carriers found so far do not explain it.
  void Raw_Weigh(StructCarrierPeak &stPeak, bool bPartner = false)
  {
    const quint32 q = stPeak.ulBin;
    if (m_clOwner[q] >= 0)
      return;
    // A tone's partner was placed with it, and what the tone leaks at its
    // place is known as well as that: its best, not its bound.
    const double dLeak = bPartner ? m_clBest[q] : m_clBound[q];
    if (dLeak > 0.0 && !(double(m_pfValues[q]) > Limit(dLeak)))
      return;
    Raw_Take_Top(stPeak);
    Raw_Model(stPeak);
    stPeak.bOutside = Raw_Tone_From_Outside(stPeak) || Raw_Skirt_From_Outside(stPeak);
    const qint32 lIndex = qint32(m_clCarriers.size());
    quint32 ulClaimFirst = stPeak.ulTopFirst, ulClaimLast = stPeak.ulTopLast;
    if (!stPeak.bTone)
    {
      const StructCarrierRunSpan &stRun = m_clRuns[stPeak.ulRun];
      while (ulClaimFirst > stRun.ulFirst && m_clOwner[ulClaimFirst - 1] < 0)
        --ulClaimFirst;
      while (ulClaimLast < stRun.ulLast && m_clOwner[ulClaimLast + 1] < 0)
        ++ulClaimLast;
    }
    for (quint32 j = ulClaimFirst; j <= ulClaimLast; ++j)
      m_clOwner[j] = lIndex;
    Raw_Add_Leakage(stPeak);
    m_clCarriers.push_back(stPeak);
  }

  // A band inside the spectrum, wide and strong enough for a tone on its
  // skirt to be told from its own bumps.
  bool WideStrong(const StructCarrierPeak &stPeak) const { return stPeak.bWide; }

  // A strong band's body: out from its top while falling (the main lobe's
  // bin beside it, the band's own edge) down to 20 dB under it, and within
  // 10 dB of it while rising no more than its own noise does (a noise-like
  // band's top may hold only part of it). The band is wide with a top of
  // CARRIER_WIDE_TOP bins, or twice that within 20 dB of its peak: a tone's
  // main lobe holds 3 or 4 such bins, a noise-like band with few averages
  // may have a narrow top (its bins scatter many dB about its level).
  void Raw_Measure_Body(StructCarrierPeak &stPeak)
  {
    if (stPeak.bTone || stPeak.bOutside || !(stPeak.dPower > CARRIER_STRONG_BAND * m_dNoisePower))
      return;
    const double dPeak = Power(m_pfValues[stPeak.ulBin]);
    const auto Near = [&](quint32 j) { return IsLevel(m_pfValues[j]) && Power(m_pfValues[j]) >= 0.01 * dPeak; };
    quint32 ulFirst = stPeak.ulTopFirst, ulLast = stPeak.ulTopLast;
    while (ulFirst > 0 && Near(ulFirst - 1))
      --ulFirst;
    while (ulLast + 1 < m_ulCount && Near(ulLast + 1))
      ++ulLast;
    stPeak.ulNearFirst = ulFirst;
    stPeak.ulNearLast = ulLast;
    stPeak.bWide =
        stPeak.ulTopLast - stPeak.ulTopFirst + 1 >= CARRIER_WIDE_TOP || ulLast - ulFirst + 1 >= 2 * CARRIER_WIDE_TOP;
    if (!stPeak.bWide)
      return;
    // Its level, from those within 20 dB of its peak less two either side
    // (its edge); its bins scatter as the floor's do (noise-like, averaged
    // alike), up to some 15 dB under its level with 3 averages.
    const quint32 ulEdge = qMin(2u, (ulLast - ulFirst + 1 - qMin(ulLast - ulFirst + 1, CARRIER_WIDE_TOP)) / 2);
    std::vector<float> clLevels(m_pfValues + ulFirst + ulEdge, m_pfValues + ulLast + 1 - ulEdge);
    const auto itMedian = clLevels.begin() + clLevels.size() / 2;
    std::nth_element(clLevels.begin(), itMedian, clLevels.end());
    stPeak.dBodyLevel = *itMedian;
    // Its own scatter, for where no noise is seen: from the steps between
    // neighbouring bins, which its shape hardly adds to.
    std::vector<float> clSteps;
    for (quint32 j = ulFirst + ulEdge; j + 1 < ulLast + 1 - ulEdge; ++j)
      clSteps.push_back(std::fabs(m_pfValues[j + 1] - m_pfValues[j]));
    if (!clSteps.empty())
    {
      const auto itStep = clSteps.begin() + clSteps.size() / 2;
      std::nth_element(clSteps.begin(), itStep, clSteps.end());
      stPeak.dBodySpread = CARRIER_STEP_SPREAD * double(*itStep);
    }
    else
    {
      stPeak.dBodySpread = CARRIER_BAND_DIP / CARRIER_BAND_SCATTER;
    }
    const auto InBody = [&](quint32 j, quint32 ulFrom)
    {
      if (!IsLevel(m_pfValues[j]))
        return false;
      const double dLevel = Power(m_pfValues[j]);
      return (dLevel >= 0.01 * dPeak && m_pfValues[j] <= m_pfValues[ulFrom]) ||
             (dLevel >= 0.1 * dPeak && m_pfValues[j] <= m_pfValues[ulFrom] + 3.0f);
    };
    ulFirst = stPeak.ulTopFirst;
    ulLast = stPeak.ulTopLast;
    while (ulFirst > 0 && InBody(ulFirst - 1, ulFirst))
      --ulFirst;
    while (ulLast + 1 < m_ulCount && InBody(ulLast + 1, ulLast))
      ++ulLast;
    stPeak.ulBodyFirst = ulFirst;
    stPeak.ulBodyLast = ulLast;
  }

  void Raw_Add_Leakage(StructCarrierPeak &stPeak)
  {
    const quint32 ulFrom = stPeak.ulTopFirst > stPeak.ulReach ? stPeak.ulTopFirst - stPeak.ulReach : 0;
    const quint32 ulTo = quint32(qMin<quint64>(quint64(stPeak.ulTopLast) + stPeak.ulReach, m_ulCount - 1));
    if (stPeak.bTone)
    {
      // Leak() for a tone, with its sines taken once.
      const SpectrumWindow::CToneLeak clTone(stPeak.dPosition, stPeak.dSpread);
      for (quint32 k = ulFrom; k <= ulTo; ++k)
      {
        m_clBound[k] += stPeak.dPower * clTone.Near(k);
        m_clBest[k] += stPeak.dPower * clTone.At(k);
        m_clShare[k] += Share(stPeak, k);
      }
      return;
    }
    Raw_Measure_Body(stPeak);
    const bool bBand = WideStrong(stPeak);
    for (quint32 k = ulFrom; k <= ulTo; ++k)
    {
      const double dBound = Leak(stPeak, k, true);
      m_clBound[k] += dBound;
      if (bBand)
        m_clBandBound[k] += dBound;
      m_clBest[k] += Leak(stPeak, k, false);
      m_clShare[k] += Share(stPeak, k);
    }
    if (!bBand)
      return;
    for (quint32 j = stPeak.ulBodyFirst; j <= stPeak.ulBodyLast; ++j)
      m_clBandTop[j] = 1;
    // Where the noise cannot be seen, the band's own bins tell, less surely
    // (they are fewer).
    const double dNoise = NoiseSpread(stPeak);
    const double dSpread = dNoise < 0.0 ? stPeak.dBodySpread : dNoise;
    stPeak.dBodyDip = qBound(double(CARRIER_TOP_DB), CARRIER_BAND_SCATTER * dSpread, CARRIER_BAND_DIP);
  }

  // Whether the spectrum between a band's top and a peak q beside it falls
  // under the band's level by more than its own bins scatter under it:
  // beyond such a valley lies the band's skirt, and the peak may be a tone
  // of its own. A bump that the band's level reaches without one is the
  // band itself: a noise-like band's bins, its edge bins too, scatter many
  // dB about its level with few averages, and its top may hold only a few
  // of them.
  bool BeyondBand(const StructCarrierPeak &stBand, quint32 q) const
  {
    if (q >= stBand.ulTopFirst && q <= stBand.ulTopLast)
      return false;
    const quint32 ulFrom = q > stBand.ulTopLast ? stBand.ulTopLast + 1 : q + 1;
    const quint32 ulTo = q > stBand.ulTopLast ? q : stBand.ulTopFirst;
    for (quint32 j = ulFrom; j < ulTo; ++j)
      if (IsLevel(m_pfValues[j]) && double(m_pfValues[j]) < stBand.dBodyLevel - stBand.dBodyDip)
        return true;
    return false;
  }

  // The level of a band's skirt at bin q, minus the noise, from the bins two
  // either side (beyond a tone's main lobe there): their geometric mean, as
  // the skirt falls steadily; with one side on a band's body, the other
  // side's, 6 dB up for the fall over two bins.
  double Skirt(quint32 q) const
  {
    const auto Side = [&](qint64 j) -> double
    {
      if (j < 0 || j >= qint64(m_ulCount) || !IsLevel(m_pfValues[j]) || m_clBandTop[size_t(j)])
        return -1.0;
      return qMax(Power(m_pfValues[j]) - m_dNoisePower, 0.0);
    };
    const double dLow = Side(qint64(q) - 2), dHigh = Side(qint64(q) + 2);
    if (dLow >= 0.0 && dHigh >= 0.0)
      return std::sqrt(dLow * dHigh);
    return dLow >= 0.0 || dHigh >= 0.0 ? 4.0 * qMax(dLow, dHigh) : DBL_MAX;
  }

  // A band holds its run, its skirt with it, and its bound covers any place
  // of the power in its bins: far above what it really leaks there, which
  // swallowed a tone on its skirt. A peak beyond a band's body that stands
  // clear of the skirt measured around it (by the threshold, and 6 dB over
  // it without the noise) is a tone of its own, in the band's run on a
  // skirt 20 dB or more under its top, or in a run of its own.
  void Raw_Take_Skirt_Tones()
  {
    for (StructCarrierPeak stPeak : m_clPeaks) // strongest first
    {
      const quint32 q = stPeak.ulBin;
      const qint32 lBand = m_clOwner[q];
      if (q < 1 || q + 1 >= m_ulCount || m_clBandTop[q] || !(m_clBandBound[q] > 0.0))
        continue;
      const double dSkirt = Skirt(q);
      if (lBand >= 0)
      {
        const StructCarrierPeak &stBand = m_clCarriers[size_t(lBand)];
        if (!WideStrong(stBand) || !(dSkirt < 0.01 * stBand.dPower))
          continue;
      }
      const double dOthers = m_clBound[q] - m_clBandBound[q];
      const double dClean = Power(m_pfValues[q]) - m_dNoisePower - dOthers;
      if (!(double(m_pfValues[q]) > Limit(dOthers + qMin(m_clBandBound[q], dSkirt))) || !(dClean > 4.0 * dSkirt))
        continue;
      if (lBand >= 0 && !BeyondBand(m_clCarriers[size_t(lBand)], q))
        continue;
      // Its main lobe is its own, not the band's.
      for (quint32 j = q - 1; j <= q + 1; ++j)
        if (lBand >= 0 && m_clOwner[j] == lBand)
          m_clOwner[j] = -1;
      // Its top: the peak, and the higher neighbour where the tone lies
      // between the two (the skirt lifts both neighbours near its 6 dB).
      const quint32 ulBeside = m_pfValues[q + 1] > m_pfValues[q - 1] ? q + 1 : q - 1;
      stPeak.ulTopFirst = stPeak.ulTopLast = q;
      if (m_clOwner[ulBeside] < 0 && double(m_pfValues[ulBeside]) >= double(m_pfValues[q]) - 3.0)
        (ulBeside > q ? stPeak.ulTopLast : stPeak.ulTopFirst) = ulBeside;
      const qint32 lIndex = qint32(m_clCarriers.size());
      // A tone whatever its bins two away read: the skirt raises them.
      Raw_Model(stPeak, true);
      for (quint32 j = stPeak.ulTopFirst; j <= stPeak.ulTopLast; ++j)
        m_clOwner[j] = lIndex;
      Raw_Add_Leakage(stPeak);
      m_clCarriers.push_back(stPeak);
    }
  }

  // A level stands above leakage of this power when it exceeds this.
  double Limit(double dLeak) const
  {
    return 10.0 * std::log10(CARRIER_LEAK_SPARE * dLeak + m_dNoisePower) + double(m_fThreshold);
  }

  // A bin's power less what stronger carriers leak into it.
  double Clean(quint32 i) const { return IsLevel(m_pfValues[i]) ? Power(m_pfValues[i]) - m_clBest[i] : 0.0; }

  // The bins around the peak within 6 dB of it once the leakage of stronger
  // carriers is taken off, none of them higher than the peak or another's.
  void Raw_Take_Top(StructCarrierPeak &stPeak) const
  {
    const StructCarrierRunSpan &stRun = m_clRuns[stPeak.ulRun];
    const quint32 q = stPeak.ulBin;
    const double dLow = Clean(q) * std::pow(10.0, -CARRIER_TOP_DB / 10.0);
    const auto InTop = [&](quint32 j)
    { return m_clOwner[j] < 0 && IsLevel(m_pfValues[j]) && m_pfValues[j] <= m_pfValues[q] && Clean(j) >= dLow; };
    stPeak.ulTopFirst = stPeak.ulTopLast = q;
    while (stPeak.ulTopFirst > stRun.ulFirst && InTop(stPeak.ulTopFirst - 1))
      --stPeak.ulTopFirst;
    while (stPeak.ulTopLast < stRun.ulLast && InTop(stPeak.ulTopLast + 1))
      ++stPeak.ulTopLast;
  }

  // A tone at peak q placed between its bins by the ratio of its neighbours
  // as the window shapes it, with what a second tone (pOther) leaks there
  // taken off too: false without both neighbours.
  bool FitTone(quint32 q, const StructCarrierPeak *pOther, double &dPosition, double &dSpread, double &dPower) const
  {
    if (q < 1 || q + 1 >= m_ulCount || !IsLevel(m_pfValues[q - 1]) || !IsLevel(m_pfValues[q + 1]))
      return false;
    const auto Own = [&](quint32 k) {
      return Clean(k) - (pOther ? pOther->dPower * SpectrumWindow::ToneResponse(double(k) - pOther->dPosition) : 0.0);
    };
    const double dMid = Own(q);
    const double dLeft = Own(q - 1) - m_dNoisePower;
    const double dRight = Own(q + 1) - m_dNoisePower;
    dPosition = q;
    dSpread = 0.5;
    dPower = qMax(dMid, 0.0) / SpectrumWindow::ToneResponse(0.5);
    // A neighbour on the other tone's main lobe holds more of its leakage
    // than of this tone, known too roughly to leave this tone's part: the
    // outer neighbour alone places it, R(1 -+ d) / R(d).
    const auto Drowned = [&](quint32 k)
    {
      const double dOthers =
          m_clBest[k] + (pOther ? pOther->dPower * SpectrumWindow::ToneResponse(double(k) - pOther->dPosition) : 0.0);
      return dOthers > Own(k);
    };
    if (dMid > 0.0 && (Drowned(q - 1) || Drowned(q + 1)))
    {
      const bool bRight = Drowned(q - 1);
      const double dSide = bRight ? dRight : dLeft;
      if (Drowned(q - 1) && Drowned(q + 1))
        return false;
      const double dRatio = qMax(dSide, 0.0) / dMid;
      double dLo = -0.5, dHi = 0.5;
      for (int i = 0; i < 40; ++i)
      {
        const double dTry = 0.5 * (dLo + dHi);
        const double dModel =
            SpectrumWindow::ToneResponse(1.0 - (bRight ? dTry : -dTry)) / SpectrumWindow::ToneResponse(dTry);
        ((dModel < dRatio) == bRight ? dLo : dHi) = dTry;
      }
      const double dDelta = 0.5 * (dLo + dHi);
      dPosition = q + dDelta;
      dSpread = qMin(0.5, CARRIER_TONE_SPREAD + std::sqrt(m_dNoisePower / qMax(dSide, m_dNoisePower)));
      dPower = dMid / SpectrumWindow::ToneResponse(dDelta);
      return true;
    }
    if (dLeft > 0.0 && dRight > 0.0 && dMid > 0.0)
    {
      // R(1 - d) / R(1 + d) grows with the place d: bisect for the ratio.
      const double dRatio = dRight / dLeft;
      double dLo = -0.5, dHi = 0.5;
      for (int i = 0; i < 40; ++i)
      {
        const double dTry = 0.5 * (dLo + dHi);
        const double dModel = SpectrumWindow::ToneResponse(1.0 - dTry) / SpectrumWindow::ToneResponse(1.0 + dTry);
        (dModel < dRatio ? dLo : dHi) = dTry;
      }
      const double dDelta = 0.5 * (dLo + dHi);
      dPosition = q + dDelta;
      // The noise on the weaker neighbour blurs the ratio.
      dSpread = qMin(0.5, CARRIER_TONE_SPREAD + std::sqrt(m_dNoisePower / qMin(dLeft, dRight)));
      dPower = dMid / SpectrumWindow::ToneResponse(dDelta);
    }
    return true;
  }

  // Whether the bins two either side of a tone lie on its main lobe's foot,
  // as far as the tone itself (stPeak) and a second one beside it (pOther)
  // leak there. The bins two away lie on the foot, 17 dB or more down: a
  // band holds them near its peak. One that rises again further out lies on
  // the lobe of a neighbour beyond it (a weak tone 3 bins off raises it 7 dB
  // under its own peak), not on this carrier's band.
  bool FeetFit(const StructCarrierPeak &stPeak, const StructCarrierPeak *pOther) const
  {
    const quint32 q = stPeak.ulBin;
    // Feet on neighbours' lobes: a noise-like band's bins rise and fall
    // about its level on both sides of any of its peaks, a tone with a
    // neighbour on either side has feet far under it.
    const double dFar = std::pow(10.0, -CARRIER_BAND_DIP / 10.0) * stPeak.dPower;
    bool bNearFootSkipped = false;
    for (quint32 k : {q - 1, q + 1})
    {
      const quint32 ulOut = k < q ? (k > 0 ? k - 1 : k) : (k + 1 < m_ulCount ? k + 1 : k);
      if (ulOut == k || !IsLevel(m_pfValues[ulOut]))
        continue;
      const quint32 ulBeyond = k < q ? (ulOut > 0 ? ulOut - 1 : ulOut) : (ulOut + 1 < m_ulCount ? ulOut + 1 : ulOut);
      if (!pOther && ulBeyond != ulOut && IsLevel(m_pfValues[ulBeyond]) && m_pfValues[ulBeyond] > m_pfValues[ulOut] &&
          !(bNearFootSkipped && Clean(ulOut) >= dFar))
      {
        bNearFootSkipped = Clean(ulOut) >= dFar;
        continue;
      }
      double dModel = stPeak.dPower *
                      (SpectrumWindow::ToneResponseNear(ulOut - stPeak.dPosition, stPeak.dSpread) + CARRIER_FOOT_FLOOR);
      if (pOther)
        dModel += pOther->dPower * SpectrumWindow::ToneResponseNear(ulOut - pOther->dPosition, pOther->dSpread);
      // A foot where stronger carriers leak may hold what is left of that
      // leakage, as far as it is known.
      if (Clean(ulOut) > 2.0 * CARRIER_LEAK_SPARE * dModel + 2.0 * m_dNoisePower + m_clBound[ulOut])
        return false;
    }
    return true;
  }

  // A tone placed between its bins by the ratio of its neighbours as the
  // window shapes it: false when the peak has no such shape.
  bool Raw_Model_Tone(StructCarrierPeak &stPeak) const
  {
    const quint32 q = stPeak.ulBin;
    if (stPeak.ulTopLast - stPeak.ulTopFirst >= 2 ||
        !FitTone(q, nullptr, stPeak.dPosition, stPeak.dSpread, stPeak.dPower))
      return false;
    if (FeetFit(stPeak, nullptr))
      return true;
    // Two tones whose main lobes lie apart (3 to 6 bins) raise each other's
    // feet: each is a tone when the pair explains the feet of both. A band's
    // bumps do not: its bins beyond them stand far above such a pair.
    const StructCarrierRunSpan &stRun = m_clRuns[stPeak.ulRun];
    const quint32 ulFrom = qMax(stRun.ulFirst, q > CARRIER_PAIR_REACH ? q - CARRIER_PAIR_REACH : 0u);
    const quint32 ulTo = qMin(stRun.ulLast, q + CARRIER_PAIR_REACH);
    // Its peak: on the foot of this one's main lobe (2 bins off) it need not
    // rise from the lobe, only stand over the bin beyond.
    quint32 ulOther = q;
    for (quint32 j = ulFrom; j <= ulTo; ++j)
    {
      if (j + 1 >= q && j <= q + 1)
        continue;
      if (j == 0 || j + 1 >= m_ulCount || m_clOwner[j] >= 0 || !IsLevel(m_pfValues[j]))
        continue;
      const quint32 ulIn = j < q ? j + 1 : j - 1, ulOut = j < q ? j - 1 : j + 1;
      const bool bFoot = j + 2 == q || j == q + 2;
      if ((bFoot || m_pfValues[j] > m_pfValues[ulIn]) && m_pfValues[j] >= m_pfValues[ulOut] &&
          (ulOther == q || m_pfValues[j] > m_pfValues[ulOther]))
        ulOther = j;
    }
    if (ulOther == q)
      return false;
    StructCarrierPeak stOther{ulOther, stPeak.ulRun};
    if (!FitTone(ulOther, &stPeak, stOther.dPosition, stOther.dSpread, stOther.dPower) ||
        std::fabs(stOther.dPosition - stPeak.dPosition) < 2.0 || !FeetFit(stPeak, &stOther) ||
        !FeetFit(stOther, &stPeak))
      return false;
    stPeak.ulPartner = ulOther;
    return true;
  }

  // A peak near the spectrum's first or last bin whose run falls inward as
  // the window's skirt of one tone beyond that edge falls (its main lobe's
  // foot, or side lobes shrinking as the square of the distance): the skirt
  // of a carrier outside the band, however far out and however strong, not
  // a carrier in it. It is then modelled as that tone, so that a carrier in
  // the band standing above its skirt is still one. False where a tone
  // inside the band fits its bins, or too few bins stand clear of the noise.
  bool Raw_Tone_From_Outside(StructCarrierPeak &stPeak)
  {
    const quint32 q = stPeak.ulBin;
    if (m_ulCount < 4 * CARRIER_EDGE_ZONE)
      return false;
    const bool bLow = q < CARRIER_EDGE_ZONE;
    if (!bLow && q + CARRIER_EDGE_ZONE < m_ulCount)
      return false;
    if (stPeak.bTone && (bLow ? stPeak.dPosition >= -0.5 : stPeak.dPosition <= m_ulCount - 0.5) &&
        stPeak.ulPartner == q && FeetFit(stPeak, nullptr))
      return false;
    // The bins from the edge inward (i from 0 at the edge bin) that stand
    // clear of the noise are what is fitted, up to three in a row that do
    // not (a side lobe's zero leaves one or two).
    std::vector<std::pair<double, double>> clData; // i, dB over the noise
    quint32 ulGap = 0;
    for (quint32 i = 0; i < CARRIER_EDGE_FIT && ulGap < 3; ++i)
    {
      const quint32 k = bLow ? i : m_ulCount - 1 - i;
      const double dOver = Clean(k) - m_dNoisePower;
      if (IsLevel(m_pfValues[k]) && dOver > CARRIER_EDGE_CLEAR * m_dNoisePower)
      {
        // Past the side lobes' first rise, a rise is a carrier inside on
        // the skirt, not the skirt.
        const double dY = 10.0 * std::log10(dOver);
        if (i >= 5 && !clData.empty() && clData.back().first + 1.0 == double(i) && dY > clData.back().second + 3.0)
          break;
        clData.push_back({double(i), dY});
        ulGap = 0;
      }
      else if (!clData.empty())
      {
        ++ulGap;
      }
    }
    if (clData.size() < 3)
      return false;
    // The tone's distance beyond the edge bin: coarsely (0.05 bins near the
    // main lobe, then steps of 4 %), then finely around the best.
    double dBestD = 0.0, dBestErr = DBL_MAX, dBestScale = 0.0;
    const auto Try = [&](double dD)
    {
      double dSum = 0.0;
      for (const auto &[dI, dY] : clData)
      {
        const double dR = SpectrumWindow::ToneResponse(dI + dD);
        if (!(dR > 1e-30))
          return;
        dSum += dY - 10.0 * std::log10(dR);
      }
      const double dScale = dSum / double(clData.size());
      double dErr = 0.0;
      for (const auto &[dI, dY] : clData)
      {
        const double dRes = dY - 10.0 * std::log10(SpectrumWindow::ToneResponse(dI + dD)) - dScale;
        dErr += dRes * dRes;
      }
      if (dErr < dBestErr)
      {
        dBestErr = dErr;
        dBestD = dD;
        dBestScale = dScale;
      }
    };
    for (double dD = 0.5; dD <= CARRIER_EDGE_FAR; dD = dD < 4.0 ? dD + 0.05 : dD * 1.04)
      Try(dD);
    if (dBestErr == DBL_MAX)
      return false;
    const double dCoarse = dBestD, dStep = dCoarse < 4.0 ? 0.05 : 0.04 * dCoarse;
    for (double dD = qMax(0.5, dCoarse - dStep); dD <= dCoarse + dStep; dD += dStep / 10.0)
      Try(dD);
    if (dBestErr == DBL_MAX)
      return false;
    // Every bin as the skirt puts it, within what the noise on it allows.
    for (const auto &[dI, dY] : clData)
    {
      const double dModel = 10.0 * std::log10(SpectrumWindow::ToneResponse(dI + dBestD)) + dBestScale;
      const double dOver = std::pow(10.0, dY / 10.0);
      if (std::fabs(dY - dModel) > CARRIER_EDGE_FIT_DB + 10.0 * std::log10(1.0 + 3.0 * m_dNoisePower / dOver))
        return false;
    }
    // The tone: how well its distance is known grows with it.
    stPeak.bTone = true;
    stPeak.dPosition = bLow ? -dBestD : double(m_ulCount - 1) + dBestD;
    stPeak.dSpread = qMax(CARRIER_TONE_SPREAD, 0.1 * dBestD);
    stPeak.dPower = std::pow(10.0, dBestScale / 10.0);
    stPeak.ulTopFirst = stPeak.ulTopLast = q;
    const double dReach =
        1.2 * SpectrumWindow::kSideLobeFar * std::sqrt(stPeak.dPower / (CARRIER_LEAK_REACH * m_dNoisePower)) + 4.0;
    stPeak.ulReach = quint32(qMin(dReach + dBestD, double(m_ulCount)));
    return true;
  }

  // A peak on the spectrum's first or last bin whose inner neighbour stands
  // lower than any tone inside would leave it: a tone on the edge bin puts
  // ToneResponse(1) of it there, one further in more, one beyond the edge
  // less. Such a run only falls from the edge with the window's shape: the
  // skirt of a carrier outside the band, not a carrier in it. The noise and
  // the model's spare are given to the carrier inside.
  bool Raw_Skirt_From_Outside(const StructCarrierPeak &stPeak) const
  {
    const quint32 q = stPeak.ulBin;
    if (m_ulCount < 2 || (q != 0 && q + 1 != m_ulCount))
      return false;
    // A run: a lone bin falls from nothing.
    const quint32 ulIn = q == 0 ? 1 : q - 1;
    if (!Above(ulIn))
      return false;
    const double dEdge = Clean(q) - 2.0 * m_dNoisePower;
    return dEdge > 0.0 && SpectrumWindow::ToneResponse(1.0) * dEdge > CARRIER_LEAK_SPARE * qMax(Clean(ulIn), 0.0);
  }

  // What the carrier leaks: as a tone, or, for a wider top, from each of its
  // bins wherever within it the power lies.
  void Raw_Model(StructCarrierPeak &stPeak, bool bTone = false)
  {
    double dStrongest = 0.0;
    stPeak.bTone = Raw_Model_Tone(stPeak) || bTone;
    if (stPeak.bTone)
    {
      dStrongest = stPeak.dPower;
    }
    else
    {
      stPeak.ulSources = quint32(m_clSources.size());
      const quint32 ulTop = stPeak.ulTopLast - stPeak.ulTopFirst + 1;
      for (quint32 j = stPeak.ulTopFirst; j <= stPeak.ulTopLast; ++j)
      {
        // Further in than this, the nearer bins of the top cover it.
        if (ulTop > 2 * CARRIER_WIDE_SOURCES && j - stPeak.ulTopFirst >= CARRIER_WIDE_SOURCES &&
            stPeak.ulTopLast - j >= CARRIER_WIDE_SOURCES)
          continue;
        const double dSource = qMax(Clean(j), 0.0) / SpectrumWindow::ToneResponse(0.5);
        m_clSources.push_back({j, dSource});
        dStrongest = qMax(dStrongest, dSource);
      }
      stPeak.dPower = dStrongest;
    }
    // Far off, the side lobes fall as (kSideLobeFar / x)^2.
    if (m_dNoisePower > 0.0 && dStrongest > 0.0)
    {
      const double dReach =
          1.2 * SpectrumWindow::kSideLobeFar * std::sqrt(dStrongest / (CARRIER_LEAK_REACH * m_dNoisePower)) + 4.0;
      stPeak.ulReach = quint32(qMin(dReach, double(m_ulCount)));
    }
    else
    {
      stPeak.ulReach = dStrongest > 0.0 ? m_ulCount : 0;
    }
  }

  // What the carrier leaks into bin k (linear power): at most (bBound), or
  // as best known (nothing for a band).
  double Leak(const StructCarrierPeak &stPeak, quint32 k, bool bBound) const
  {
    if (stPeak.bTone)
    {
      const double dX = double(k) - stPeak.dPosition;
      return stPeak.dPower *
             (bBound ? SpectrumWindow::ToneResponseNear(dX, stPeak.dSpread) : SpectrumWindow::ToneResponse(dX));
    }
    // A band's leakage is known only as a bound.
    if (!bBound)
      return 0.0;
    double dSum = 0.0;
    const size_t ulEnd = stPeak.ulSources + (stPeak.ulTopLast - stPeak.ulTopFirst + 1);
    for (size_t s = stPeak.ulSources; s < ulEnd && s < m_clSources.size(); ++s)
    {
      const auto &[j, dSource] = m_clSources[s];
      if (j < stPeak.ulTopFirst || j > stPeak.ulTopLast)
        break;
      const quint32 d = j > k ? j - k : k - j;
      dSum += dSource *
              (d <= 1 ? SpectrumWindow::ToneResponse(double(d) - 0.5) : SpectrumWindow::SideLobeBound(double(d) - 0.5));
    }
    return dSum;
  }

  // The carrier's share of bin k, falling steadily with the distance from
  // it: a bin belongs to the carrier holding most of it.
  double Share(const StructCarrierPeak &stPeak, quint32 k) const
  {
    if (stPeak.bTone)
      return stPeak.dPower * SpectrumWindow::ToneEnvelope(double(k) - stPeak.dPosition);
    if (k >= stPeak.ulTopFirst && k <= stPeak.ulTopLast)
      return stPeak.dPower;
    const quint32 d = k < stPeak.ulTopFirst ? stPeak.ulTopFirst - k : k - stPeak.ulTopLast;
    return stPeak.dPower * SpectrumWindow::ToneEnvelope(double(d) + 0.5);
  }

  // The bins around the carrier's top in its run that it holds most of.
  void Raw_Extent(const StructCarrierPeak &stPeak, quint32 &ulFirst, quint32 &ulLast) const
  {
    const StructCarrierRunSpan &stRun = m_clRuns[stPeak.ulRun];
    const auto Holds = [&](quint32 k)
    {
      const double dOwn = Share(stPeak, k);
      return m_clShare[k] - dOwn <= dOwn;
    };
    ulFirst = stPeak.ulTopFirst;
    ulLast = stPeak.ulTopLast;
    while (ulFirst > stRun.ulFirst && Holds(ulFirst - 1))
      --ulFirst;
    while (ulLast < stRun.ulLast && Holds(ulLast + 1))
      ++ulLast;
  }

  const float *m_pfValues;
  quint32 m_ulCount;
  float m_fThreshold;
  float m_fLimit;
  double m_dNoisePower = 0.0;
  std::vector<StructCarrierRunSpan> m_clRuns;
  std::vector<StructCarrierPeak> m_clPeaks;
  std::vector<StructCarrierPeak> m_clCarriers;         // strongest first, then tones on bands' skirts
  std::vector<std::pair<quint32, double>> m_clSources; // wide tops' leaking bins and their powers
  std::vector<double> m_clBound;                       // leakage per bin, at most
  std::vector<double> m_clBandBound;                   // the part of it from wide strong bands
  std::vector<quint8> m_clBandTop;                     // their bodies
  std::vector<double> m_clBest;                        // and as best known
  std::vector<double> m_clShare;                       // the carriers' shares of each bin, summed
  std::vector<qint32> m_clOwner;                       // the carrier that holds the bin, or -1
};
} // namespace

void StructFloatArray::FindCarriers(quint64 ullFirstFrequency, float fNoiseLevel, StructCarrierList &stList) const
{
  stList.ulFound = 0;
  if (pfValues == nullptr || stList.pCarriers == nullptr)
    return;
  CCarrierSearch clSearch(*this, fNoiseLevel, stList.fThreshold);
  clSearch.Raw_Find_Peaks();
  clSearch.Raw_Weigh_Peaks();

  // Carriers in one run share it, each bin going to the one that holds most
  // of it. When more are wide enough than the list holds, the strongest are
  // kept: filled in frequency order, a low threshold's noise runs took every
  // place before a carrier 60 dB above the floor.
  struct StructKept
  {
    const StructCarrierPeak *pPeak;
    quint32 ulFirst, ulLast;
  };
  std::vector<StructKept> clKept;
  // Strongest first (tones on a band's skirt were weighed after the rest).
  std::vector<const StructCarrierPeak *> clStrongest;
  for (const StructCarrierPeak &stPeak : clSearch.m_clCarriers)
    clStrongest.push_back(&stPeak);
  std::stable_sort(clStrongest.begin(), clStrongest.end(),
                   [this](const StructCarrierPeak *a, const StructCarrierPeak *b)
                   { return pfValues[a->ulBin] > pfValues[b->ulBin]; });
  for (const StructCarrierPeak *pPeak : clStrongest)
  {
    const StructCarrierPeak &stPeak = *pPeak;
    if (clKept.size() >= stList.ulCapacity)
      break;
    if (stPeak.bOutside)
      continue;
    StructKept stKept{&stPeak, 0, 0};
    clSearch.Raw_Extent(stPeak, stKept.ulFirst, stKept.ulLast);
    if (double(stKept.ulLast - stKept.ulFirst + 1) * dBinWidth > double(stList.ulMinWidth))
      clKept.push_back(stKept);
  }
  std::sort(clKept.begin(), clKept.end(),
            [](const StructKept &a, const StructKept &b) { return a.pPeak->ulBin < b.pPeak->ulBin; });
  const double dNoisePower = clSearch.m_dNoisePower;
  for (const StructKept &stKept : clKept)
  {
    const StructCarrierPeak &stPeak = *stKept.pPeak;
    const quint32 ulFirst = stKept.ulFirst, ulLast = stKept.ulLast;
    const double dWidth = double(ulLast - ulFirst + 1) * dBinWidth;
    StructCarrier &stCarrier = stList.pCarriers[stList.ulFound++];
    // A tone's centre from the levels of its peak bin and its neighbours (a
    // parabola through the dB values, within 0.02 bins for the engine's window
    // wherever the tone lies), with what stronger carriers leak there taken
    // off; a wide carrier's the middle of its top. A top of two bins is
    // placed the same way: a tone between two points of a grid that joins
    // several bins into each (its main lobe spread over both) shows so, and
    // was labelled half-way between them wherever it lay.
    double dBin = 0.5 * (double(stPeak.ulTopFirst) + double(stPeak.ulTopLast));
    const quint32 p = stPeak.ulBin;
    if ((stPeak.bTone || stPeak.ulTopLast == stPeak.ulTopFirst + 1) && p > 0 && p + 1 < ulCount &&
        IsLevel(pfValues[p - 1]) && IsLevel(pfValues[p + 1]))
    {
      const auto Level = [&](quint32 j)
      {
        const double dOthers = qMax(clSearch.m_clBest[j] - clSearch.Leak(stPeak, j, false), 0.0);
        const double dClean = Power(pfValues[j]) - dOthers;
        return dClean > 0.0 ? 10.0 * std::log10(dClean) : double(pfValues[j]);
      };
      const double dLeft = Level(p - 1), dMid = Level(p), dRight = Level(p + 1);
      const double dCurve = dLeft - 2.0 * dMid + dRight;
      dBin = dCurve < 0.0 ? double(p) + qBound(-0.5, 0.5 * (dLeft - dRight) / dCurve, 0.5) : double(p);
      // A neighbour drowned in another carrier's leakage bends the parabola:
      // the tone's place from its other side (as it was modelled) holds.
      const auto Drowned = [&](quint32 j)
      { return clSearch.m_clBest[j] - clSearch.Leak(stPeak, j, false) > clSearch.Leak(stPeak, j, false); };
      if (stPeak.bTone && (Drowned(p - 1) || Drowned(p + 1)))
        dBin = stPeak.dPosition;
    }
    stCarrier.ullCenter = ullFirstFrequency + quint64(std::llround(dBin * dBinWidth));
    stCarrier.fPeak = pfValues[p];
    stCarrier.ulWidth = static_cast<quint32>(std::llround(qMin(dWidth, double(0xFFFFFFFFu))));
    // The power also takes the bin on either side: the rest of the window's
    // main lobe (a tone on a bin puts 27 % of its power there, 7.4 dB down),
    // which lies under the threshold when the carrier stands only 10-20 dB
    // above the floor. The noise level's share of each bin is taken out, and
    // what other carriers leak there, so that those bins and the run add no
    // power of their own.
    const quint32 ulFrom = ulFirst > 0 ? ulFirst - 1 : 0;
    const quint32 ulTo = qMin(ulLast + 2, ulCount);
    double dSignal = 0.0, dPower = 0.0;
    for (quint32 k = ulFrom; k < ulTo; ++k)
    {
      if (!IsLevel(pfValues[k]))
        continue;
      // Levels are densities per Hz (the engine divides by the sample rate):
      // a bin holds its density times its width, whatever the resolution.
      const double dOwn = clSearch.Leak(stPeak, k, false);
      const double dOthers = qMax(clSearch.m_clBest[k] - dOwn, 0.0);
      const double dBin = Power(pfValues[k]) * dBinWidth;
      // Where another carrier leaks more there than a tone puts there itself
      // (a weak tone's side bin on a strong one's main lobe), the little
      // that is its own drowns in how well that leakage is known: the
      // window's shape tells it.
      if (stPeak.bTone && dOthers > dOwn)
        dSignal += dOwn * dBinWidth;
      else
        dSignal += dBin - (dNoisePower + dOthers) * dBinWidth;
      if (k >= ulFirst && k <= ulLast)
        dPower += dBin;
    }
    // A threshold at or below the noise can leave nothing after the noise.
    stCarrier.fPower = static_cast<float>(10.0 * std::log10(dSignal > 0.0 ? dSignal : dPower));
  }
}

float StructFloatArray::BandLevel(quint64 ullFirstFrequency, const StructFrequencyBand &stBand) const
{
  if (pfValues == nullptr || ulCount == 0 || !(dBinWidth > 0.0))
    return MONITOR_LEVEL_MISSING;
  const qint64 llOffset = qint64(stBand.ullCenter) - qint64(ullFirstFrequency);
  const qint64 llLow = llOffset - qint64(stBand.ulWidth / 2);
  const qint64 llHigh = llOffset + qint64(stBand.ulWidth / 2);
  // A hair over the quotient: 2980 / 29.8 must give bin 100, not 99.
  const auto Bin = [this](qint64 llHz) { return llHz < 0 ? 0 : qint64(double(llHz) / dBinWidth + 1e-9); };
  const qint64 llFirst = Bin(llLow);
  const qint64 llEnd = qMin<qint64>(Bin(llHigh), ulCount);
  if (llFirst >= llEnd)
    return MONITOR_LEVEL_MISSING;
  double dSum = 0.0;
  for (qint64 i = llFirst; i < llEnd; ++i)
    dSum += pfValues[i];
  return static_cast<float>(dSum / double(llEnd - llFirst));
}

QDateTime Time64ToUtcDateTime(qint64 llSeconds)
{
  if (llSeconds < 0 || llSeconds > TIME64_LAST_SECOND)
    return QDateTime();
  return QDateTime::fromSecsSinceEpoch(llSeconds, Qt::UTC);
}
