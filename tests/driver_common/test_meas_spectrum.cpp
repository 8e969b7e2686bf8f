// Spectrum engine against a plain double-precision DFT, plus the engine's
// result codes and edge cases.

#include "DspExports.h"
#include "MeasSpectrum.h"
#include "SpectrumFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_meas_spectrum_cpp
{

namespace
{

struct SpectrumDeleter
{
  void operator()(ISpectrum *p) const { DeleteSpectrum(p); }
};
using SpectrumPtr = std::unique_ptr<ISpectrum, SpectrumDeleter>;

SpectrumPtr MakeSpectrum(uint32_t uiBlockLen, uint32_t uiFftSize, uint32_t uiAverages, bool bRemoveDc = false)
{
  return SpectrumPtr(NewSpectrum(uiBlockLen, uiFftSize, uiAverages, bRemoveDc));
}

std::vector<float> RandomIq(size_t uiSamples, uint32_t uiSeed)
{
  std::mt19937 clGen(uiSeed);
  std::uniform_real_distribution<float> clDist(-1.0f, 1.0f);
  std::vector<float> afIq(2 * uiSamples);
  for (float &f : afIq)
    f = clDist(clGen);
  return afIq;
}

// Complex tone exp(2*pi*i*k*n/N) with amplitude fAmp.
std::vector<float> ToneIq(size_t uiSamples, uint32_t uiN, int32_t iBin, double dAmp)
{
  std::vector<float> afIq(2 * uiSamples);
  for (size_t n = 0; n < uiSamples; ++n)
  {
    const double dPhase = 2.0 * M_PI * double(iBin) * double(n % uiN) / uiN;
    afIq[2 * n] = float(dAmp * std::cos(dPhase));
    afIq[2 * n + 1] = float(dAmp * std::sin(dPhase));
  }
  return afIq;
}

// The window exactly as the engine must build it (it is defined in single
// precision), taken to double for the reference.
std::vector<double> ReferenceWindow(uint32_t uiN)
{
  std::vector<double> adW(uiN);
  for (uint32_t i = 0; i < uiN; ++i)
  {
    const float fAngle = 6.2831855f * float(i) / float(uiN - 1);
    adW[i] = double(0.54347825f - 0.45652175f * std::cos(fAngle));
  }
  return adW;
}

// The reference window in single precision, as the engine's tables take it,
// and its sum of squares.
std::vector<float> FloatWindow(const std::vector<double> &adW, double &dSumSq)
{
  std::vector<float> afWindow(adW.size());
  dSumSq = 0.0;
  for (size_t i = 0; i < adW.size(); ++i)
  {
    afWindow[i] = float(adW[i]);
    dSumSq += adW[i] * adW[i];
  }
  return afWindow;
}

// Output bin j of the engine holds FFT bin (j + N/2) mod N.
uint32_t FftBinOf(uint32_t uiOut, uint32_t uiN)
{
  return (uiOut + uiN / 2) % uiN;
}

// Plain DFT, e^(-2*pi*i*k*n/N), in double: averaged, scaled power of the
// requested output bins over the first uiAverages blocks of afIq.
std::vector<double> ReferencePower(const std::vector<float> &afIq, uint32_t uiN, uint32_t uiAverages, double dScale,
                                   const std::vector<uint32_t> &auiOutBins)
{
  const std::vector<double> adW = ReferenceWindow(uiN);
  double dSumSq = 0.0;
  for (double dW : adW)
    dSumSq += dW * dW;
  std::vector<double> adCos(uiN), adSin(uiN);
  for (uint32_t m = 0; m < uiN; ++m)
  {
    adCos[m] = std::cos(2.0 * M_PI * m / uiN);
    adSin[m] = std::sin(2.0 * M_PI * m / uiN);
  }
  std::vector<double> adPower(auiOutBins.size(), 0.0);
  for (uint32_t b = 0; b < uiAverages; ++b)
  {
    const float *pfBlock = afIq.data() + 2 * size_t(b) * uiN;
    for (size_t o = 0; o < auiOutBins.size(); ++o)
    {
      const uint64_t k = FftBinOf(auiOutBins[o], uiN);
      double dRe = 0.0, dIm = 0.0;
      for (uint32_t n = 0; n < uiN; ++n)
      {
        const uint32_t m = uint32_t((k * n) % uiN);
        const double dXr = pfBlock[2 * n] * adW[n], dXi = pfBlock[2 * n + 1] * adW[n];
        // (xr + i xi)(cos - i sin)
        dRe += dXr * adCos[m] + dXi * adSin[m];
        dIm += dXi * adCos[m] - dXr * adSin[m];
      }
      adPower[o] += (dRe * dRe + dIm * dIm) / dSumSq;
    }
  }
  for (double &dP : adPower)
    dP /= uiAverages * dScale;
  return adPower;
}

std::vector<uint32_t> BinsToCheck(uint32_t uiN)
{
  std::vector<uint32_t> auiBins;
  if (uiN <= 4096)
  {
    for (uint32_t j = 0; j < uiN; ++j)
      auiBins.push_back(j);
    return auiBins;
  }
  // Large sizes: a spread of bins plus both edges and the centre.
  const uint32_t uiStep = uiN / 509;
  for (uint32_t j = 0; j < uiN; j += uiStep)
    auiBins.push_back(j);
  for (uint32_t j : {1u, uiN / 2 - 1, uiN / 2, uiN / 2 + 1, uiN - 2, uiN - 1})
    auiBins.push_back(j);
  return auiBins;
}

} // namespace

// ---------------------------------------------------------------------------
// Accuracy against the double-precision DFT

// Single-precision accuracy, stated in linear power: every bin within 2e-5 of
// the mean bin power (float rounding through log2 N stages) plus 1e-5 of its
// own power (the float window gain and division).
constexpr double kAbsTolOfMean = 2e-5;
constexpr double kRelTol = 1e-5;

class SpectrumVsDft : public ::testing::TestWithParam<uint32_t>
{
};

TEST_P(SpectrumVsDft, RandomInputMatchesReference)
{
  const uint32_t uiN = GetParam();
  const uint32_t uiAverages = uiN <= 1024 ? 3 : 1;
  const uint64_t ullScale = 1000;
  const std::vector<float> afIq = RandomIq(size_t(uiN) * uiAverages, 1234 + uiN);
  SpectrumPtr pEngine = MakeSpectrum(uiN * uiAverages, uiN, uiAverages);
  std::vector<float> afDb(uiN);
  ASSERT_EQ(pEngine->Compute(afIq.data(), uiN * uiAverages, ullScale, afDb.data(), uiN, nullptr, 0), 0);

  const std::vector<uint32_t> auiBins = BinsToCheck(uiN);
  const std::vector<double> adRef = ReferencePower(afIq, uiN, uiAverages, double(ullScale), auiBins);
  double dMean = 0.0;
  for (double dP : adRef)
    dMean += dP;
  dMean /= adRef.size();
  for (size_t o = 0; o < auiBins.size(); ++o)
  {
    const double dEngine = std::pow(10.0, afDb[auiBins[o]] / 10.0);
    EXPECT_NEAR(dEngine, adRef[o], kAbsTolOfMean * dMean + kRelTol * adRef[o])
        << "N " << uiN << " output bin " << auiBins[o];
  }
}

TEST_P(SpectrumVsDft, ToneLandsInItsBinAtTheExpectedLevel)
{
  const uint32_t uiN = GetParam();
  const double dAmp = 0.5;
  const std::vector<double> adW = ReferenceWindow(uiN);
  double dSum = 0.0, dSumSq = 0.0;
  for (double dW : adW)
  {
    dSum += dW;
    dSumSq += dW * dW;
  }
  // Coherent gain: a tone on a bin centre gives |A * sum w|^2 / sum w^2.
  const double dExpectedDb = 10.0 * std::log10(dAmp * dAmp * dSum * dSum / dSumSq);
  // A positive and a negative frequency away from DC (N = 2 has only -1).
  std::vector<int32_t> aiBins = {-1};
  if (uiN == 4)
    aiBins = {1, -1};
  else if (uiN >= 8)
    aiBins = {int32_t(uiN / 8), -int32_t(uiN / 4) + 1};
  for (int32_t iBin : aiBins)
  {
    const std::vector<float> afIq = ToneIq(uiN, uiN, iBin, dAmp);
    SpectrumPtr pEngine = MakeSpectrum(uiN, uiN, 1);
    std::vector<float> afDb(uiN);
    ASSERT_EQ(pEngine->Compute(afIq.data(), uiN, 1, afDb.data(), uiN, nullptr, 0), 0);
    const uint32_t uiExpectedOut = uint32_t(int32_t(uiN / 2) + iBin);
    const auto itPeak = std::max_element(afDb.begin(), afDb.end());
    EXPECT_EQ(uint32_t(itPeak - afDb.begin()), uiExpectedOut) << "tone bin " << iBin;
    EXPECT_NEAR(afDb[uiExpectedOut], dExpectedDb, 1e-3) << "tone bin " << iBin;
  }
}

INSTANTIATE_TEST_SUITE_P(AllSizes, SpectrumVsDft,
                         ::testing::Values(2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u, 2048u, 4096u, 8192u,
                                           16384u, 32768u, 65536u, 131072u));

namespace
{

// The transform exactly as defined: bit reversal, first stage, then per stage
// the twiddle of each position advanced by complex multiplication in double
// inside every group, rounded to float for each product.
void PlainRecurrenceFft(std::vector<float> &afX, uint32_t uiN)
{
  uint32_t uiBits = 0;
  while ((1u << uiBits) < uiN)
    ++uiBits;
  if (uiN > 2)
  {
    for (uint32_t i = 0; i < uiN; ++i)
    {
      uint32_t j = 0;
      for (uint32_t b = 0; b < uiBits; ++b)
        j |= ((i >> b) & 1u) << (uiBits - 1 - b);
      if (j > i)
      {
        std::swap(afX[2 * i], afX[2 * j]);
        std::swap(afX[2 * i + 1], afX[2 * j + 1]);
      }
    }
  }
  for (uint32_t j = 0; j + 1 < uiN; j += 2)
  {
    const float fAr = afX[2 * j], fAi = afX[2 * j + 1];
    const float fBr = afX[2 * j + 2], fBi = afX[2 * j + 3];
    afX[2 * j] = fAr + fBr;
    afX[2 * j + 1] = fAi + fBi;
    afX[2 * j + 2] = fAr - fBr;
    afX[2 * j + 3] = fAi - fBi;
  }
  for (uint32_t h = 2; h < uiN; h *= 2)
  {
    const double dTheta = -double(6.2831855f) / double(2 * h);
    const double dC = std::cos(dTheta), dS = std::sin(dTheta);
    for (uint32_t g = 0; g < uiN; g += 2 * h)
    {
      double dWr = 1.0, dWi = 0.0;
      for (uint32_t j = 0; j < h; ++j)
      {
        const float fWr = float(dWr), fWi = float(dWi);
        float *pfA = &afX[2 * (g + j)];
        float *pfB = &afX[2 * (g + j + h)];
        const float fTr = pfB[0] * fWr - pfB[1] * fWi;
        const float fTi = pfB[0] * fWi + pfB[1] * fWr;
        pfB[0] = pfA[0] - fTr;
        pfB[1] = pfA[1] - fTi;
        pfA[0] = pfA[0] + fTr;
        pfA[1] = pfA[1] + fTi;
        const double dNr = dWr * dC - dWi * dS;
        dWi = dWr * dS + dWi * dC;
        dWr = dNr;
      }
    }
  }
}

// Twiddles, bit-reverse table and window pairs for size N, as the engine keeps them.
// Every kernel this processor runs, plain ones first.
std::vector<SpectrumFft::EnumKernel> AvailableKernels()
{
  std::vector<SpectrumFft::EnumKernel> aeKernels;
  for (SpectrumFft::EnumKernel eKernel : {SpectrumFft::EnumKernel::Baseline, SpectrumFft::EnumKernel::Avx,
                                          SpectrumFft::EnumKernel::AvxFma, SpectrumFft::EnumKernel::Avx512})
    if (SpectrumFft::KernelAvailable(eKernel))
      aeKernels.push_back(eKernel);
  return aeKernels;
}

struct StructFftTables
{
  std::vector<float> afTw, afPairs;
  std::vector<uint32_t> auiRev;
  StructFftTables(uint32_t uiN, const std::vector<float> &afWindow)
      : afTw(SpectrumFft::TwiddleFloats(uiN)), afPairs(SpectrumFft::WindowPairFloats(uiN)),
        auiRev(SpectrumFft::BitReverseEntries(uiN))
  {
    SpectrumFft::PrepareTwiddles(uiN, afTw.data());
    SpectrumFft::PrepareBitReverse(uiN, auiRev.data());
    SpectrumFft::PrepareWindowPairs(afWindow.data(), auiRev.data(), uiN, afPairs.data(), afPairs.size());
  }
  std::vector<float> Run(SpectrumFft::EnumKernel eKernel, const std::vector<float> &afIn, bool bWindow,
                         SpectrumFft::EnumLayout eLayout = SpectrumFft::EnumLayout::Interleaved) const
  {
    const uint32_t uiN = uint32_t(afIn.size() / 2);
    std::vector<float> afOut(afIn.size());
    SpectrumFft::TransformWith(eKernel, afIn.data(), bWindow ? afPairs.data() : nullptr, auiRev.data(), uiN,
                               afTw.data(), afOut.data(), eLayout);
    return afOut;
  }
};

std::vector<float> RandomWindow(uint32_t uiN)
{
  std::vector<float> afWindow(uiN);
  std::mt19937 clGen(uiN);
  std::uniform_real_distribution<float> clDist(0.05f, 1.0f);
  for (float &f : afWindow)
    f = clDist(clGen);
  return afWindow;
}

std::vector<float> PlainWindowedFft(std::vector<float> afX, const std::vector<float> &afWindow, bool bWindow)
{
  const uint32_t uiN = uint32_t(afX.size() / 2);
  if (bWindow)
    for (uint32_t i = 0; i < uiN; ++i)
    {
      afX[2 * i] *= afWindow[i];
      afX[2 * i + 1] *= afWindow[i];
    }
  PlainRecurrenceFft(afX, uiN);
  return afX;
}

// The fused kernel (radix-4, fused multiply-add) rounds differently from the
// plain algorithm. Its bound: every bin within kFusedTol of the norm of the
// plain result (square root of the summed bin powers; rounding errors of a
// transform scale with it, measured up to 2e-7 here). A bin holding at least
// kCheckedShare of that norm is then off by at most 1e-3 relative in
// magnitude, so its power agrees within 0.009 dB; weaker bins (below -60 dB
// of the total) sit in the rounding floor of either transform.
constexpr double kFusedTol = 1e-6;
constexpr double kCheckedShare = 1e-3;

} // namespace

// The plain kernels (recurrence twiddles prepared once, window and the first
// two stages fused with the bit reversal, cache blocking, two stages per
// sweep, several butterflies per register) must be the plain algorithm bit
// for bit.
TEST(SpectrumFft, PlainKernelsEqualPlainRecurrenceFftBitForBit)
{
  std::vector<SpectrumFft::EnumKernel> aeKernels = {SpectrumFft::EnumKernel::Baseline};
  if (SpectrumFft::KernelAvailable(SpectrumFft::EnumKernel::Avx))
    aeKernels.push_back(SpectrumFft::EnumKernel::Avx);
  for (uint32_t uiN = 1; uiN <= SpectrumFft::kMaxSize; uiN *= 2)
  {
    const std::vector<float> afIn = RandomIq(uiN, 77 + uiN);
    const std::vector<float> afWindow = RandomWindow(uiN);
    const StructFftTables stTables(uiN, afWindow);
    for (bool bWindow : {false, true})
    {
      const std::vector<float> afPlain = PlainWindowedFft(afIn, afWindow, bWindow);
      for (SpectrumFft::EnumKernel eKernel : aeKernels)
      {
        const std::vector<float> afFast = stTables.Run(eKernel, afIn, bWindow);
        ASSERT_EQ(std::memcmp(afFast.data(), afPlain.data(), sizeof(float) * 2 * uiN), 0)
            << "N " << uiN << " window " << bWindow << " kernel " << int(eKernel);
      }
    }
  }
}

namespace
{

// Inputs at the edges of what a block holds: a constant, a tone halfway
// between two bins, every value at +-1 (full scale) and one sample at the
// block's end.
std::vector<float> DcIq(uint32_t uiN)
{
  std::vector<float> afIq(2 * size_t(uiN));
  for (uint32_t n = 0; n < uiN; ++n)
  {
    afIq[2 * n] = 0.75f;
    afIq[2 * n + 1] = -0.25f;
  }
  return afIq;
}
std::vector<float> EdgeToneIq(uint32_t uiN, double dBin)
{
  std::vector<float> afIq(2 * size_t(uiN));
  for (uint32_t n = 0; n < uiN; ++n)
  {
    const double dPhase = 2.0 * M_PI * dBin * double(n) / uiN;
    afIq[2 * n] = float(std::cos(dPhase));
    afIq[2 * n + 1] = float(std::sin(dPhase));
  }
  return afIq;
}
std::vector<float> FullScaleIq(uint32_t uiN, uint32_t uiSeed)
{
  std::mt19937 clGen(uiSeed);
  std::vector<float> afIq(2 * size_t(uiN));
  for (float &f : afIq)
    f = (clGen() & 1) ? 1.0f : -1.0f;
  return afIq;
}
std::vector<float> LastSampleIq(uint32_t uiN)
{
  std::vector<float> afIq(2 * size_t(uiN), 0.0f);
  afIq[2 * size_t(uiN) - 2] = 1.0f;
  afIq[2 * size_t(uiN) - 1] = -0.5f;
  return afIq;
}

// A fused kernel against the plain algorithm, every size, with and without
// window: zero input stays exactly zero, tones and DC peak in their own bin,
// and every input stays within the stated bound, the bins that matter within
// 0.01 dB.
void ExpectFusedKernelMatchesPlain(SpectrumFft::EnumKernel eKernel)
{
  for (uint32_t uiN = 1; uiN <= SpectrumFft::kMaxSize; uiN *= 2)
  {
    const std::vector<float> afWindow = RandomWindow(uiN);
    const StructFftTables stTables(uiN, afWindow);
    const uint32_t uiToneBin = uiN / 4 + (uiN > 8 ? 3 : 0);
    std::vector<float> afToneNoise = ToneIq(uiN, uiN, int32_t(uiToneBin), 1.0);
    const std::vector<float> afNoise = RandomIq(uiN, 5 + uiN);
    for (size_t i = 0; i < afToneNoise.size(); ++i)
      afToneNoise[i] += 1e-3f * afNoise[i];
    // iPeak: the bin that must come out strongest (-1: none).
    const struct
    {
      const char *pszName;
      std::vector<float> afIn;
      int64_t iPeak;
    } astCases[] = {{"zero", std::vector<float>(2 * uiN, 0.0f), -1},
                    {"random", RandomIq(uiN, 31 + uiN), -1},
                    {"tone", ToneIq(uiN, uiN, int32_t(uiToneBin), 0.5), uiToneBin},
                    {"tone over noise", afToneNoise, uiToneBin},
                    {"tone in the last bin", ToneIq(uiN, uiN, int32_t(uiN) - 1, 1.0), uiN - 1},
                    {"tone at the middle bin", ToneIq(uiN, uiN, int32_t(uiN / 2), 1.0), uiN / 2},
                    {"DC", DcIq(uiN), 0},
                    {"between two bins", EdgeToneIq(uiN, double(uiToneBin) + 0.5), -1},
                    {"full scale", FullScaleIq(uiN, 13 + uiN), -1},
                    {"last sample only", LastSampleIq(uiN), -1}};
    for (const auto &stCase : astCases)
      for (bool bWindow : {false, true})
      {
        SCOPED_TRACE(testing::Message() << "N " << uiN << " " << stCase.pszName << " window " << bWindow);
        const std::vector<float> afPlain = PlainWindowedFft(stCase.afIn, afWindow, bWindow);
        const std::vector<float> afFast = stTables.Run(eKernel, stCase.afIn, bWindow);
        double dSumSq = 0.0;
        for (float f : afPlain)
          dSumSq += double(f) * f;
        const double dNorm = std::sqrt(dSumSq);
        if (dNorm == 0.0)
        {
          for (float f : afFast)
            ASSERT_EQ(f, 0.0f);
          continue;
        }
        uint32_t uiPeak = 0;
        double dPeak = -1.0;
        for (uint32_t k = 0; k < uiN; ++k)
        {
          const std::complex<double> clPlain(afPlain[2 * k], afPlain[2 * k + 1]);
          const std::complex<double> clFast(afFast[2 * k], afFast[2 * k + 1]);
          ASSERT_LE(std::abs(clFast - clPlain), kFusedTol * dNorm) << "bin " << k;
          if (std::abs(clPlain) >= kCheckedShare * dNorm)
          {
            ASSERT_NEAR(10.0 * std::log10(std::norm(clFast)), 10.0 * std::log10(std::norm(clPlain)), 0.01)
                << "bin " << k;
          }
          if (std::abs(clFast) > dPeak)
          {
            dPeak = std::abs(clFast);
            uiPeak = k;
          }
        }
        if (stCase.iPeak >= 0)
        {
          EXPECT_EQ(uiPeak, uint64_t(stCase.iPeak));
        }
      }
  }
}

} // namespace

// Every fused kernel the processor runs (AVX2 and FMA; AVX-512).
TEST(SpectrumFft, FusedKernelsMatchPlainWithinBound)
{
  bool bAny = false;
  for (SpectrumFft::EnumKernel eKernel : {SpectrumFft::EnumKernel::AvxFma, SpectrumFft::EnumKernel::Avx512})
  {
    if (!SpectrumFft::KernelAvailable(eKernel))
      continue;
    SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel));
    bAny = true;
    ExpectFusedKernelMatchesPlain(eKernel);
  }
  if (!bAny)
    GTEST_SKIP() << "processor without AVX2 and FMA";
}

// The AVX2+FMA kernel's steps as the engine runs them for one block
// (transform with the window, then power, shift and dB) against the same
// pipeline on the plain transform in double, every size and the inputs at
// the edges: within 0.01 dB in every bin no more than 40 dB below the mean.
TEST(SpectrumFft, AvxFmaStepsWithinHundredthDbOfPlainPipeline)
{
  if (!SpectrumFft::KernelAvailable(SpectrumFft::EnumKernel::AvxFma))
    GTEST_SKIP() << "processor without AVX2 and FMA";
  for (uint32_t uiN = 1; uiN <= SpectrumFft::kMaxSize; uiN *= 2)
  {
    const std::vector<double> adW = ReferenceWindow(uiN);
    double dSumSq = 0.0;
    const std::vector<float> afWindow = FloatWindow(adW, dSumSq);
    const StructFftTables stTables(uiN, afWindow);
    std::vector<float> afToneNoise = RandomIq(uiN, 600 + uiN);
    const std::vector<float> afTone = ToneIq(uiN, uiN, int32_t(uiN / 8 + 1), 20.0);
    for (size_t i = 0; i < afToneNoise.size(); ++i)
      afToneNoise[i] += afTone[i];
    const struct
    {
      const char *pszName;
      std::vector<float> afIn;
    } astCases[] = {{"tone over noise", afToneNoise},
                    {"DC", DcIq(uiN)},
                    {"between two bins", EdgeToneIq(uiN, double(uiN / 4) + 0.5)},
                    {"full scale", FullScaleIq(uiN, 3 + uiN)}};
    for (const auto &stCase : astCases)
    {
      SCOPED_TRACE(testing::Message() << "N " << uiN << " " << stCase.pszName);
      const float fScale = float(1.0 / dSumSq);
      const std::vector<float> afX = stTables.Run(SpectrumFft::EnumKernel::AvxFma, stCase.afIn, true);
      std::vector<float> afDb(uiN);
      std::vector<int16_t> asDb(uiN);
      SpectrumFft::FinishShiftedWith(SpectrumFft::EnumKernel::AvxFma, afX.data(), nullptr, uiN, fScale, afDb.data(),
                                     asDb.data());
      std::vector<double> adPower(uiN);
      double dMean = 0.0;
      {
        std::vector<float> afPlain = PlainWindowedFft(stCase.afIn, afWindow, true);
        for (uint32_t j = 0; j < uiN; ++j)
        {
          const uint32_t k = FftBinOf(j, uiN);
          adPower[j] = (double(afPlain[2 * k]) * afPlain[2 * k] + double(afPlain[2 * k + 1]) * afPlain[2 * k + 1]) /
                       dSumSq;
          dMean += adPower[j] / uiN;
        }
      }
      for (uint32_t j = 0; j < uiN; ++j)
        if (adPower[j] >= 1e-4 * dMean && adPower[j] > 1e-12)
        {
          ASSERT_NEAR(afDb[j], 10.0 * std::log10(adPower[j]), 0.01) << "output bin " << j;
        }
    }
  }
}

// A window array and a twiddle table sized for one kernel
// (WindowPairFloatsFor, TwiddleFloatsFor, as the engine allocates them) hold
// everything that kernel reads: with the rest of each array left NaN, every
// kernel gives bit for bit what it gives from the arrays for all kernels, in
// either layout, every size; the twiddles are written no further.
TEST(SpectrumFft, WindowPairsAndTwiddlesForAKernelHoldWhatItReads)
{
  for (SpectrumFft::EnumKernel eKernel : AvailableKernels())
  {
    for (uint32_t uiN = 1; uiN <= SpectrumFft::kMaxSize; uiN *= 2)
    {
      SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " N " << uiN);
      const std::vector<float> afWindow = RandomWindow(uiN);
      const StructFftTables stAll(uiN, afWindow);
      StructFftTables stOwn(uiN, afWindow);
      const size_t uiOwn = SpectrumFft::WindowPairFloatsFor(uiN, eKernel);
      ASSERT_LE(uiOwn, stOwn.afPairs.size());
      std::fill(stOwn.afPairs.begin(), stOwn.afPairs.end(), std::numeric_limits<float>::quiet_NaN());
      SpectrumFft::PrepareWindowPairs(afWindow.data(), stOwn.auiRev.data(), uiN, stOwn.afPairs.data(), uiOwn);
      const size_t uiOwnTw = SpectrumFft::TwiddleFloatsFor(uiN, eKernel);
      ASSERT_LE(uiOwnTw, stOwn.afTw.size());
      std::fill(stOwn.afTw.begin(), stOwn.afTw.end(), std::numeric_limits<float>::quiet_NaN());
      SpectrumFft::PrepareTwiddles(uiN, stOwn.afTw.data(), uiOwnTw);
      // Nothing written past the kernel's own size.
      for (size_t i = uiOwnTw; i < stOwn.afTw.size(); ++i)
        ASSERT_TRUE(std::isnan(stOwn.afTw[i])) << "twiddle float " << i;
      const std::vector<float> afIn = RandomIq(uiN, 77 + uiN);
      for (SpectrumFft::EnumLayout eLayout :
           {SpectrumFft::EnumLayout::Interleaved, SpectrumFft::PowerLayout(eKernel, uiN)})
      {
        const std::vector<float> afExpected = stAll.Run(eKernel, afIn, true, eLayout);
        const std::vector<float> afOwn = stOwn.Run(eKernel, afIn, true, eLayout);
        ASSERT_EQ(0, std::memcmp(afExpected.data(), afOwn.data(), sizeof(float) * afOwn.size()));
      }
    }
  }
}

// The power passes on each kernel's power layout (PowerLayout: split blocks
// for AVX2+FMA from 512 points on) give bit for bit what they give on the
// same kernel's interleaved output: sums set and added, and the last block's
// dB and tenths with and without sums, every size and the inputs at the
// edges. Noise at 131072 points puts hundreds of bins near a tenth, which go
// to the reference.
TEST(SpectrumFft, PowerLayoutGivesTheInterleavedPowersBitForBit)
{
  for (SpectrumFft::EnumKernel eKernel : AvailableKernels())
  {
    for (uint32_t uiN = 1; uiN <= SpectrumFft::kMaxSize; uiN *= 2)
    {
      const SpectrumFft::EnumLayout eLayout = SpectrumFft::PowerLayout(eKernel, uiN);
      const std::vector<float> afWindow = RandomWindow(uiN);
      const StructFftTables stTables(uiN, afWindow);
      const struct
      {
        const char *pszName;
        std::vector<float> afIn;
      } astCases[] = {{"random", RandomIq(uiN, 300 + uiN)},
                      {"zero", std::vector<float>(2 * size_t(uiN), 0.0f)},
                      {"DC", DcIq(uiN)},
                      {"tone in the last bin", ToneIq(uiN, uiN, int32_t(uiN) - 1, 1.0)},
                      {"between two bins", EdgeToneIq(uiN, double(uiN / 4) + 0.5)},
                      {"full scale", FullScaleIq(uiN, 7 + uiN)}};
      const std::vector<float> afEarlier = RandomIq(uiN, 400 + uiN);
      for (const auto &stCase : astCases)
      {
        SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " N " << uiN << " " << stCase.pszName);
        // Each run in its own layout, on arrays the transform has to fill.
        const auto Run = [&](SpectrumFft::EnumLayout eL, std::vector<float> &afSums, std::vector<float> &afDb,
                             std::vector<int16_t> &asDb, std::vector<float> &afDbOnly)
        {
          std::vector<float> afX(2 * size_t(uiN), std::numeric_limits<float>::quiet_NaN());
          SpectrumFft::TransformWith(eKernel, afEarlier.data(), stTables.afPairs.data(), stTables.auiRev.data(), uiN,
                                     stTables.afTw.data(), afX.data(), eL);
          afSums.assign(uiN, -3.0f);
          SpectrumFft::SetPowerShiftedWith(eKernel, afX.data(), uiN, afSums.data(), eL);
          std::fill(afX.begin(), afX.end(), std::numeric_limits<float>::quiet_NaN());
          SpectrumFft::TransformWith(eKernel, stCase.afIn.data(), stTables.afPairs.data(), stTables.auiRev.data(), uiN,
                                     stTables.afTw.data(), afX.data(), eL);
          SpectrumFft::AddPowerShiftedWith(eKernel, afX.data(), uiN, 0.731f, afSums.data(), eL);
          afDb.assign(uiN, 1234.5f);
          asDb.assign(uiN, int16_t(-7777));
          SpectrumFft::FinishShiftedWith(eKernel, afX.data(), afSums.data(), uiN, 3e-4f, afDb.data(), asDb.data(), eL);
          afDbOnly.assign(uiN, 1234.5f);
          SpectrumFft::FinishShiftedWith(eKernel, afX.data(), nullptr, uiN, 1.7f, afDbOnly.data(), nullptr, eL);
        };
        std::vector<float> afSumsI, afDbI, afDbOnlyI, afSumsL, afDbL, afDbOnlyL;
        std::vector<int16_t> asDbI, asDbL;
        Run(SpectrumFft::EnumLayout::Interleaved, afSumsI, afDbI, asDbI, afDbOnlyI);
        Run(eLayout, afSumsL, afDbL, asDbL, afDbOnlyL);
        ASSERT_EQ(0, std::memcmp(afSumsI.data(), afSumsL.data(), sizeof(float) * uiN));
        ASSERT_EQ(0, std::memcmp(afDbI.data(), afDbL.data(), sizeof(float) * uiN));
        ASSERT_EQ(0, std::memcmp(asDbI.data(), asDbL.data(), sizeof(int16_t) * uiN));
        ASSERT_EQ(0, std::memcmp(afDbOnlyI.data(), afDbOnlyL.data(), sizeof(float) * uiN));
      }
    }
  }
}

// The whole engine (window, fastest transform, power, shift, average, dB)
// against the same pipeline on the plain transform: within 0.01 dB in every
// bin no more than 40 dB below the mean power.
TEST(SpectrumFft, EnginePipelineWithinHundredthDbOfPlainPipeline)
{
  for (uint32_t uiN : {16u, 1024u, 4096u, 65536u, 131072u})
  {
    const uint32_t uiAverages = 2;
    const uint64_t ullScale = 1000;
    std::vector<float> afIq = RandomIq(size_t(uiN) * uiAverages, 900 + uiN);
    const std::vector<float> afTone = ToneIq(size_t(uiN) * uiAverages, uiN, int32_t(uiN / 8 + 1), 20.0);
    for (size_t i = 0; i < afIq.size(); ++i)
      afIq[i] += afTone[i];
    SpectrumPtr pEngine = MakeSpectrum(uiN * uiAverages, uiN, uiAverages);
    std::vector<float> afDb(uiN);
    ASSERT_EQ(pEngine->Compute(afIq.data(), uiN * uiAverages, ullScale, afDb.data(), uiN, nullptr, 0), 0);

    const std::vector<double> adW = ReferenceWindow(uiN);
    double dSumSq = 0.0;
    const std::vector<float> afWindow = FloatWindow(adW, dSumSq);
    std::vector<double> adPower(uiN, 0.0);
    for (uint32_t b = 0; b < uiAverages; ++b)
    {
      const std::vector<float> afBlock(afIq.begin() + 2 * size_t(b) * uiN, afIq.begin() + 2 * size_t(b + 1) * uiN);
      const std::vector<float> afX = PlainWindowedFft(afBlock, afWindow, true);
      for (uint32_t j = 0; j < uiN; ++j)
      {
        const uint32_t k = FftBinOf(j, uiN);
        adPower[j] += (double(afX[2 * k]) * afX[2 * k] + double(afX[2 * k + 1]) * afX[2 * k + 1]) / dSumSq;
      }
    }
    double dMean = 0.0;
    for (double &dP : adPower)
    {
      dP /= double(uiAverages) * double(ullScale);
      dMean += dP / uiN;
    }
    for (uint32_t j = 0; j < uiN; ++j)
    {
      if (adPower[j] >= 1e-4 * dMean && adPower[j] > 1e-12)
      {
        ASSERT_NEAR(afDb[j], 10.0 * std::log10(adPower[j]), 0.01) << "N " << uiN << " output bin " << j;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Splitting the input into calls

TEST(SpectrumSplit, ResultDoesNotDependOnHowInputIsSplit)
{
  const uint32_t uiN = 1024, uiAverages = 4;
  const std::vector<float> afIq = RandomIq(3 * 4096, 99);
  std::vector<float> afOnce(uiN);
  {
    SpectrumPtr pEngine = MakeSpectrum(4096, uiN, uiAverages);
    ASSERT_EQ(pEngine->Compute(afIq.data(), 4096, 1, afOnce.data(), uiN, nullptr, 0), 0);
  }
  // Each split reaches the 4096th sample with its last call; {2048, 4096}
  // finishes an average that earlier calls began with more than a full set
  // of blocks in the buffer.
  const std::vector<std::vector<uint32_t>> aSplits = {
      {1024, 1024, 1024, 1024}, {1500, 1500, 1096}, {2048, 2048}, {1, 4095},
      {1023, 1, 3072},          {2048, 4096},       {3000, 5000}, {100, 100, 3896}};
  for (const std::vector<uint32_t> &auiSplit : aSplits)
  {
    SpectrumPtr pEngine = MakeSpectrum(4096, uiN, uiAverages);
    std::vector<float> afDb(uiN);
    size_t uiAt = 0;
    int32_t iLast = -1;
    for (size_t c = 0; c < auiSplit.size(); ++c)
    {
      iLast = pEngine->Compute(afIq.data() + 2 * uiAt, auiSplit[c], 1, afDb.data(), uiN, nullptr, 0);
      uiAt += auiSplit[c];
      if (c + 1 < auiSplit.size())
      {
        ASSERT_EQ(iLast, 1) << "call " << c;
      }
    }
    ASSERT_EQ(iLast, 0);
    EXPECT_EQ(std::memcmp(afDb.data(), afOnce.data(), sizeof(float) * uiN), 0)
        << "split of " << auiSplit.size() << " calls starting with " << auiSplit[0];
  }
}

// Samples the caller weights with the engine's window as it writes them
// into the engine's block make the spectrum Compute makes of the same
// samples, however the writes are cut; the window folded into the first
// butterflies or applied before them differs only by rounding.
TEST(SpectrumBlockInput, WindowedWritesGiveComputesSpectrum)
{
  struct Case
  {
    uint32_t uiN, uiAverages, uiPiece;
  };
  for (const Case &c : {Case{1, 3, 1}, Case{2, 1, 1}, Case{16, 5, 3}, Case{1024, 4, 1000}, Case{1024, 1, 4096},
                        Case{4096, 3, 777}, Case{65536, 2, 16384}})
  {
    SCOPED_TRACE(testing::Message() << "N " << c.uiN << " averages " << c.uiAverages << " piece " << c.uiPiece);
    const uint32_t uiQ = c.uiN * c.uiAverages;
    const std::vector<float> afIq = RandomIq(2 * size_t(uiQ), c.uiN + c.uiAverages);
    std::vector<float> afRef(c.uiN), afDb(c.uiN);
    std::vector<int16_t> asRef(c.uiN), asDb(c.uiN);
    SpectrumPtr pRef = MakeSpectrum(uiQ, c.uiN, c.uiAverages);
    CMeasSpectrum clEngine;
    clEngine.Configure(uiQ, c.uiN, c.uiAverages, false);
    // Two spectra each: the engine starts again after the first.
    for (uint32_t uiRound = 0; uiRound < 2; ++uiRound)
    {
      const float *pfIn = afIq.data() + 2 * size_t(uiRound) * uiQ;
      ASSERT_EQ(pRef->Compute(pfIn, uiQ, 1000, afRef.data(), c.uiN, asRef.data(), c.uiN), Spectrum_Complete);
      int32_t iResult = -1;
      for (uint32_t uiAt = 0; uiAt < uiQ;)
      {
        ASSERT_NE(iResult, Spectrum_Complete) << "complete before the last sample";
        uint32_t uiRoom = 0;
        const float *pfWindow = nullptr;
        float *pfOut = clEngine.Block_Room(uiRoom, pfWindow);
        ASSERT_TRUE(pfOut);
        ASSERT_TRUE(pfWindow);
        ASSERT_GT(uiRoom, 0u);
        const uint32_t uiRun = std::min({uiRoom, c.uiPiece, uiQ - uiAt});
        for (uint32_t i = 0; i < 2 * uiRun; ++i)
          pfOut[i] = pfIn[2 * size_t(uiAt) + i] * pfWindow[i];
        iResult = clEngine.Block_Filled(uiRun, 1000, afDb.data(), c.uiN, asDb.data(), c.uiN);
        uiAt += uiRun;
      }
      ASSERT_EQ(iResult, Spectrum_Complete);
      for (uint32_t j = 0; j < c.uiN; ++j)
      {
        ASSERT_NEAR(afDb[j], afRef[j], 2e-3f) << "bin " << j;
        ASSERT_LE(std::abs(asDb[j] - asRef[j]), 1) << "bin " << j;
      }
    }
  }
}

// What the block input refuses: no spectrum can come of it with DC removal
// or unconfigured (no room), and too small an output consumes nothing.
TEST(SpectrumBlockInput, RefusesWhatItCannotMake)
{
  uint32_t uiRoom = 7;
  const float *pfWindow = nullptr;
  CMeasSpectrum clDc;
  clDc.Configure(1024, 1024, 1, true);
  EXPECT_EQ(clDc.Block_Room(uiRoom, pfWindow), nullptr);
  EXPECT_EQ(uiRoom, 0u);
  CMeasSpectrum clUnconfigured;
  clUnconfigured.Configure(1024, 1000, 1, false);
  EXPECT_EQ(clUnconfigured.Block_Room(uiRoom, pfWindow), nullptr);
  std::vector<float> afDb(1024);
  EXPECT_EQ(clUnconfigured.Block_Filled(1, 1, afDb.data(), 1024, nullptr, 0), Spectrum_NotConfigured);

  CMeasSpectrum clEngine;
  clEngine.Configure(16, 16, 1, false);
  float *pfOut = clEngine.Block_Room(uiRoom, pfWindow);
  ASSERT_TRUE(pfOut);
  ASSERT_EQ(uiRoom, 16u);
  std::fill(pfOut, pfOut + 32, 1.0f);
  EXPECT_EQ(clEngine.Block_Filled(16, 1, afDb.data(), 15, nullptr, 0), Spectrum_OutputTooSmall);
  ASSERT_EQ(clEngine.Block_Room(uiRoom, pfWindow), pfOut);
  EXPECT_EQ(uiRoom, 16u); // nothing was taken
  EXPECT_EQ(clEngine.Block_Filled(16, 1, afDb.data(), 16, nullptr, 0), Spectrum_Complete);
  EXPECT_GT(*std::max_element(afDb.begin(), afDb.begin() + 16), -120.0f);
}

// ---------------------------------------------------------------------------
// Edge cases

namespace
{

struct EdgeCase
{
  const char *pszCase;
  std::function<void()> fnRun;
};

void ExpectNotConfigured(uint32_t uiFftSize, uint32_t uiAverages)
{
  const std::vector<float> afIq = RandomIq(4096, 1);
  std::vector<float> afDb(262144);
  SpectrumPtr pEngine = MakeSpectrum(4096, uiFftSize, uiAverages);
  ASSERT_TRUE(pEngine); // an invalid configuration still yields an engine
  EXPECT_EQ(pEngine->Compute(afIq.data(), 4096, 1, afDb.data(), uint32_t(afDb.size()), nullptr, 0), 5);
}

// N = 2 with I = Q = a in both samples puts 4 a^2 into output bin 1 (DC) and
// nothing into bin 0; a scale of 2 makes the level 10 log10(2 a^2).
void ExpectLevel(double dLevelDb, float fExpectedDb, int16_t sTenths)
{
  const float fA = float(std::sqrt(std::pow(10.0, dLevelDb / 10.0) / 2.0));
  const float afIq[4] = {fA, fA, fA, fA};
  SpectrumPtr pEngine = MakeSpectrum(2, 2, 1);
  float afDb[2];
  int16_t asDb[2];
  ASSERT_EQ(pEngine->Compute(afIq, 2, 2, afDb, 2, asDb, 2), 0);
  EXPECT_NEAR(afDb[1], fExpectedDb, 1e-4);
  EXPECT_EQ(asDb[1], sTenths);
  EXPECT_EQ(afDb[0], -120.0f);
  EXPECT_EQ(asDb[0], -1200);
}

std::vector<float> ConstantIq(uint32_t uiSamples, float fI, float fQ)
{
  std::vector<float> afIq(2 * uiSamples);
  for (uint32_t n = 0; n < uiSamples; ++n)
  {
    afIq[2 * n] = fI;
    afIq[2 * n + 1] = fQ;
  }
  return afIq;
}

} // namespace

TEST(SpectrumEdge, ListedCases)
{
  const EdgeCase aCases[] = {
      {"FFT size 3", [] { ExpectNotConfigured(3, 4); }},
      {"FFT size 0", [] { ExpectNotConfigured(0, 4); }},
      {"FFT size 262144", [] { ExpectNotConfigured(262144, 1); }},
      {"10001 averages", [] { ExpectNotConfigured(1024, 10001); }},
      {"0 averages", [] { ExpectNotConfigured(1024, 0); }},
      {"FFT size 1536", [] { ExpectNotConfigured(1536, 2); }},
      {"no output array",
       []
       {
         SpectrumPtr pEngine = MakeSpectrum(4096, 1024, 1);
         const std::vector<float> afIq = RandomIq(1024, 2);
         EXPECT_EQ(pEngine->Compute(afIq.data(), 1024, 1, nullptr, 1024, nullptr, 0), 5);
       }},
      {"one call of 4096 or four of 1024",
       []
       {
         const uint32_t uiN = 1024;
         const std::vector<float> afIq = RandomIq(4096, 5);
         SpectrumPtr pOnce = MakeSpectrum(4096, uiN, 4);
         SpectrumPtr pSteps = MakeSpectrum(4096, uiN, 4);
         std::vector<float> afOnce(uiN), afSteps(uiN);
         EXPECT_EQ(pOnce->Compute(afIq.data(), 4096, 1, afOnce.data(), uiN, nullptr, 0), 0);
         const int32_t aiExpected[] = {1, 1, 1, 0};
         for (int c = 0; c < 4; ++c)
           EXPECT_EQ(pSteps->Compute(afIq.data() + 2 * c * uiN, uiN, 1, afSteps.data(), uiN, nullptr, 0), aiExpected[c])
               << "call " << c;
         EXPECT_EQ(afOnce, afSteps);
       }},
      {"surplus beyond the buffer is dropped",
       []
       {
         // Buffer of 2 * 1024 + 1 samples, three blocks per average: a call
         // with 5000 samples keeps 2049; the third block is sample 2048
         // followed by the next call's samples.
         const uint32_t uiN = 1024;
         const std::vector<float> afFirst = RandomIq(5000, 6);
         const std::vector<float> afNext = RandomIq(1023, 7);
         SpectrumPtr pEngine = MakeSpectrum(1024, uiN, 3);
         std::vector<float> afDb(uiN), afRef(uiN);
         EXPECT_EQ(pEngine->Compute(afFirst.data(), 5000, 1, afDb.data(), uiN, nullptr, 0), 1);
         EXPECT_EQ(pEngine->Compute(afNext.data(), 1023, 1, afDb.data(), uiN, nullptr, 0), 0);
         std::vector<float> afKept(afFirst.begin(), afFirst.begin() + 2 * 2049);
         afKept.insert(afKept.end(), afNext.begin(), afNext.end());
         SpectrumPtr pRef = MakeSpectrum(4096, uiN, 3);
         EXPECT_EQ(pRef->Compute(afKept.data(), 3072, 1, afRef.data(), uiN, nullptr, 0), 0);
         EXPECT_EQ(afDb, afRef);
       }},
      {"pure DC without DC removal peaks at N/2",
       []
       {
         const uint32_t uiN = 256;
         const std::vector<float> afIq = ConstantIq(uiN, 0.25f, 0.5f);
         std::vector<float> afDb(uiN);
         SpectrumPtr pEngine = MakeSpectrum(uiN, uiN, 1, false);
         ASSERT_EQ(pEngine->Compute(afIq.data(), uiN, 1, afDb.data(), uiN, nullptr, 0), 0);
         EXPECT_EQ(std::max_element(afDb.begin(), afDb.end()) - afDb.begin(), uiN / 2);
         EXPECT_GT(afDb[uiN / 2], -10.0f);
       }},
      {"pure DC with DC removal is -120 dB everywhere, also over two calls",
       []
       {
         const uint32_t uiN = 256;
         const std::vector<float> afIq = ConstantIq(uiN, 0.25f, 0.5f);
         std::vector<float> afDb(uiN, 0.0f);
         std::vector<int16_t> asDb(uiN, 0);
         SpectrumPtr pEngine = MakeSpectrum(uiN, uiN, 1, true);
         ASSERT_EQ(pEngine->Compute(afIq.data(), uiN, 1, afDb.data(), uiN, asDb.data(), uiN), 0);
         EXPECT_EQ(afDb, std::vector<float>(uiN, -120.0f));
         EXPECT_EQ(asDb, std::vector<int16_t>(uiN, -1200));
         std::fill(afDb.begin(), afDb.end(), 0.0f);
         EXPECT_EQ(pEngine->Compute(afIq.data(), 100, 1, afDb.data(), uiN, asDb.data(), uiN), 1);
         ASSERT_EQ(pEngine->Compute(afIq.data(), uiN - 100, 1, afDb.data(), uiN, asDb.data(), uiN), 0);
         EXPECT_EQ(afDb, std::vector<float>(uiN, -120.0f));
       }},
      {"zero input: -120 dB and -1200 tenths",
       []
       {
         SpectrumPtr pEngine = MakeSpectrum(64, 64, 1);
         std::vector<float> afZero(128, 0.0f), afDb(64);
         std::vector<int16_t> asDb(64);
         ASSERT_EQ(pEngine->Compute(afZero.data(), 64, 1, afDb.data(), 64, asDb.data(), 64), 0);
         EXPECT_EQ(afDb, std::vector<float>(64, -120.0f));
         EXPECT_EQ(asDb, std::vector<int16_t>(64, -1200));
       }},
      {"0 dB is 0 tenths", [] { ExpectLevel(0.0, 0.0f, 0); }},         // -0.05 -> 0
      {"-0.01 dB is 0 tenths", [] { ExpectLevel(-0.01, -0.01f, 0); }}, // -0.15 -> 0
      {"-0.1 dB is -1 tenth", [] { ExpectLevel(-0.1, -0.1f, -1); }},   // -1.05 -> -1
      {"12.34 dB is 123 tenths", [] { ExpectLevel(12.34, 12.34f, 123); }},
      {"power below 1e-12", [] { ExpectLevel(-125.0, -120.0f, -1200); }},
      {"power above 1e12", [] { ExpectLevel(130.0, 120.0f, 1199); }},
      {"output of N - 1 consumes nothing",
       []
       {
         const uint32_t uiN = 512;
         const std::vector<float> afIq = RandomIq(2 * uiN, 8);
         std::vector<float> afDb(uiN), afRef(uiN);
         std::vector<int16_t> asDb(uiN);
         SpectrumPtr pEngine = MakeSpectrum(2 * uiN, uiN, 2);
         EXPECT_EQ(pEngine->Compute(afIq.data(), uiN, 1, afDb.data(), uiN - 1, nullptr, 0), 3);
         EXPECT_EQ(pEngine->Compute(afIq.data(), uiN, 1, afDb.data(), uiN, asDb.data(), uiN - 1), 3);
         // The refused calls left no trace: the average still needs both blocks.
         EXPECT_EQ(pEngine->Compute(afIq.data(), uiN, 1, afDb.data(), uiN, nullptr, 0), 1);
         EXPECT_EQ(pEngine->Compute(afIq.data() + 2 * uiN, uiN, 1, afDb.data(), uiN, nullptr, 0), 0);
         SpectrumPtr pRef = MakeSpectrum(2 * uiN, uiN, 2);
         EXPECT_EQ(pRef->Compute(afIq.data(), 2 * uiN, 1, afRef.data(), uiN, nullptr, 0), 0);
         EXPECT_EQ(afDb, afRef);
       }},
  };
  for (const EdgeCase &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    stCase.fnRun();
  }
}

TEST(SpectrumEdge, ReconfigurationAndNullObjects)
{
  const std::vector<float> afIq = RandomIq(1024, 3);
  std::vector<float> afDb(1024);
  SpectrumPtr pEngine = MakeSpectrum(4096, 1024, 1);
  SetSpectrumCfg(pEngine.get(), 4096, 1000, 1, false);
  EXPECT_EQ(pEngine->Compute(afIq.data(), 1024, 1, afDb.data(), 1024, nullptr, 0), 5);
  SetSpectrumCfg(pEngine.get(), 4096, 1024, 1, false);
  EXPECT_EQ(pEngine->Compute(afIq.data(), 1024, 1, afDb.data(), 1024, nullptr, 0), 0);
  SetSpectrumCfg(nullptr, 1, 2, 1, false);
  ResetSpectrumData(nullptr);
  DeleteSpectrum(nullptr);
}

TEST(SpectrumEdge, DcEstimateIsTheSumOfTheTwoQuadrantMeans)
{
  // Samples in the positive quadrant average (1, 2), those in the negative one
  // (-3, -1); mixed ones do not count. The estimate is their sum, (-2, 1).
  const uint32_t uiN = 64;
  const float afPattern[4][2] = {{1.0f, 2.0f}, {-3.0f, -1.0f}, {0.5f, -0.5f}, {0.0f, 4.0f}};
  std::vector<float> afRaw(2 * uiN), afCorrected(2 * uiN);
  for (uint32_t n = 0; n < uiN; ++n)
  {
    afRaw[2 * n] = afPattern[n % 4][0];
    afRaw[2 * n + 1] = afPattern[n % 4][1];
    afCorrected[2 * n] = afRaw[2 * n] + 2.0f;
    afCorrected[2 * n + 1] = afRaw[2 * n + 1] - 1.0f;
  }
  std::vector<float> afDb(uiN), afRef(uiN);
  SpectrumPtr pRemove = MakeSpectrum(uiN, uiN, 1, true);
  ASSERT_EQ(pRemove->Compute(afRaw.data(), uiN, 1, afDb.data(), uiN, nullptr, 0), 0);
  SpectrumPtr pPlain = MakeSpectrum(uiN, uiN, 1, false);
  ASSERT_EQ(pPlain->Compute(afCorrected.data(), uiN, 1, afRef.data(), uiN, nullptr, 0), 0);
  EXPECT_EQ(afDb, afRef);
}

TEST(SpectrumEdge, ResetDropsThePartialAverage)
{
  const uint32_t uiN = 256;
  const std::vector<float> afIq = RandomIq(5 * uiN, 9);
  std::vector<float> afDb(uiN), afRef(uiN);
  SpectrumPtr pEngine = MakeSpectrum(4 * uiN, uiN, 4);
  EXPECT_EQ(pEngine->Compute(afIq.data(), uiN + 10, 1, afDb.data(), uiN, nullptr, 0), 1);
  ResetSpectrumData(pEngine.get());
  EXPECT_EQ(pEngine->Compute(afIq.data() + 2 * uiN, 4 * uiN, 1, afDb.data(), uiN, nullptr, 0), 0);
  SpectrumPtr pRef = MakeSpectrum(4 * uiN, uiN, 4);
  EXPECT_EQ(pRef->Compute(afIq.data() + 2 * uiN, 4 * uiN, 1, afRef.data(), uiN, nullptr, 0), 0);
  EXPECT_EQ(afDb, afRef);
}

// Samples went missing: the block begun before the gap is dropped, whole
// blocks already added stay, and the next block starts after the gap; the
// spectrum is then that of the contiguous blocks alone, by either input.
TEST(SpectrumEdge, BreakDropsTheBlockBegunOnly)
{
  const uint32_t uiN = 256, uiAverages = 4;
  struct Case
  {
    uint32_t uiWholeBefore, uiPartial;
  };
  for (bool bBlockInput : {false, true})
    for (const Case &c : {Case{0, 0}, Case{0, 1}, Case{0, 100}, Case{1, 255}, Case{2, 100}, Case{3, 17}, Case{2, 0}})
    {
      SCOPED_TRACE(testing::Message() << (bBlockInput ? "block input" : "compute") << ", whole blocks "
                                      << c.uiWholeBefore << ", begun " << c.uiPartial);
      const std::vector<float> afBefore = RandomIq(size_t(c.uiWholeBefore) * uiN + c.uiPartial, 41);
      const uint32_t uiAfter = (uiAverages - c.uiWholeBefore) * uiN;
      const std::vector<float> afAfter = RandomIq(uiAfter, 42);
      // The contiguous blocks: the whole ones before the gap, then after it.
      std::vector<float> afContiguous(afBefore.begin(), afBefore.begin() + 2 * size_t(c.uiWholeBefore) * uiN);
      afContiguous.insert(afContiguous.end(), afAfter.begin(), afAfter.end());
      std::vector<float> afRef(uiN), afDb(uiN);
      SpectrumPtr pRef = MakeSpectrum(uiAverages * uiN, uiN, uiAverages);
      ASSERT_EQ(pRef->Compute(afContiguous.data(), uiAverages * uiN, 1, afRef.data(), uiN, nullptr, 0),
                Spectrum_Complete);

      CMeasSpectrum clEngine;
      clEngine.Configure(uiAverages * uiN, uiN, uiAverages, false);
      const auto Feed = [&](const std::vector<float> &afIq)
      {
        const uint32_t uiCount = uint32_t(afIq.size() / 2);
        if (!bBlockInput)
          return clEngine.Compute(afIq.data(), uiCount, 1, afDb.data(), uiN, nullptr, 0);
        int32_t iResult = Spectrum_NeedMore;
        for (uint32_t uiAt = 0; uiAt < uiCount;)
        {
          uint32_t uiRoom = 0;
          const float *pfWindow = nullptr;
          float *pfOut = clEngine.Block_Room(uiRoom, pfWindow);
          if (!pfOut || !pfWindow)
            return -1;
          const uint32_t uiRun = std::min(uiRoom, uiCount - uiAt);
          for (uint32_t i = 0; i < 2 * uiRun; ++i)
            pfOut[i] = afIq[2 * size_t(uiAt) + i] * pfWindow[i];
          iResult = clEngine.Block_Filled(uiRun, 1, afDb.data(), uiN, nullptr, 0);
          uiAt += uiRun;
        }
        return iResult;
      };
      if (!afBefore.empty())
      {
        ASSERT_EQ(Feed(afBefore), Spectrum_NeedMore);
      }
      EXPECT_EQ(clEngine.Block_Break(), c.uiPartial);
      EXPECT_EQ(clEngine.Block_Break(), 0u); // nothing begun any more
      ASSERT_EQ(Feed(afAfter), Spectrum_Complete);
      for (uint32_t j = 0; j < uiN; ++j)
        ASSERT_NEAR(afDb[j], afRef[j], bBlockInput ? 2e-3f : 0.0f) << "bin " << j;
    }
}

TEST(SpectrumEdge, BufferTooShortForOneBlockNeverCompletes)
{
  // Block length 100 holds 201 samples, fewer than one 256-point block.
  SpectrumPtr pEngine = MakeSpectrum(100, 256, 1);
  const std::vector<float> afIq = RandomIq(256, 10);
  std::vector<float> afDb(256);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(pEngine->Compute(afIq.data(), 256, 1, afDb.data(), 256, nullptr, 0), 1);
}

TEST(SpectrumEdge, SinglePointTransformGivesThePower)
{
  // One point: the window has no shape and the level is the sample's power.
  SpectrumPtr pEngine = MakeSpectrum(1, 1, 1);
  const float afIq[2] = {0.3f, 0.4f};
  float fDb = 0.0f;
  ASSERT_EQ(pEngine->Compute(afIq, 1, 1, &fDb, 1, nullptr, 0), 0);
  EXPECT_NEAR(fDb, 10.0 * std::log10(0.25), 1e-4);
}
} // namespace test_meas_spectrum_cpp
