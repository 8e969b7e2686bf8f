// A stand-in for a ThinkRF receiver's data channel: builds VITA-49 context
// and IF data packets (16-bit I/Q of a tone over Gaussian noise) at a given
// sample rate and centre, with time stamps that follow the samples. Used by
// the data-path tests and the benchmark.
#pragma once

#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vrttest
{
constexpr uint32_t kStreamReceiver = 0x90000001;
constexpr uint32_t kStreamDigitizer = 0x90000002;
constexpr uint32_t kStreamIfData = 0x90000003;
constexpr uint32_t kStreamExtension = 0x90000004;

inline void PutBe32(std::vector<char> &clOut, uint32_t ulValue)
{
  uint8_t auc[4];
  qToBigEndian<quint32>(ulValue, auc);
  clOut.insert(clOut.end(), auc, auc + 4);
}

inline void PutBe64(std::vector<char> &clOut, uint64_t ullValue)
{
  PutBe32(clOut, uint32_t(ullValue >> 32));
  PutBe32(clOut, uint32_t(ullValue));
}

// Header word: packet type, trailer flag, packet count (modulo 16), size in words.
inline uint32_t Header(uint32_t ulType, bool bTrailer, uint32_t ulWords, uint32_t ulCount = 0)
{
  return (ulType << 28) | (bTrailer ? (1u << 26) : 0u) | ((ulCount & 0xF) << 16) | (ulWords & 0xFFFF);
}

// A context packet with the given indicator and field words (sizes as given).
inline std::vector<char> Context(uint32_t ulType, uint32_t ulStreamId, uint32_t ulIndicator,
                                 const std::vector<uint32_t> &clFields, int64_t tMs = 0)
{
  std::vector<char> clOut;
  PutBe32(clOut, Header(ulType, false, uint32_t(6 + clFields.size())));
  PutBe32(clOut, ulStreamId);
  PutBe32(clOut, uint32_t(tMs / 1000));
  PutBe64(clOut, uint64_t(tMs % 1000) * 1000000000ull);
  PutBe32(clOut, ulIndicator);
  for (uint32_t ulWord : clFields)
    PutBe32(clOut, ulWord);
  return clOut;
}

// Digitizer context with bandwidth, reference level (dBm, 1/128 steps) and gain.
inline std::vector<char> Digitizer(float fReferenceDbm)
{
  const int16_t sLevel = int16_t(std::lround(fReferenceDbm * 128.0f));
  return Context(4, kStreamDigitizer, (1u << 29) | (1u << 24) | (1u << 23), {0, 0x1000, uint32_t(uint16_t(sLevel)), 0});
}

// Extension context with the I/Q swap word and the stream-start identifier.
inline std::vector<char> Extension(uint32_t ulStreamStart, bool bSwap)
{
  return Context(5, kStreamExtension, (1u << 3) | (1u << 1), {bSwap ? 1u : 0u, ulStreamStart});
}

// An IF data packet of raw sample words (upper half first).
inline std::vector<char> IfData(const std::vector<uint32_t> &clWords, bool bTrailer, int64_t llSeconds,
                                uint64_t ullPicoseconds, uint32_t ulCount = 0)
{
  std::vector<char> clOut;
  clOut.reserve(24 + 4 * clWords.size());
  PutBe32(clOut, Header(1, bTrailer, uint32_t(5 + clWords.size() + (bTrailer ? 1 : 0)), ulCount));
  PutBe32(clOut, kStreamIfData);
  PutBe32(clOut, uint32_t(llSeconds));
  PutBe64(clOut, ullPicoseconds);
  for (uint32_t ulWord : clWords)
    PutBe32(clOut, ulWord);
  if (bTrailer)
    PutBe32(clOut, 0);
  return clOut;
}

// The receiver's sample stream around its effective centre.
class CToneReceiver
{
public:
  CToneReceiver(uint64_t ullRateHz, uint32_t ulSamplesPerPacket, int64_t tStartMs, uint32_t ulSeed = 1)
      : m_ullRate(ullRateHz), m_ulPerPacket(ulSamplesPerPacket), m_tStartMs(tStartMs), m_clRandom(ulSeed)
  {
  }

  // The centre of the band the receiver delivers (tuned centre - shift).
  void Tune(int64_t llCentreHz) { m_llCentre = llCentreHz; }
  void Set_Tone(double dFreqHz, double dAmplitude)
  {
    m_dToneHz = dFreqHz;
    m_dAmplitude = dAmplitude;
  }
  void Set_Noise(double dSigma) { m_dNoise = dSigma; }
  // A receiver whose Q path has another gain than its I path, and DC offsets.
  void Set_Imbalance(double dGainQ, double dDcI = 0.0, double dDcQ = 0.0)
  {
    m_dGainQ = dGainQ;
    m_dDcI = dDcI;
    m_dDcQ = dDcQ;
  }
  // Upper half Q and lower half I: a receiver that announces swapped I/Q.
  void Set_Swapped(bool bSwapped) { m_bSwapped = bSwapped; }
  void Set_Trailer(bool bTrailer) { m_bTrailer = bTrailer; }
  // Skips time (a retune or a pause of the stream).
  void Skip_Ms(int64_t llMs) { m_ullSample += uint64_t(llMs) * m_ullRate / 1000; }
  uint64_t Samples_Sent() const { return m_ullSample; }

  // Fills clWords with the next ulCount sample words.
  void Next_Words(uint32_t ulCount, std::vector<uint32_t> &clWords)
  {
    clWords.resize(ulCount);
    std::normal_distribution<double> clNoise(0.0, m_dNoise > 0.0 ? m_dNoise : 1.0);
    const double dOffset = m_dToneHz - double(m_llCentre);
    const double dStep = 2.0 * M_PI * dOffset / double(m_ullRate);
    // The receiver's anti-alias filter: a tone outside 90 % of the band is gone.
    const double dAmplitude = std::fabs(dOffset) <= 0.45 * double(m_ullRate) ? m_dAmplitude : 0.0;
    for (uint32_t i = 0; i < ulCount; ++i)
    {
      double dI = dAmplitude * std::cos(m_dPhase), dQ = dAmplitude * std::sin(m_dPhase);
      if (m_dNoise > 0.0)
      {
        dI += clNoise(m_clRandom);
        dQ += clNoise(m_clRandom);
      }
      m_dPhase = std::fmod(m_dPhase + dStep, 2.0 * M_PI);
      dI += m_dDcI;
      dQ = dQ * m_dGainQ + m_dDcQ;
      const uint16_t usI = uint16_t(Clip(dI)), usQ = uint16_t(Clip(dQ));
      clWords[i] = m_bSwapped ? (uint32_t(usQ) << 16 | usI) : (uint32_t(usI) << 16 | usQ);
    }
  }

  // The next IF data packet.
  std::vector<char> Next_Packet()
  {
    const uint64_t ullFirst = m_ullSample;
    Next_Words(m_ulPerPacket, m_clWords);
    m_ullSample += m_ulPerPacket;
    // Time of the first sample in picoseconds since the start, then split.
    const uint64_t ullPicos = uint64_t(double(ullFirst) * 1e12 / double(m_ullRate));
    const uint64_t ullStartPicos = uint64_t(m_tStartMs % 1000) * 1000000000ull;
    const uint64_t ullTotal = ullStartPicos + ullPicos;
    return IfData(m_clWords, m_bTrailer, m_tStartMs / 1000 + int64_t(ullTotal / 1000000000000ull),
                  ullTotal % 1000000000000ull, m_ulPackets++);
  }

private:
  static int16_t Clip(double dValue)
  {
    const long lValue = std::lround(dValue);
    return int16_t(lValue > 32767 ? 32767 : (lValue < -32768 ? -32768 : lValue));
  }

  uint64_t m_ullRate;
  uint32_t m_ulPerPacket;
  int64_t m_tStartMs;
  std::mt19937 m_clRandom;
  int64_t m_llCentre = 0;
  double m_dToneHz = 0.0;
  double m_dAmplitude = 0.0;
  double m_dNoise = 0.0;
  double m_dPhase = 0.0;
  double m_dGainQ = 1.0, m_dDcI = 0.0, m_dDcQ = 0.0;
  bool m_bSwapped = false;
  bool m_bTrailer = true;
  uint64_t m_ullSample = 0;
  uint32_t m_ulPackets = 0; // the header's packet count, as a receiver counts
  std::vector<uint32_t> m_clWords;
};

// Peak level in the engine's units (power density per Hz, dB) of a complex
// tone of amplitude dAmplitude on a bin centre: A^2 (sum w)^2 / (sum w^2) / D
// with the engine's Hamming window.
inline double ToneDensityDb(double dAmplitude, uint32_t ulFftSize, double dRateHz)
{
  double dSum = 0.0, dSquares = 0.0;
  for (uint32_t i = 0; i < ulFftSize; ++i)
  {
    const double dW = 25.0 / 46.0 - 21.0 / 46.0 * std::cos(2.0 * M_PI * i / (ulFftSize - 1));
    dSum += dW;
    dSquares += dW * dW;
  }
  return 10.0 * std::log10(dAmplitude * dAmplitude * dSum * dSum / dSquares / dRateHz);
}
} // namespace vrttest
