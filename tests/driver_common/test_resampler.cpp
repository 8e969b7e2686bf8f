// Resamplers against a plain double-precision reference: upsample by L with
// zeros, filter with h, keep every M-th sample.

#include "DspExports.h"
#include "Resampler.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_resampler_cpp
{

namespace
{

struct ResamplerDeleter
{
  void operator()(IResampler *p) const { DeleteResampler(p); }
};
using ResamplerPtr = std::unique_ptr<IResampler, ResamplerDeleter>;

std::vector<float> Coeffs(uint32_t uiTaps, bool bSymmetric, uint32_t uiSeed)
{
  std::mt19937 clGen(uiSeed);
  std::uniform_real_distribution<float> clDist(-0.5f, 0.5f);
  std::vector<float> afH(uiTaps);
  for (float &f : afH)
    f = clDist(clGen);
  if (bSymmetric)
    for (uint32_t k = 0; k < uiTaps / 2; ++k)
      afH[uiTaps - 1 - k] = afH[k];
  return afH;
}

std::vector<float> Signal(size_t uiFloats, uint32_t uiSeed)
{
  std::mt19937 clGen(uiSeed);
  std::uniform_real_distribution<float> clDist(-1.0f, 1.0f);
  std::vector<float> afX(uiFloats);
  for (float &f : afX)
    f = clDist(clGen);
  return afX;
}

// y(t) = sum_j h[j] u(t - j) for t = t0, t0 + M, ... below tEnd, where u is x
// upsampled by L with zeros (u(nL) = x[n], zero outside the input). One
// channel of iChannels interleaved ones.
std::vector<double> Reference(const std::vector<float> &afX, int iChannels, int iChannel, const std::vector<float> &afH,
                              uint32_t uiL, uint32_t uiM, uint64_t ullT0, uint64_t ullTEnd)
{
  const uint64_t ullCount = afX.size() / iChannels;
  std::vector<double> adY;
  for (uint64_t t = ullT0; t < ullTEnd; t += uiM)
  {
    double dY = 0.0;
    for (uint64_t j = 0; j < afH.size() && j <= t; ++j)
    {
      const uint64_t u = t - j;
      if (u % uiL == 0 && u / uiL < ullCount)
        dY += double(afH[j]) * afX[(u / uiL) * iChannels + iChannel];
    }
    adY.push_back(dY);
  }
  return adY;
}

// Streaming from a fresh state: outputs for positions below the input's end.
std::vector<double> StreamReference(const std::vector<float> &afX, int iChannels, int iChannel,
                                    const std::vector<float> &afH, uint32_t uiL, uint32_t uiM)
{
  return Reference(afX, iChannels, iChannel, afH, uiL, uiM, 0, afX.size() / iChannels * uiL);
}

// Interleaves per-channel references into one float vector for comparison.
void ExpectNearReference(const std::vector<float> &afOut, int iChannels, const std::vector<std::vector<double>> &aadRef,
                         double dTol, const char *pszWhat)
{
  ASSERT_EQ(afOut.size(), aadRef[0].size() * iChannels) << pszWhat;
  for (size_t i = 0; i < aadRef[0].size(); ++i)
    for (int c = 0; c < iChannels; ++c)
      ASSERT_NEAR(afOut[i * iChannels + c], aadRef[c][i], dTol) << pszWhat << ", output " << i;
}

// Feeds afIn in calls of the given sizes (cycled) and collects the output.
std::vector<float> RunSplit(IResampler *pResampler, bool bComplex, const std::vector<float> &afIn,
                            const std::vector<uint32_t> &auiSplit)
{
  const int iC = bComplex ? 2 : 1;
  const size_t uiCount = afIn.size() / iC;
  std::vector<float> afOut;
  std::vector<float> afBuf;
  size_t uiAt = 0;
  for (size_t c = 0; uiAt < uiCount; ++c)
  {
    const uint32_t uiChunk = uint32_t(std::min<size_t>(auiSplit[c % auiSplit.size()], uiCount - uiAt));
    afBuf.assign(size_t(uiChunk * 8 + 64) * iC, 0.0f);
    const uint32_t uiRoom = uint32_t(afBuf.size() / iC);
    const uint32_t uiGot = bComplex ? pResampler->ProcessComplex(afIn.data() + uiAt * iC, uiChunk, afBuf.data(), uiRoom)
                                    : pResampler->ProcessReal(afIn.data() + uiAt * iC, uiChunk, afBuf.data(), uiRoom);
    afOut.insert(afOut.end(), afBuf.begin(), afBuf.begin() + size_t(uiGot) * iC);
    uiAt += uiChunk;
  }
  return afOut;
}

double SumAbs(const std::vector<float> &afH)
{
  double d = 0.0;
  for (float f : afH)
    d += std::fabs(f);
  return d;
}

struct EdgeCase
{
  const char *pszCase;
  std::function<void()> fnRun;
};

} // namespace

TEST(ResamplerEdge, ListedCases)
{
  const std::vector<float> afD = Coeffs(9, true, 71);
  const std::vector<float> afH = Coeffs(24, false, 72);
  const std::vector<float> afIn = Signal(1000, 73);
  const StructResampleStage stDecim = {1, 4, 9, afD.data()};
  const StructResampleStage stPoly = {3, 2, 24, afH.data()};
  const EdgeCase aCases[] = {
      {"decimator by 4, 9 taps: 250 outputs at 0, 4, ... 996, also from two calls of 500",
       [&]
       {
         const std::vector<double> adRef = StreamReference(afIn, 1, 0, afD, 1, 4);
         ASSERT_EQ(adRef.size(), 250u);
         for (const std::vector<uint32_t> &auiSplit : std::vector<std::vector<uint32_t>>{{1000}, {500}})
         {
           ResamplerPtr p(NewFloatResampler(&stDecim, 1, 1000));
           ASSERT_TRUE(p);
           const std::vector<float> afOut = RunSplit(p.get(), false, afIn, auiSplit);
           ExpectNearReference(afOut, 1, {adRef}, 1e-5 * SumAbs(afD), "decimator");
         }
       }},
      {"3/2 stage: 1000 inputs give 1500 outputs over any split",
       [&]
       {
         const std::vector<double> adRef = StreamReference(afIn, 1, 0, afH, 3, 2);
         ASSERT_EQ(adRef.size(), 1500u);
         for (const std::vector<uint32_t> &auiSplit :
              std::vector<std::vector<uint32_t>>{{1000}, {500}, {1, 999}, {3}, {333, 2}})
         {
           ResamplerPtr p(NewFloatResampler(&stPoly, 1, 1000));
           ASSERT_TRUE(p);
           const std::vector<float> afOut = RunSplit(p.get(), false, afIn, auiSplit);
           ExpectNearReference(afOut, 1, {adRef}, 1e-5 * SumAbs(afH), "3/2");
         }
       }},
      {"one-shot: the same call twice gives the same output",
       [&]
       {
         for (const StructResampleStage *pStage : {&stDecim, &stPoly})
         {
           ResamplerPtr p(NewFloatResampler(pStage, 1, 1000));
           std::vector<float> afWarm(2000);
           p->ProcessReal(afIn.data(), 1000, afWarm.data(), 2000);
           p->SetStreaming(false);
           std::vector<float> afA(2000), afB(2000);
           const uint32_t uiA = p->ProcessReal(afIn.data(), 1000, afA.data(), 2000);
           EXPECT_GT(uiA, 0u);
           EXPECT_EQ(p->ProcessReal(afIn.data(), 1000, afB.data(), 2000), uiA);
           EXPECT_EQ(afA, afB);
         }
       }},
      {"a real resampler refuses complex samples",
       [&]
       {
         ResamplerPtr p(NewFloatResampler(&stDecim, 1, 1000));
         std::vector<float> afOut(1000);
         EXPECT_EQ(p->ProcessComplex(afIn.data(), 500, afOut.data(), 500), 0u);
       }},
  };
  for (const EdgeCase &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    stCase.fnRun();
  }
}

// ---------------------------------------------------------------------------

TEST(ResamplerStage, ImpulseResponseEqualsTheCoefficients)
{
  struct Case
  {
    int32_t iL;
    uint32_t uiM, uiTaps;
    uint32_t uiStride; // coefficient index step between outputs
  };
  const Case aCases[] = {{3, 1, 10, 1}, {2, 1, 7, 1}, {1, 1, 9, 1}, {1, 4, 9, 4}, {1, 1, 8, 1}};
  for (const Case &stCase : aCases)
  {
    const std::vector<float> afH = Coeffs(stCase.uiTaps, stCase.iL <= 1, stCase.uiTaps);
    const StructResampleStage stStage = {stCase.iL, stCase.uiM, stCase.uiTaps, afH.data()};
    for (bool bComplex : {false, true})
    {
      for (int iChannel = 0; iChannel < (bComplex ? 2 : 1); ++iChannel)
      {
        ResamplerPtr p(bComplex ? NewResampler(&stStage, 1, 64) : NewFloatResampler(&stStage, 1, 64));
        ASSERT_TRUE(p);
        const int iC = bComplex ? 2 : 1;
        std::vector<float> afIn(32 * iC, 0.0f);
        afIn[iChannel] = 1.0f;
        const std::vector<float> afOut = RunSplit(p.get(), bComplex, afIn, {32});
        for (size_t i = 0; i < afOut.size() / iC; ++i)
        {
          const size_t uiTap = i * stCase.uiStride;
          const float fExpected = uiTap < afH.size() ? afH[uiTap] : 0.0f;
          for (int c = 0; c < iC; ++c)
            ASSERT_EQ(afOut[i * iC + c], c == iChannel ? fExpected : 0.0f)
                << "L " << stCase.iL << " M " << stCase.uiM << " output " << i;
        }
      }
    }
  }
}

TEST(ResamplerStage, StreamingMatchesReferenceOverAnySplit)
{
  struct Case
  {
    int32_t iL;
    uint32_t uiM, uiTaps;
    uint32_t uiExpectedOut; // for 1000 inputs
  };
  const Case aCases[] = {
      {1, 3, 10, 334},  // even-length decimator
      {5, 3, 17, 1667}, // taps padded to 20
      {2, 1, 1, 2000},  // one tap per branch: no history
      {1, 1, 1, 1000},  {4, 7, 31, 572},
  };
  const std::vector<std::vector<uint32_t>> aSplits = {{1000}, {500}, {1, 2, 3, 997}, {7}, {333, 1}};
  for (const Case &stCase : aCases)
  {
    const std::vector<float> afH = Coeffs(stCase.uiTaps, stCase.iL <= 1, 3 * stCase.uiTaps);
    const StructResampleStage stStage = {stCase.iL, stCase.uiM, stCase.uiTaps, afH.data()};
    const uint32_t uiL = stCase.iL > 1 ? uint32_t(stCase.iL) : 1;
    const double dTol = 1e-5 * SumAbs(afH);
    for (bool bComplex : {false, true})
    {
      const int iC = bComplex ? 2 : 1;
      const std::vector<float> afIn = Signal(1000 * iC, stCase.uiTaps);
      std::vector<std::vector<double>> aadRef;
      for (int c = 0; c < iC; ++c)
        aadRef.push_back(StreamReference(afIn, iC, c, afH, uiL, stCase.uiM));
      ASSERT_EQ(aadRef[0].size(), stCase.uiExpectedOut);
      std::vector<float> afFirst;
      for (const std::vector<uint32_t> &auiSplit : aSplits)
      {
        ResamplerPtr p(bComplex ? NewResampler(&stStage, 1, 1000) : NewFloatResampler(&stStage, 1, 1000));
        ASSERT_TRUE(p);
        const std::vector<float> afOut = RunSplit(p.get(), bComplex, afIn, auiSplit);
        ExpectNearReference(afOut, iC, aadRef, dTol, bComplex ? "complex" : "real");
        if (afFirst.empty())
          afFirst = afOut;
        EXPECT_EQ(afOut, afFirst) << "split starting with " << auiSplit[0];
      }
    }
  }
}

TEST(ResamplerChain, TwoStagesMatchTheReferenceChain)
{
  const std::vector<float> afH1 = Coeffs(15, true, 11);
  const std::vector<float> afH2 = Coeffs(24, false, 12);
  const StructResampleStage astStages[2] = {{1, 2, 15, afH1.data()}, {3, 2, 24, afH2.data()}};
  const std::vector<float> afIn = Signal(2 * 1000, 13);
  std::vector<std::vector<double>> aadRef;
  for (int c = 0; c < 2; ++c)
  {
    const std::vector<double> adMid = StreamReference(afIn, 2, c, afH1, 1, 2);
    const std::vector<float> afMid(adMid.begin(), adMid.end());
    aadRef.push_back(StreamReference(afMid, 1, 0, afH2, 3, 2));
  }
  ASSERT_EQ(aadRef[0].size(), 750u);
  // A limit of 256 inputs per call: the one call of 1000 runs in slices.
  for (const std::vector<uint32_t> &auiSplit : std::vector<std::vector<uint32_t>>{{1000}, {256}, {100, 3}})
  {
    ResamplerPtr p(NewResampler(astStages, 2, 256));
    ASSERT_TRUE(p);
    const std::vector<float> afOut = RunSplit(p.get(), true, afIn, auiSplit);
    ExpectNearReference(afOut, 2, aadRef, 1e-5 * SumAbs(afH1) * SumAbs(afH2), "chain");
  }
}

TEST(ResamplerChain, OutputStopsAtTheRoomGiven)
{
  const std::vector<float> afH = Coeffs(24, false, 21);
  const std::vector<float> afD = Coeffs(9, true, 22);
  struct Case
  {
    const char *pszName;
    std::vector<StructResampleStage> astStages;
  };
  const Case aCases[] = {
      {"polyphase", {{3, 2, 24, afH.data()}}},
      {"decimator", {{1, 4, 9, afD.data()}}},
      {"chain", {{1, 4, 9, afD.data()}, {3, 2, 24, afH.data()}}},
  };
  const std::vector<float> afIn = Signal(2000, 23);
  for (const Case &stCase : aCases)
  {
    ResamplerPtr pClamped(NewFloatResampler(stCase.astStages.data(), int32_t(stCase.astStages.size()), 1000));
    ResamplerPtr pFree(NewFloatResampler(stCase.astStages.data(), int32_t(stCase.astStages.size()), 1000));
    ASSERT_TRUE(pClamped && pFree);
    // The unclamped run over the same two blocks gives the expected values.
    std::vector<float> afFull(4000);
    const uint32_t uiFirst = pFree->ProcessReal(afIn.data(), 1000, afFull.data(), 4000);
    const uint32_t uiSecond = pFree->ProcessReal(afIn.data() + 1000, 1000, afFull.data() + uiFirst, 4000 - uiFirst);
    ASSERT_GT(uiFirst, 40u);

    std::vector<float> afOut(4000, 12345.0f); // room for an overflow to show
    EXPECT_EQ(pClamped->ProcessReal(afIn.data(), 1000, afOut.data(), 40), 40u) << stCase.pszName;
    for (uint32_t i = 0; i < 40; ++i)
      ASSERT_EQ(afOut[i], afFull[i]) << stCase.pszName;
    for (uint32_t i = 40; i < afOut.size(); ++i)
      ASSERT_EQ(afOut[i], 12345.0f) << stCase.pszName << ": written past the room";
    // The skipped outputs are lost, the stream's timing is not.
    std::vector<float> afNext(4000);
    EXPECT_EQ(pClamped->ProcessReal(afIn.data() + 1000, 1000, afNext.data(), 4000), uiSecond);
    for (uint32_t i = 0; i < uiSecond; ++i)
      ASSERT_EQ(afNext[i], afFull[uiFirst + i]) << stCase.pszName;
  }
}

TEST(ResamplerStage, OneShotFollowsThePhase)
{
  const std::vector<float> afH = Coeffs(24, false, 31); // L = 3: P = 8, centre 4
  const StructResampleStage stStage = {3, 2, 24, afH.data()};
  const std::vector<float> afIn = Signal(300, 32);
  ResamplerPtr p(NewFloatResampler(&stStage, 1, 300));
  ASSERT_TRUE(p);
  std::vector<float> afWarm(1000);
  p->ProcessReal(afIn.data(), 300, afWarm.data(), 1000); // leaves a history behind
  EXPECT_FALSE(p->SetStreaming(false));
  struct Case
  {
    int32_t iPhase;
    uint32_t uiEffective;
  };
  for (const Case &stCase : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{4, 1}, Case{-1, 2}})
  {
    std::vector<float> afA(1000), afB(1000);
    const uint32_t uiA = p->ProcessReal(afIn.data(), 300, afA.data(), 1000, stCase.iPhase);
    const uint32_t uiB = p->ProcessReal(afIn.data(), 300, afB.data(), 1000, stCase.iPhase);
    ASSERT_EQ(uiA, uiB);
    EXPECT_EQ(afA, afB);
    // Centred on the input: from position P/2 with the given phase up to
    // P/2 past the end, over a zero history and a zero tail.
    const std::vector<double> adRef = Reference(afIn, 1, 0, afH, 3, 2, 4 * 3 + stCase.uiEffective, (300 + 4) * 3);
    ASSERT_EQ(uiA, adRef.size()) << "phase " << stCase.iPhase;
    for (uint32_t i = 0; i < uiA; ++i)
      ASSERT_NEAR(afA[i], adRef[i], 1e-5 * SumAbs(afH)) << "phase " << stCase.iPhase;
  }
}

TEST(ResamplerStage, ResetClearsHistoryButKeepsTiming)
{
  const std::vector<float> afH = Coeffs(24, false, 41);
  const StructResampleStage stStage = {3, 2, 24, afH.data()};
  const std::vector<float> afIn = Signal(2 * 1000, 42);
  ResamplerPtr p(NewResampler(&stStage, 1, 1000));
  ResamplerPtr pFresh(NewResampler(&stStage, 1, 1000));
  std::vector<float> afOut(2 * 2000), afRef(2 * 2000);
  ASSERT_EQ(p->ProcessComplex(afIn.data(), 1000, afOut.data(), 2000), 1500u);
  p->Reset(); // 1000 inputs at 3/2 end on a whole output: position 0, phase 0
  const uint32_t uiGot = p->ProcessComplex(afIn.data(), 500, afOut.data(), 2000);
  const uint32_t uiRef = pFresh->ProcessComplex(afIn.data(), 500, afRef.data(), 2000);
  ASSERT_EQ(uiGot, uiRef);
  afOut.resize(2 * uiGot);
  afRef.resize(2 * uiRef);
  EXPECT_EQ(afOut, afRef);
}

TEST(ResamplerApi, KindsCountsAndSpans)
{
  const std::vector<float> afD = Coeffs(9, true, 51);
  const StructResampleStage stStage = {1, 4, 9, afD.data()};
  const std::vector<float> afIn = Signal(2 * 100, 52);
  std::vector<float> afOut(2 * 100);

  ResamplerPtr pReal(NewFloatResampler(&stStage, 1, 100));
  ResamplerPtr pComplex(NewResampler(&stStage, 1, 100));
  ASSERT_TRUE(pReal && pComplex);
  EXPECT_EQ(pReal->ProcessComplex(afIn.data(), 100, afOut.data(), 100), 0u);
  EXPECT_EQ(pReal->ProcessComplex(afIn.data(), 100, afOut.data(), 100, 1), 0u);
  EXPECT_EQ(pComplex->ProcessReal(afIn.data(), 100, afOut.data(), 100), 0u);
  EXPECT_EQ(pReal->ProcessReal(afIn.data(), 0, afOut.data(), 100), 0u);
  EXPECT_EQ(pComplex->ProcessComplex(afIn.data(), 0, afOut.data(), 100), 0u);

  StructSampleSpan stIn = {const_cast<float *>(afIn.data()), 100};
  StructSampleSpan stOut = {afOut.data(), 100};
  EXPECT_EQ(pComplex->ProcessComplex(stIn, stOut), 25u);
  EXPECT_EQ(stOut.uiCount, 25u);
  StructSampleSpan stSmall = {afOut.data(), 10};
  EXPECT_EQ(pComplex->ProcessComplex(stIn, stSmall, 0), 10u);
  EXPECT_EQ(stSmall.uiCount, 10u);
}

TEST(ResamplerApi, UnusableDescriptionsBuildNothing)
{
  const std::vector<float> afH = Coeffs(9, true, 61);
  struct Case
  {
    const char *pszName;
    std::vector<StructResampleStage> astStages;
    int32_t iStages, iMaxIn;
  };
  const Case aCases[] = {
      {"no stages", {{1, 2, 9, afH.data()}}, 0, 100},
      {"no input", {{1, 2, 9, afH.data()}}, 1, 0},
      {"decimation 0", {{1, 0, 9, afH.data()}}, 1, 100},
      {"polyphase with decimation 0", {{3, 0, 9, afH.data()}}, 1, 100},
      {"no taps", {{1, 2, 0, afH.data()}}, 1, 100},
      {"no coefficients", {{3, 2, 9, nullptr}}, 1, 100},
      {"second stage unusable", {{1, 2, 9, afH.data()}, {1, 0, 9, afH.data()}}, 2, 100},
  };
  for (const Case &stCase : aCases)
  {
    EXPECT_EQ(NewResampler(stCase.astStages.data(), stCase.iStages, stCase.iMaxIn), nullptr) << stCase.pszName;
    EXPECT_EQ(NewFloatResampler(stCase.astStages.data(), stCase.iStages, stCase.iMaxIn), nullptr) << stCase.pszName;
  }
  EXPECT_EQ(NewResampler(nullptr, 1, 100), nullptr);
  DeleteResampler(nullptr);
}
} // namespace test_resampler_cpp
