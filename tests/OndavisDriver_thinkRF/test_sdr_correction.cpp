// The sample correction of the ThinkRF data path: its fast kernels against the
// plain ones, its DC and gain estimates, and what it leaves in the spectra: a
// carrier at the job's centre measured like one beside it, and no image of a
// clean or an imbalanced tone.
#include "DataPathTestSupport.h"
#include "SdrCorrection.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <utility>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_correction_cpp
{

using namespace datatest;
using namespace vrttest;

namespace
{
std::vector<float> RandomIq(uint32_t uiCount, uint32_t uiSeed)
{
  std::mt19937 clRandom(uiSeed);
  std::uniform_real_distribution<float> clValue(-2000.0f, 2000.0f);
  std::vector<float> clIq(2 * size_t(uiCount));
  for (uint32_t i = 0; i < uiCount; ++i)
  {
    clIq[2 * i] = 150.0f + clValue(clRandom);
    clIq[2 * i + 1] = -80.0f + 0.5f * clValue(clRandom);
  }
  return clIq;
}

TEST(SdrCorrection, FastKernelsMatchThePlainOnes)
{
  if (!SdrCorrectionKernel::HasAvx2())
    GTEST_SKIP() << "no AVX2 on this processor: the plain kernels run";
#if defined(__GNUC__) && defined(__x86_64__)
  for (uint32_t uiCount : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 4095u, 4096u, 40001u})
  {
    const std::vector<float> clIq = RandomIq(uiCount, uiCount + 1);
    SdrCorrectionKernel::StructSums sPlain, sFast;
    SdrCorrectionKernel::SumsScalar(clIq.data(), uiCount, 37.0f, -12.5f, sPlain);
    SdrCorrectionKernel::SumsAvx2(clIq.data(), uiCount, 37.0f, -12.5f, sFast);
    const double dTol = 1e-9 * (1.0 + uiCount) * 4e6;
    EXPECT_NEAR(sFast.dI, sPlain.dI, dTol) << uiCount;
    EXPECT_NEAR(sFast.dQ, sPlain.dQ, dTol) << uiCount;
    // The fast sums of squares run in single precision over 2048 samples at
    // a time: a few parts in 10^7 each, where the gain needs 2 parts in 10^3.
    EXPECT_NEAR(sFast.dDII, sPlain.dDII, 1e-6 * std::fabs(sPlain.dDII) + 1e-9) << uiCount;
    EXPECT_NEAR(sFast.dDQQ, sPlain.dDQQ, 1e-6 * std::fabs(sPlain.dDQQ) + 1e-9) << uiCount;
    EXPECT_NEAR(sFast.dDIQ, sPlain.dDIQ, 1e-6 * (std::fabs(sPlain.dDII) + std::fabs(sPlain.dDQQ)) + 1e-9) << uiCount;
    // Index-weighted sums: a sample counted at its neighbour's index would
    // move them by some 10^5 at the largest count.
    const double dIndexTol = 1e-7 * double(1 + uiCount) * double(1 + uiCount) * 2000.0 + 1e-6;
    EXPECT_NEAR(sFast.dNI, sPlain.dNI, dIndexTol) << uiCount;
    EXPECT_NEAR(sFast.dNQ, sPlain.dNQ, dIndexTol) << uiCount;

    std::vector<float> clPhasors(2 * size_t(uiCount));
    for (uint32_t i = 0; i < uiCount; ++i)
    {
      clPhasors[2 * i] = float(std::cos(0.37 * i));
      clPhasors[2 * i + 1] = float(std::sin(0.37 * i));
    }
    std::vector<float> clPlain = clIq, clFast = clIq;
    SdrCorrectionKernel::ApplyScalar(clPlain.data(), uiCount, 150.5f, -80.25f, 1.98f, clPhasors.data(), 1.0f, 0.0f);
    SdrCorrectionKernel::ApplyAvx2(clFast.data(), uiCount, 150.5f, -80.25f, 1.98f, clPhasors.data(), 1.0f, 0.0f);
    for (size_t i = 0; i < clPlain.size(); ++i)
      ASSERT_NEAR(clFast[i], clPlain[i], 1e-3f) << uiCount << " at " << i;

    // The turn's phasors times the block's start phase (0.6 - 0.8 j): the
    // samples turned by the phasors of the sum of both angles.
    std::vector<float> clTurned(2 * size_t(uiCount));
    for (uint32_t i = 0; i < uiCount; ++i)
    {
      clTurned[2 * i] = float(std::cos(0.37 * i - std::atan2(0.8, 0.6)));
      clTurned[2 * i + 1] = float(std::sin(0.37 * i - std::atan2(0.8, 0.6)));
    }
    std::vector<float> clDefined = clIq, clStartPlain = clIq, clStartFast = clIq;
    SdrCorrectionKernel::ApplyScalar(clDefined.data(), uiCount, 150.5f, -80.25f, 1.98f, clTurned.data(), 1.0f, 0.0f);
    SdrCorrectionKernel::ApplyScalar(clStartPlain.data(), uiCount, 150.5f, -80.25f, 1.98f, clPhasors.data(), 0.6f,
                                     -0.8f);
    SdrCorrectionKernel::ApplyAvx2(clStartFast.data(), uiCount, 150.5f, -80.25f, 1.98f, clPhasors.data(), 0.6f, -0.8f);
    for (size_t i = 0; i < clDefined.size(); ++i)
    {
      ASSERT_NEAR(clStartPlain[i], clDefined[i], 1e-5f * 6000.0f) << uiCount << " at " << i;
      ASSERT_NEAR(clStartFast[i], clStartPlain[i], 1e-3f) << uiCount << " at " << i;
    }
  }
#endif
}

// The packet ring's 16-bit samples, around an offset, of amplitude up to iAmplitude.
std::vector<int16_t> RandomIq16(uint32_t uiCount, uint32_t uiSeed, int iAmplitude)
{
  std::mt19937 clRandom(uiSeed);
  std::uniform_int_distribution<int> clValue(-iAmplitude, iAmplitude);
  std::vector<int16_t> clIq(2 * size_t(uiCount));
  for (int16_t &s : clIq)
    s = int16_t(std::clamp(clValue(clRandom) + 37, -32768, 32767));
  return clIq;
}

std::vector<float> AsFloats(const std::vector<int16_t> &clIq)
{
  return std::vector<float>(clIq.begin(), clIq.end());
}

// The wide kernels of one instruction set, for the tables below.
struct StructWideKernels
{
  const char *pszName;
  void (*fnSums16)(const int16_t *, uint32_t, float, float, SdrCorrectionKernel::StructSums &, bool);
  void (*fnSumsFloat)(const float *, uint32_t, float, float, SdrCorrectionKernel::StructSums &, bool);
  void (*fnApplyInto)(const int16_t *, uint32_t, float, float, float, const float *, float, float, const float *,
                      float *);
};

std::vector<StructWideKernels> WideKernels()
{
  std::vector<StructWideKernels> clKernels;
#if defined(__GNUC__) && defined(__x86_64__)
  if (SdrCorrectionKernel::HasAvx2())
    clKernels.push_back(
        {"avx2", SdrCorrectionKernel::SumsAvx2, SdrCorrectionKernel::SumsAvx2, SdrCorrectionKernel::ApplyIntoAvx2});
  if (SdrCorrectionKernel::HasAvx512())
    clKernels.push_back({"avx512", SdrCorrectionKernel::SumsAvx512, SdrCorrectionKernel::SumsAvx512,
                         SdrCorrectionKernel::ApplyIntoAvx512});
#endif
  return clKernels;
}

// The kernels that read the ring's 16-bit samples: their plain forms give
// what the float forms give for the same values, and every wide kernel
// (AVX2, AVX-512) matches the plain one over lengths around each vector
// width, small and full-scale samples, with and without a window, writing
// nothing past its end.
TEST(SdrCorrection, RingKernelsMatchThePlainOnes)
{
  const std::vector<StructWideKernels> clKernels = WideKernels();
  if (clKernels.empty())
    GTEST_SKIP() << "no wide kernels on this processor: the plain ones run";
  for (int iAmplitude : {2000, 32767})
    for (uint32_t uiCount :
         {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 18u, 31u, 33u, 2049u, 4095u, 4096u, 40001u})
    {
      SCOPED_TRACE(testing::Message() << "amplitude " << iAmplitude << " count " << uiCount);
      const std::vector<int16_t> clIq = RandomIq16(uiCount, uiCount + 7, iAmplitude);
      const std::vector<float> clFloats = AsFloats(clIq);
      for (bool bIndexed : {false, true})
      {
        SdrCorrectionKernel::StructSums sPlain, sPlainFloat;
        SdrCorrectionKernel::SumsScalar(clIq.data(), uiCount, 37.0f, -12.5f, sPlain, bIndexed);
        SdrCorrectionKernel::SumsScalar(clFloats.data(), uiCount, 37.0f, -12.5f, sPlainFloat, bIndexed);
        EXPECT_EQ(std::memcmp(&sPlain, &sPlainFloat, sizeof sPlain), 0);
        const double dA = double(iAmplitude);
        const double dTol = 1e-9 * (1.0 + uiCount) * dA * 2000.0;
        const double dIndexTol = 1e-7 * double(1 + uiCount) * double(1 + uiCount) * dA + 1e-6;
        for (const StructWideKernels &stKernels : clKernels)
        {
          SdrCorrectionKernel::StructSums sFast, sFastFloat;
          stKernels.fnSums16(clIq.data(), uiCount, 37.0f, -12.5f, sFast, bIndexed);
          stKernels.fnSumsFloat(clFloats.data(), uiCount, 37.0f, -12.5f, sFastFloat, bIndexed);
          SCOPED_TRACE(stKernels.pszName);
          EXPECT_EQ(std::memcmp(&sFast, &sFastFloat, sizeof sFast), 0);
          EXPECT_NEAR(sFast.dI, sPlain.dI, dTol);
          EXPECT_NEAR(sFast.dQ, sPlain.dQ, dTol);
          EXPECT_NEAR(sFast.dDII, sPlain.dDII, 1e-6 * std::fabs(sPlain.dDII) + 1e-9);
          EXPECT_NEAR(sFast.dDQQ, sPlain.dDQQ, 1e-6 * std::fabs(sPlain.dDQQ) + 1e-9);
          EXPECT_NEAR(sFast.dDIQ, sPlain.dDIQ, 1e-6 * (std::fabs(sPlain.dDII) + std::fabs(sPlain.dDQQ)) + 1e-9);
          EXPECT_NEAR(sFast.dNI, sPlain.dNI, dIndexTol);
          EXPECT_NEAR(sFast.dNQ, sPlain.dNQ, dIndexTol);
        }
      }

      std::vector<float> clPhasors(2 * size_t(uiCount)), clWindow(2 * size_t(uiCount));
      for (uint32_t i = 0; i < uiCount; ++i)
      {
        clPhasors[2 * i] = float(std::cos(0.37 * i));
        clPhasors[2 * i + 1] = float(std::sin(0.37 * i));
        clWindow[2 * i] = clWindow[2 * i + 1] = float(0.5 + 0.45 * std::sin(0.011 * i));
      }
      // A block's start phase: none, and one that turns every phasor.
      for (const auto &[fC, fS] : {std::pair<float, float>(1.0f, 0.0f), std::pair<float, float>(0.6f, -0.8f)})
        for (const float *pfWindow : {static_cast<const float *>(nullptr), static_cast<const float *>(clWindow.data())})
        {
          SCOPED_TRACE(testing::Message() << "start phase " << fC << " " << fS);
          // The definition: the float correction, then the window.
          std::vector<float> clDefined = clFloats;
          SdrCorrectionKernel::ApplyScalar(clDefined.data(), uiCount, 150.5f, -80.25f, 1.08f, clPhasors.data(), fC, fS);
          std::vector<float> clPlain(2 * size_t(uiCount) + 1, 12345.0f);
          SdrCorrectionKernel::ApplyIntoScalar(clIq.data(), uiCount, 150.5f, -80.25f, 1.08f, clPhasors.data(), fC, fS,
                                               pfWindow, clPlain.data());
          for (size_t i = 0; i < clDefined.size(); ++i)
          {
            const float fWanted = pfWindow ? clDefined[i] * pfWindow[i] : clDefined[i];
            ASSERT_NEAR(clPlain[i], fWanted, 1e-6f * std::fabs(fWanted) + 1e-3f) << "plain at " << i;
          }
          for (const StructWideKernels &stKernels : clKernels)
          {
            std::vector<float> clFast(2 * size_t(uiCount) + 1, 12345.0f);
            stKernels.fnApplyInto(clIq.data(), uiCount, 150.5f, -80.25f, 1.08f, clPhasors.data(), fC, fS, pfWindow,
                                  clFast.data());
            for (size_t i = 0; i < clPlain.size(); ++i)
            {
              // A turned start phase rounds the phasor's product too, the
              // wide kernels with fused multiply-adds: a few parts in 10^7
              // of the sample's own size, which a result that cancels to a
              // fraction of it does not scale down.
              float fSize = 0.0f;
              if (fS != 0.0f && i < 2 * size_t(uiCount))
              {
                const size_t n = i / 2;
                fSize = (std::fabs(clFloats[2 * n] - 150.5f) + 1.08f * std::fabs(clFloats[2 * n + 1] + 80.25f)) *
                        (pfWindow ? pfWindow[i] : 1.0f);
              }
              ASSERT_NEAR(clFast[i], clPlain[i], 1e-6f * std::fabs(clPlain[i]) + 1e-3f + 2.5e-7f * fSize)
                  << stKernels.pszName << (pfWindow ? " windowed" : "") << " at " << i;
            }
          }
        }
    }
}

// A sink like the spectrum engine's block: blocks of uiBlock samples,
// weighted with a window over the block, collected in order.
class CCollectingSink final : public ISdrSampleSink
{
public:
  explicit CCollectingSink(uint32_t uiBlock) : m_clBlock(2 * size_t(uiBlock)), m_clWindow(2 * size_t(uiBlock))
  {
    for (uint32_t i = 0; i < uiBlock; ++i)
      m_clWindow[2 * i] = m_clWindow[2 * i + 1] = float(0.54 - 0.46 * std::cos(2.0 * M_PI * i / uiBlock));
  }
  float *Sink_Room(uint32_t &uiRoom, const float *&pfWindow) override
  {
    uiRoom = uint32_t(m_clBlock.size() / 2) - m_uiFill;
    pfWindow = m_clWindow.data() + 2 * size_t(m_uiFill);
    return m_clBlock.data() + 2 * size_t(m_uiFill);
  }
  void Sink_Filled(uint32_t uiCount) override
  {
    m_clOut.insert(m_clOut.end(), m_clBlock.begin() + 2 * ptrdiff_t(m_uiFill),
                   m_clBlock.begin() + 2 * ptrdiff_t(m_uiFill + uiCount));
    m_uiFill = (m_uiFill + uiCount) % uint32_t(m_clBlock.size() / 2);
  }
  // The window value of output float i.
  float Window(size_t i) const { return m_clWindow[i % m_clWindow.size()]; }
  std::vector<float> m_clOut;

private:
  std::vector<float> m_clBlock, m_clWindow;
  uint32_t m_uiFill = 0;
};

// The ring's samples corrected into a sink come out as the same samples
// corrected in place and then weighted, with the same estimates to the bit:
// a single tuning and a sweep of three steps whose dwells each keep their
// DC and gain, in chunks that cut pieces, dwells and blocks anywhere, with
// gaps in the stream, with the plain and the wide kernels.
TEST(SdrCorrection, CorrectionIntoTheEngineEqualsCorrectionInPlace)
{
  constexpr uint32_t kDwell = 12288, kBlock = 1000;
  for (bool bSweep : {false, true})
    for (bool bScalar : {true, false})
      for (uint32_t uiChunk : {7u, 4096u, 40001u})
      {
        SCOPED_TRACE(testing::Message() << (bSweep ? "sweep" : "single tuning") << (bScalar ? " plain" : " wide")
                                        << " chunk " << uiChunk);
        CSdrCorrection clInPlace, clInto;
        for (CSdrCorrection *pCorrection : {&clInPlace, &clInto})
        {
          pCorrection->Use_Scalar(bScalar);
          if (bSweep)
            pCorrection->Configure(2048, 1953125, 3, kDwell);
          else
            pCorrection->Configure(2048, 1953125);
        }
        CCollectingSink clSink(kBlock);
        std::vector<float> clExpected;
        std::mt19937 clRandom(uiChunk);
        std::normal_distribution<float> clNoise(0.0f, 900.0f);
        for (uint32_t uiDwell = 0; uiDwell < 7; ++uiDwell)
        {
          clInPlace.Start_Dwell(uiDwell % 3);
          clInto.Start_Dwell(uiDwell % 3);
          for (uint32_t uiDone = 0; uiDone < kDwell; uiDone += uiChunk)
          {
            const uint32_t uiCount = std::min(uiChunk, kDwell - uiDone);
            std::vector<int16_t> clIq(2 * size_t(uiCount));
            for (uint32_t i = 0; i < uiCount; ++i)
            {
              clIq[2 * i] = int16_t(std::lround(60.0f * float(uiDwell % 3) + clNoise(clRandom)));
              clIq[2 * i + 1] = int16_t(std::lround(-35.0f + 0.9f * clNoise(clRandom)));
            }
            std::vector<float> clFloats = AsFloats(clIq);
            // Every other dwell loses samples past its first 5000.
            if (uiDwell % 2 == 1 && uiDone >= 5000 && uiDone < 5000 + uiChunk)
            {
              clInPlace.Break();
              clInto.Break();
            }
            clInPlace.Correct(clFloats.data(), uiCount);
            clInto.Correct_Into(clIq.data(), uiCount, clSink);
            clExpected.insert(clExpected.end(), clFloats.begin(), clFloats.end());
          }
          ASSERT_EQ(clInto.Dc_I(), clInPlace.Dc_I());
          ASSERT_EQ(clInto.Dc_Q(), clInPlace.Dc_Q());
          ASSERT_EQ(clInto.Gain(), clInPlace.Gain());
          ASSERT_EQ(clInto.Held_Runs(), clInPlace.Held_Runs());
          for (uint64_t ullStep = 0; ullStep < 3; ++ullStep)
          {
            ASSERT_EQ(clInto.Step_Dwells(ullStep), clInPlace.Step_Dwells(ullStep));
            ASSERT_EQ(clInto.Step_Gain_Dwells(ullStep), clInPlace.Step_Gain_Dwells(ullStep));
          }
        }
        ASSERT_EQ(clSink.m_clOut.size(), clExpected.size());
        for (size_t i = 0; i < clExpected.size(); ++i)
        {
          const float fWanted = clExpected[i] * clSink.Window(i);
          ASSERT_NEAR(clSink.m_clOut[i], fWanted, 1e-5f * std::fabs(fWanted) + 1e-3f) << "at " << i;
        }
        if (bSweep)
        {
          EXPECT_GT(clInto.Step_Dwells(0), 0u); // the sweep's steps kept their DC
        }
      }
}

// Every retune sets the turn again. Set unchanged, changed or changed back,
// the samples are turned by the turn last set, from phase zero at the
// dwell's first sample and on across the turn's blocks (whole and part ones,
// over a long dwell too), with the plain and the wide kernels.
TEST(SdrCorrection, SamplesTurnByTheTurnLastSet)
{
  constexpr double kTone = 0.0371; // turns per sample
  constexpr double kAmplitude = 1000.0;
  struct StructDwell
  {
    double dTurn;
    uint32_t uiCount, uiChunk;
  };
  const StructDwell asDwells[] = {{0.1, 3000, 3000}, {0.1, 3000, 3000},   {0.23, 3000, 3000},
                                  {0.1, 3000, 3000}, {-0.07, 3000, 3000}, {0.0, 3000, 3000},
                                  {0.0, 3000, 3000}, {0.1, 3000, 3000},   {0.1234567, 1u << 22, 100003}};
  for (bool bScalar : {true, false})
  {
    CSdrCorrection clCorrection;
    clCorrection.Use_Scalar(bScalar);
    clCorrection.Configure(2048, 1000000);
    for (const StructDwell &sDwell : asDwells)
    {
      SCOPED_TRACE(testing::Message() << (bScalar ? "plain" : "wide") << " turn " << sDwell.dTurn);
      clCorrection.Set_Turn(sDwell.dTurn);
      clCorrection.Start_Dwell(0);
      std::vector<float> clIq;
      for (uint32_t uiDone = 0; uiDone < sDwell.uiCount; uiDone += sDwell.uiChunk)
      {
        const uint32_t uiCount = std::min(sDwell.uiChunk, sDwell.uiCount - uiDone);
        clIq.resize(2 * size_t(uiCount));
        for (uint32_t i = 0; i < uiCount; ++i)
        {
          const double dAngle = 2.0 * M_PI * std::fmod(kTone * (uiDone + i), 1.0);
          clIq[2 * i] = float(kAmplitude * std::cos(dAngle));
          clIq[2 * i + 1] = float(kAmplitude * std::sin(dAngle));
        }
        clCorrection.Correct(clIq.data(), uiCount);
        // What the DC estimate takes of the tone's part turns stays below 1 %.
        for (uint32_t i = 0; i < uiCount; ++i)
        {
          const double dAngle = 2.0 * M_PI * std::fmod((kTone + sDwell.dTurn) * (uiDone + i), 1.0);
          ASSERT_NEAR(clIq[2 * i], kAmplitude * std::cos(dAngle), 0.01 * kAmplitude) << "at " << uiDone + i;
          ASSERT_NEAR(clIq[2 * i + 1], kAmplitude * std::sin(dAngle), 0.01 * kAmplitude) << "at " << uiDone + i;
        }
      }
    }
  }
}

// DC and gain of a noisy, imbalanced input found whatever the chunking, and
// the same result from the fast and the plain path; zero input stays zero.
TEST(SdrCorrection, EstimatesDcAndGainOverTheStream)
{
  for (uint32_t uiChunk : {1u, 7u, 4096u, 40001u, 400000u})
  {
    CSdrCorrection clFast, clPlain;
    clPlain.Use_Scalar(true);
    clFast.Configure(0, 1000000);
    clPlain.Configure(0, 1000000);
    std::mt19937 clRandom(uiChunk);
    std::normal_distribution<float> clNoise(0.0f, 500.0f);
    std::vector<float> clIq(2 * size_t(uiChunk));
    for (uint32_t uiDone = 0; uiDone < 800000; uiDone += uiChunk)
    {
      for (uint32_t i = 0; i < uiChunk; ++i)
      {
        clIq[2 * i] = 150.0f + clNoise(clRandom);
        clIq[2 * i + 1] = -80.0f + 0.8f * clNoise(clRandom);
      }
      std::vector<float> clCopy = clIq;
      clFast.Correct(clIq.data(), uiChunk);
      clPlain.Correct(clCopy.data(), uiChunk);
      for (size_t i = 0; i < clIq.size(); ++i)
        ASSERT_NEAR(clIq[i], clCopy[i], 1e-2f) << uiChunk;
    }
    EXPECT_NEAR(clFast.Dc_I(), 150.0, 2.0) << uiChunk;
    EXPECT_NEAR(clFast.Dc_Q(), -80.0, 2.0) << uiChunk;
    EXPECT_NEAR(clFast.Gain(), 1.25, 0.005) << uiChunk;
  }
  CSdrCorrection clZero;
  clZero.Configure(64, 1000000);
  std::vector<float> clIq(64, 0.0f);
  clZero.Correct(clIq.data(), 32);
  for (float fValue : clIq)
    EXPECT_EQ(fValue, 0.0f);
}

// A strong carrier a few hertz off the tuned frequency, a second one 20 kHz
// away and noise, through the correction alone: the gain stays on the
// receiver's imbalance, which the near carrier does not show, so the second
// carrier gets no image. A signal that is plainly not circular (I alone)
// leaves the gain where it was, and no estimate goes beyond its bound.
TEST(SdrCorrection, GainIgnoresACarrierNearDcAndHoldsOnANonCircularSignal)
{
  constexpr double kRate = 244140.625;
  const struct
  {
    const char *pszName;
    double dNearHz; // near-DC carrier, amplitude 8000
    double dGainQ;  // the receiver's Q gain
    bool bIOnly;    // after the first second: a real signal on I alone
    double dGain;   // the estimate expected
  } astCases[] = {
      {"carrier 3 Hz off", 3.0, 1.0, false, 1.0},
      {"carrier 1 Hz below", -1.0, 1.0, false, 1.0},
      {"carrier 0.3 Hz off, Q gain 0.9", 0.3, 0.9, false, 1.0 / 0.9},
      {"real signal after a second", 5.0, 1.12, true, 1.0 / 1.12},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CSdrCorrection clCorrection;
    clCorrection.Configure(0, uint64_t(kRate));
    std::mt19937 clRandom(5);
    std::normal_distribution<double> clNoise(0.0, 30.0);
    constexpr uint32_t kChunk = 6103; // 25 ms
    std::vector<float> clIq(2 * size_t(kChunk));
    double dMaxError = 0.0;
    uint64_t ullSample = 0;
    for (int iChunk = 0; iChunk < 160; ++iChunk) // 4 s
    {
      const bool bReal = stCase.bIOnly && ullSample > uint64_t(kRate);
      for (uint32_t i = 0; i < kChunk; ++i, ++ullSample)
      {
        const double dT = double(ullSample) / kRate;
        const double dNear = 2.0 * M_PI * stCase.dNearHz * dT, dAside = 2.0 * M_PI * 20000.0 * dT;
        double dI = 8000.0 * std::cos(dNear) + 2000.0 * std::cos(dAside) + clNoise(clRandom);
        double dQ = 8000.0 * std::sin(dNear) + 2000.0 * std::sin(dAside) + clNoise(clRandom);
        if (bReal)
        {
          dI = 3000.0 * std::cos(dAside) + clNoise(clRandom);
          dQ = 0.1 * clNoise(clRandom);
        }
        clIq[2 * i] = float(dI);
        clIq[2 * i + 1] = float(dQ * stCase.dGainQ);
      }
      clCorrection.Correct(clIq.data(), kChunk);
      if (ullSample > uint64_t(kRate) / 2)
        dMaxError = std::max(dMaxError, std::fabs(clCorrection.Gain() / stCase.dGain - 1.0));
    }
    // An image at -60 dBc needs the gain within 0.2 %.
    EXPECT_LT(dMaxError, 0.002) << "gain " << clCorrection.Gain();
    EXPECT_EQ(clCorrection.Held_Runs() > 0, stCase.bIOnly);
  }
}

// A sweep of three steps, each tuning with its own DC offset, and on the
// middle one a strong carrier a few hertz off the tuned frequency that turns
// by 0.4 of a turn between two visits: each step's DC is kept over its
// dwells, so the middle step's settles on the offset and not on the carrier,
// while the other two hold theirs from their first dwell on. A new plan (or a
// lost stream) forgets the steps' DC; a single tuning keeps its running
// estimate over new streams.
TEST(SdrCorrection, SweptStepsKeepTheirDcOverDwellsUntilTheJobChanges)
{
  constexpr double kRate = 244140.625;
  constexpr uint32_t kDwell = 24414, kChunk = 6103; // 100 ms, in 25 ms chunks
  constexpr double kSweepS = 3 * 0.12;              // three dwells and retunes
  constexpr double kNearHz = 1.4 / kSweepS;         // 0.4 turn per sweep
  const double adDcI[3] = {120.0, -75.0, 40.0}, adDcQ[3] = {-60.0, 90.0, 15.0};
  CSdrCorrection clCorrection;
  clCorrection.Configure(0, uint64_t(kRate), 3);
  std::mt19937 clRandom(9);
  std::normal_distribution<double> clNoise(0.0, 30.0);
  std::vector<float> clIq(2 * size_t(kChunk));
  double dTime = 0.0;
  const auto Dwell = [&](uint32_t uiStep, bool bCarrier)
  {
    clCorrection.Start_Dwell(uiStep);
    for (uint32_t uiDone = 0; uiDone < kDwell; uiDone += kChunk)
    {
      for (uint32_t i = 0; i < kChunk; ++i)
      {
        const double dPhase = 2.0 * M_PI * kNearHz * (dTime + double(uiDone + i) / kRate);
        const double dNear = bCarrier ? 8000.0 : 0.0;
        clIq[2 * i] = float(adDcI[uiStep] + dNear * std::cos(dPhase) + clNoise(clRandom));
        clIq[2 * i + 1] = float(adDcQ[uiStep] + dNear * std::sin(dPhase) + clNoise(clRandom));
      }
      clCorrection.Correct(clIq.data(), kChunk);
    }
    dTime += 0.12;
  };
  double dWorstNear = 0.0;
  for (int iSweep = 0; iSweep < 40; ++iSweep)
    for (uint32_t uiStep = 0; uiStep < 3; ++uiStep)
    {
      Dwell(uiStep, uiStep == 1);
      const double dError = std::hypot(clCorrection.Dc_I() - adDcI[uiStep], clCorrection.Dc_Q() - adDcQ[uiStep]);
      if (uiStep != 1)
        ASSERT_LT(dError, 2.0) << "sweep " << iSweep << ", step " << uiStep;
      else if (iSweep >= 15)
        dWorstNear = std::max(dWorstNear, dError);
    }
  EXPECT_EQ(clCorrection.Step_Dwells(1), 40u);
  // A carrier 8000 strong, whose dwell mean alone is near 6100: what is left
  // of it after 15 sweeps (5 %) moves its level by 0.3 dB at most.
  EXPECT_LT(dWorstNear, 400.0);

  // A new job: the first dwell of a step is its own again.
  clCorrection.Configure(0, uint64_t(kRate), 3);
  EXPECT_EQ(clCorrection.Step_Dwells(1), 0u);
  Dwell(1, true);
  EXPECT_GT(std::hypot(clCorrection.Dc_I() - adDcI[1], clCorrection.Dc_Q() - adDcQ[1]), 1000.0);
  Dwell(2, false);
  clCorrection.Reset();
  EXPECT_EQ(clCorrection.Step_Dwells(1), 0u);
  // A single tuning keeps its estimate over new streams of the same tuning.
  clCorrection.Configure(0, uint64_t(kRate), 1);
  Dwell(0, false);
  Dwell(0, false);
  EXPECT_EQ(clCorrection.Step_Dwells(0), 0u);
  const double dSettledI = clCorrection.Dc_I();
  EXPECT_NEAR(dSettledI, adDcI[0], 2.0);
  clCorrection.Start_Dwell(0);
  EXPECT_EQ(clCorrection.Dc_I(), dSettledI);
}

// A carrier 1 Hz off the tuned frequency of one step of three, which each
// visit of its step meets a set fraction of a turn further than the visit
// before: the step's DC, taken from its earlier visits, leaves it (at most 2 %
// of its dwell mean, which moves its level by less than 0.2 dB) once the
// visits tell that turn from none, after at most about 1.6 / fraction of
// them. One that comes back at the same phase at every visit cannot be told
// from DC and is taken with it.
TEST(SdrCorrection, SweptStepDcLeavesACarrierThatTurnsBetweenVisits)
{
  constexpr double kRate = 244140.625;
  constexpr uint32_t kDwell = 24414, kChunk = 6103; // 100 ms, in 25 ms chunks
  constexpr double kNearHz = 1.0, kNear = 8000.0;
  const double adDcI[3] = {120.0, -75.0, 40.0}, adDcQ[3] = {-60.0, 90.0, 15.0};
  // The carrier's mean over one dwell, where it turns by a tenth of a turn.
  const double dDwellMean = kNear * std::sin(M_PI * kNearHz * kDwell / kRate) / (M_PI * kNearHz * kDwell / kRate);
  for (double dTurns : {0.45, 0.3, 0.2, 0.11, 0.05, 0.03, 0.97, 0.0})
  {
    SCOPED_TRACE(dTurns);
    const double dFrom = std::min(dTurns, 1.0 - dTurns);
    const int iSettled = dFrom > 0.0 ? int(std::ceil(1.6 / dFrom)) + 2 : 20;
    CSdrCorrection clCorrection;
    clCorrection.Configure(0, uint64_t(kRate), 3);
    std::mt19937 clRandom(5);
    std::normal_distribution<double> clNoise(0.0, 30.0);
    std::vector<float> clIq(2 * size_t(kChunk));
    double dWorst = 0.0, dLast = 0.0;
    for (int iVisit = 0; iVisit < iSettled + 40; ++iVisit)
      for (uint32_t uiStep = 0; uiStep < 3; ++uiStep)
      {
        clCorrection.Start_Dwell(uiStep);
        // The DC this dwell is corrected with, off the receiver's by what it
        // took of the carrier.
        const double dError = std::hypot(clCorrection.Dc_I() - adDcI[uiStep], clCorrection.Dc_Q() - adDcQ[uiStep]);
        if (uiStep != 1 && iVisit > 0)
        {
          ASSERT_LT(dError, 2.0) << "visit " << iVisit << ", step " << uiStep;
        }
        if (uiStep == 1 && iVisit >= iSettled)
          dWorst = std::max(dWorst, dError);
        if (uiStep == 1)
          dLast = dError;
        for (uint32_t uiDone = 0; uiDone < kDwell; uiDone += kChunk)
        {
          for (uint32_t i = 0; i < kChunk; ++i)
          {
            const double dPhase = 2.0 * M_PI * (dTurns * iVisit + kNearHz * double(uiDone + i) / kRate);
            const double dNear = uiStep == 1 ? kNear : 0.0;
            clIq[2 * i] = float(adDcI[uiStep] + dNear * std::cos(dPhase) + clNoise(clRandom));
            clIq[2 * i + 1] = float(adDcQ[uiStep] + dNear * std::sin(dPhase) + clNoise(clRandom));
          }
          clCorrection.Correct(clIq.data(), kChunk);
        }
      }
    if (dFrom > 0.0)
      EXPECT_LT(dWorst, 0.02 * dDwellMean) << "after " << iSettled << " visits";
    else
      EXPECT_GT(dLast, 0.9 * dDwellMean);
  }
}

// What the swept steps' DC leaves of carriers beside their tuned frequency
// as a sweep's visits meet them: at a steady pace, at an uneven one (a busy
// machine starting the job again after every sweep), nearly at the same
// phase every time, switched on once the step's DC had settled, through the
// receiver's gain imbalance, and two carriers at once. A lone carrier's
// dwell means lie on a circle around the DC whatever phases the visits meet
// it at, so it is left once six of them span a tenth of a turn of it: after
// some 0.1 / turn visits at a steady pace, after six at an uneven one. Two
// carriers fall back on the visits' weighted mean. The DC
// this dwell is corrected with may differ from the receiver's by at most 3 %
// of the carrier's dwell mean (a quarter of a dB of its level) from the
// visit the case names on. No carrier: the DC within the noise of the
// dwells' means.
TEST(SdrCorrection, SweptStepDcLeavesCarriersAtAnyPace)
{
  constexpr double kRate = 244140.625;
  constexpr uint32_t kDwell = 24414, kChunk = 6103; // 100 ms, in 25 ms chunks
  constexpr double kNearHz = 1.0, kNear = 8000.0;
  const double adDcI[3] = {120.0, -75.0, 40.0}, adDcQ[3] = {-60.0, 90.0, 15.0};
  // A carrier's triangle-weighted mean over one dwell (1 Hz: a tenth of a turn).
  const auto DwellMean = [&](double dHz, double dAmplitude)
  {
    const double dX = M_PI * dHz * kDwell / kRate / 2.0;
    return dX > 0.0 ? dAmplitude * std::pow(std::sin(dX) / dX, 2.0) : dAmplitude;
  };
  enum class EnumPace
  {
    Steady,
    Uneven,     // turns from visit to visit drawn anew
    Jittered,   // around the case's turn, +-0.05 of a turn
    SwitchedOn, // steady, the carrier there from visit 40 on
  };
  const struct
  {
    const char *pszName;
    EnumPace ePace;
    double dTurns;    // per visit
    double dGainQ;    // of the receiver's Q path
    double dSecondHz; // a second carrier (0: none), its own turn per visit
    double dSecond;   // its amplitude
    double dSecondTurns;
    int iSettled; // visits before every dwell is corrected right
    bool bCarrier;
  } astCases[] = {
      {"steady, 0.4 turn per visit", EnumPace::Steady, 0.4, 1.0, 0.0, 0.0, 0.0, 7, true},
      {"steady, 0.11 turn per visit", EnumPace::Steady, 0.11, 1.0, 0.0, 0.0, 0.0, 7, true},
      {"steady, 0.05 turn per visit", EnumPace::Steady, 0.05, 1.0, 0.0, 0.0, 0.0, 7, true},
      {"steady, 0.01 turn per visit", EnumPace::Steady, 0.01, 1.0, 0.0, 0.0, 0.0, 15, true},
      {"steady, 0.996 turn per visit", EnumPace::Steady, 0.996, 1.0, 0.0, 0.0, 0.0, 32, true},
      {"steady, 0.002 turn per visit", EnumPace::Steady, 0.002, 1.0, 0.0, 0.0, 0.0, 62, true},
      {"uneven", EnumPace::Uneven, 0.0, 1.0, 0.0, 0.0, 0.0, 7, true},
      {"jittered around 0.11 turn", EnumPace::Jittered, 0.11, 1.0, 0.0, 0.0, 0.0, 7, true},
      {"jittered around a whole turn", EnumPace::Jittered, 0.0, 1.0, 0.0, 0.0, 0.0, 7, true},
      {"switched on after 40 visits", EnumPace::SwitchedOn, 0.11, 1.0, 0.0, 0.0, 0.0, 47, true},
      {"Q path 0.3 dB stronger, 0.11 turn", EnumPace::Steady, 0.11, 1.035, 0.0, 0.0, 0.0, 7, true},
      {"a second carrier half as strong", EnumPace::Steady, 0.11, 1.0, 2.0, 4000.0, 0.23, 30, true},
      {"no carrier", EnumPace::Steady, 0.11, 1.0, 0.0, 0.0, 0.0, 1, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const bool bCarrier = stCase.bCarrier;
    const double dDwellMean = DwellMean(kNearHz, kNear);
    CSdrCorrection clCorrection;
    clCorrection.Configure(0, uint64_t(kRate), 3, kDwell);
    std::mt19937 clRandom(11);
    std::normal_distribution<double> clNoise(0.0, 30.0);
    std::uniform_real_distribution<double> clTurn(0.0, 1.0);
    std::vector<float> clIq(2 * size_t(kChunk));
    double dTurns = 0.0, dSecondTurns = 0.0, dWorst = 0.0, dComing = 0.0;
    int iLastOff = -1;
    const int iVisits = stCase.iSettled + 60;
    for (int iVisit = 0; iVisit < iVisits; ++iVisit)
    {
      for (uint32_t uiStep = 0; uiStep < 3; ++uiStep)
      {
        clCorrection.Start_Dwell(uiStep);
        const double dError =
            std::hypot(clCorrection.Dc_I() - adDcI[uiStep], clCorrection.Dc_Q() - stCase.dGainQ * adDcQ[uiStep]);
        if (uiStep != 1 && iVisit > 0)
        {
          ASSERT_LT(dError, 2.0) << "visit " << iVisit << ", step " << uiStep;
        }
        if (uiStep == 1 && dError >= 0.03 * dDwellMean)
          iLastOff = iVisit;
        // A carrier that comes up moves the DC by little more than the
        // first of its dwell means: the means of the visits before lie in
        // one place, and a circle through it and two later ones is not
        // taken for the carrier's.
        if (uiStep == 1 && stCase.ePace == EnumPace::SwitchedOn && iVisit >= 40)
          dComing = std::max(dComing, dError);
        if (uiStep == 1 && iVisit >= stCase.iSettled)
          dWorst = std::max(dWorst, dError);
        const bool bOn = uiStep == 1 && bCarrier && (stCase.ePace != EnumPace::SwitchedOn || iVisit >= 40);
        for (uint32_t uiDone = 0; uiDone < kDwell; uiDone += kChunk)
        {
          for (uint32_t i = 0; i < kChunk; ++i)
          {
            const double dT = double(uiDone + i) / kRate;
            const double dPhase = 2.0 * M_PI * (dTurns + kNearHz * dT);
            const double dPhase2 = 2.0 * M_PI * (dSecondTurns + stCase.dSecondHz * dT);
            const double dNear = bOn ? kNear : 0.0, dSecond = bOn ? stCase.dSecond : 0.0;
            clIq[2 * i] =
                float(adDcI[uiStep] + dNear * std::cos(dPhase) + dSecond * std::cos(dPhase2) + clNoise(clRandom));
            clIq[2 * i + 1] = float(stCase.dGainQ * (adDcQ[uiStep] + dNear * std::sin(dPhase) +
                                                     dSecond * std::sin(dPhase2) + clNoise(clRandom)));
          }
          clCorrection.Correct(clIq.data(), kChunk);
        }
      }
      switch (stCase.ePace)
      {
      case EnumPace::Uneven:
        dTurns += clTurn(clRandom);
        break;
      case EnumPace::Jittered:
        dTurns += stCase.dTurns + 0.1 * (clTurn(clRandom) - 0.5);
        break;
      default:
        dTurns += stCase.dTurns;
      }
      dSecondTurns += stCase.dSecondTurns;
    }
    std::printf("%s: DC off by at most %.2f %% of the carrier's dwell mean after %d visits, by 3 %% or more "
                "last at visit %d\n",
                stCase.pszName, 100.0 * dWorst / dDwellMean, stCase.iSettled, iLastOff);
    EXPECT_LT(dWorst, bCarrier ? 0.03 * dDwellMean : 2.0);
    if (stCase.ePace == EnumPace::SwitchedOn)
    {
      EXPECT_LT(dComing, 0.1 * dDwellMean);
    }
  }
}

// Noise at three tunings of a sweep, each with its own imbalance: each step
// keeps its gain over its dwells as it keeps its DC, so that a step's gain is
// that of many dwells, not that of one (about 1 % off, an image near -46
// dBc), and a dwell is corrected with it from its first sample on. After the
// first sweeps the gain is within 0.2 % on the whole (an image below -60 dBc).
TEST(SdrCorrection, SweptStepsKeepTheirGainOverDwells)
{
  constexpr double kRate = 1953125.0;
  constexpr uint32_t kDwell = 12288, kChunk = 4096;
  constexpr int kSweeps = 250, kSettling = 100;
  const double adGainQ[3] = {1.035, 0.97, 1.0};
  CSdrCorrection clCorrection;
  clCorrection.Configure(2048, uint64_t(kRate), 3, kDwell);
  std::mt19937 clRandom(17);
  std::normal_distribution<double> clNoise(0.0, 300.0);
  std::vector<float> clIq(2 * size_t(kChunk));
  double adSquares[3] = {0.0, 0.0, 0.0};
  for (int iSweep = 0; iSweep < kSweeps; ++iSweep)
    for (uint32_t uiStep = 0; uiStep < 3; ++uiStep)
    {
      clCorrection.Start_Dwell(uiStep);
      // The gain the dwell is corrected with from its first sample on.
      const double dError = clCorrection.Gain() * adGainQ[uiStep] - 1.0;
      if (iSweep >= kSettling)
        adSquares[uiStep] += dError * dError / (kSweeps - kSettling);
      for (uint32_t uiDone = 0; uiDone < kDwell; uiDone += kChunk)
      {
        for (uint32_t i = 0; i < kChunk; ++i)
        {
          clIq[2 * i] = float(clNoise(clRandom));
          clIq[2 * i + 1] = float(adGainQ[uiStep] * clNoise(clRandom));
        }
        clCorrection.Correct(clIq.data(), kChunk);
      }
    }
  clCorrection.Start_Dwell(0);
  for (uint32_t uiStep = 0; uiStep < 3; ++uiStep)
  {
    EXPECT_EQ(clCorrection.Step_Gain_Dwells(uiStep), uint64_t(kSweeps));
    EXPECT_LT(std::sqrt(adSquares[uiStep]), 0.002) << "step " << uiStep;
  }
  // A new plan forgets them.
  clCorrection.Configure(2048, uint64_t(kRate), 3, kDwell);
  clCorrection.Start_Dwell(0);
  EXPECT_EQ(clCorrection.Step_Gain_Dwells(0), 0u);
  EXPECT_EQ(clCorrection.Gain(), 1.0);
}

// A strong carrier far from the tuned frequency, at a frequency that leaves
// a part turn in every dwell, over a step's DC offset: the dwell's mean is
// taken with a window over the dwell's block, so what is left of the carrier
// stays far below the floor at the tuned frequency. A plain mean keeps some
// of it (its amplitude over pi times the turns in a dwell), and the swept
// spectra showed it as a spur at every tuned frequency.
TEST(SdrCorrection, StrongCarrierAwayFromDcLeavesNoDcInAStep)
{
  constexpr double kRate = 1953125.0;
  constexpr uint32_t kDwell = 12288;
  const double dDcI = 40.0, dDcQ = -25.0;
  const struct
  {
    double dHz;       // of the carrier from the tuned frequency
    uint32_t uiChunk; // samples handed over at a time
  } astCases[] = {{150071.53, 4096}, {-49936.42, 1000}, {-100047.68, 12288}, {150071.53, 777}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.dHz);
    for (bool bScalar : {true, false})
    {
      CSdrCorrection clCorrection;
      clCorrection.Use_Scalar(bScalar);
      clCorrection.Configure(2048, uint64_t(kRate), 3, kDwell);
      std::vector<float> clIq(2 * size_t(stCase.uiChunk));
      // Amplitude 10000: a plain mean over 12288 samples keeps 1.7 to 5.2 of
      // these carriers, the window less than 0.01.
      uint64_t ullSample = 0;
      double dWorst = 0.0;
      for (int iSweep = 0; iSweep < 3; ++iSweep)
      {
        clCorrection.Start_Dwell(1);
        if (iSweep > 0)
          dWorst = std::max(dWorst, std::hypot(clCorrection.Dc_I() - dDcI, clCorrection.Dc_Q() - dDcQ));
        for (uint32_t uiDone = 0; uiDone < kDwell; uiDone += stCase.uiChunk)
        {
          const uint32_t uiCount = std::min(stCase.uiChunk, kDwell - uiDone);
          for (uint32_t i = 0; i < uiCount; ++i, ++ullSample)
          {
            const double dPhase = 2.0 * M_PI * stCase.dHz * double(ullSample) / kRate + 0.3;
            clIq[2 * i] = float(dDcI + 10000.0 * std::cos(dPhase));
            clIq[2 * i + 1] = float(dDcQ + 10000.0 * std::sin(dPhase));
          }
          clCorrection.Correct(clIq.data(), uiCount);
        }
        ullSample += 5000; // the other steps' dwells
      }
      EXPECT_LT(dWorst, 0.05) << (bScalar ? "plain" : "fast");
    }
  }
}

// The spans the job editor offers are the rows' usable spans.
std::vector<int> NormalRows(const StructZynSdrDevice &sDevice)
{
  std::vector<int> clRows;
  for (int i = 0; i < sDevice.iFftRowCount; ++i)
    if (sDevice.aFftRow[i].sFlags & 256)
      clRows.push_back(i);
  return clRows;
}

// Highest level of a result near a frequency (+-2 bins).
float PeakNear(const std::vector<float> &clValues, const StructSdrPlan &sPlan, double dHz)
{
  const double dBin = double(sPlan.ullGridWidth) / sPlan.usPoints;
  const long lBin = std::lround((dHz - double(sPlan.llGridStart)) / dBin);
  float fPeak = -1000.0f;
  for (long k = std::max(0L, lBin - 2); k <= std::min(long(clValues.size()) - 1, lBin + 2); ++k)
    fPeak = std::max(fPeak, clValues[size_t(k)]);
  return fPeak;
}

// Peak of a tone at dToneHz over a job centred on llCentre spanning the row.
float TonePeak(int iRow, int64_t llCentre, double dToneHz, double &dResolution)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
  Collector clCollector;
  CSdrDataPath clPath;
  // The finest resolution of the row.
  int iColumn = 0;
  while (iColumn + 1 < 16 && sRow.afResolutionHz[iColumn + 1] > 0.0f)
    ++iColumn;
  StructSdrJob sJob = Job(clCollector, llCentre, uint64_t(std::lround(sRow.fMaxSpanHz)), uint16_t(iRow << 4 | iColumn),
                          SdrJoin_Average);
  CToneReceiver clReceiver(uint64_t(sRow.fSampleRateHz), 8000, 1700000000000, 21);
  clReceiver.Set_Noise(5.0);
  clReceiver.Set_Tone(dToneHz, 3000.0);
  Runner clRunner(clPath, sDevice, sId, clReceiver, -10.5f);
  const char *pszFailure = clRunner.Start(sJob);
  EXPECT_EQ(pszFailure, nullptr);
  if (pszFailure)
    return -1000.0f;
  dResolution = clPath.Plan().fResolutionHz;
  clRunner.Run(clCollector, 1, 1000000);
  EXPECT_EQ(clCollector.clResults.size(), 1u);
  if (clCollector.clResults.empty())
    return -1000.0f;
  return PeakNear(clCollector.clResults[0].clBlocks[0], clPath.Plan(), dToneHz);
}

// A monitoring job is most often centred on the carrier it watches: the
// carrier must read as it does beside the centre, at every span offered.
TEST(SdrCorrection, CarrierAtTheJobCentreIsMeasured)
{
  const StructZynSdrDevice sDevice = Device(Identity(true));
  const std::vector<int> clRows = NormalRows(sDevice);
  ASSERT_FALSE(clRows.empty());
  constexpr int64_t kCentre = 100000000;
  for (int iRow : clRows)
  {
    const double dSpan = sDevice.aFftRow[iRow].fMaxSpanHz;
    const double dAside = std::min(1000000.0, dSpan / 4.0);
    double dResolution = 0.0;
    const float fCentre = TonePeak(iRow, kCentre, double(kCentre), dResolution);
    const float fAside = TonePeak(iRow, kCentre, double(kCentre) + dAside, dResolution);
    std::printf("span %.0f Hz, resolution %.1f Hz: centre %.2f, aside %.2f\n", dSpan, dResolution, fCentre, fAside);
    EXPECT_NEAR(fCentre, fAside, 1.0) << "span " << dSpan << " Hz, resolution " << dResolution << " Hz";
  }
}

struct ImageCase
{
  const char *pszName;
  double dGainQ;
  double dDcI, dDcQ;
};

void PrintTo(const ImageCase &sCase, std::ostream *pOut)
{
  *pOut << sCase.pszName;
}

// Image of a tone through the data path: the power the mirror bin holds above
// the noise around it, relative to the tone. A tone 1000 amplitudes over
// noise of 29 per component: the range of such samples moves from chunk to
// chunk, the noise floor lies near -62 dBc.
class ImageOfATone : public testing::TestWithParam<ImageCase>
{
};

TEST_P(ImageOfATone, StaysBelowSixtyDbc)
{
  const ImageCase &sCase = GetParam();
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  // 15.625 MHz row, 4096 points.
  int iRow = -1;
  for (int i : NormalRows(sDevice))
    if (std::fabs(sDevice.aFftRow[i].fSampleRateHz - 15625000.0f) < 1.0f)
      iRow = i;
  ASSERT_GE(iRow, 0);
  const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
  int iColumn = 0;
  while (iColumn + 1 < 16 && sRow.afResolutionHz[iColumn + 1] > 0.0f)
    ++iColumn;
  constexpr int64_t kCentre = 100000000;
  CToneReceiver clReceiver(15625000, 8000, 1700000000000, 33);
  clReceiver.Set_Noise(29.0);
  clReceiver.Set_Imbalance(sCase.dGainQ, sCase.dDcI, sCase.dDcQ);
  Runner clRunner(clPath, sDevice, sId, clReceiver, -10.5f);
  ASSERT_EQ(clRunner.Start(Job(clCollector, kCentre, uint64_t(std::lround(sRow.fMaxSpanHz)),
                               uint16_t(iRow << 4 | iColumn), SdrJoin_Average)),
            nullptr);
  const StructSdrPlan &sPlan = clPath.Plan();
  const double dBin = double(sPlan.ullGridWidth) / sPlan.usPoints;
  const uint32_t uiTone = sPlan.usPoints / 2 + 700;
  const double dToneHz = double(sPlan.llGridStart) + uiTone * dBin;
  clReceiver.Set_Tone(dToneHz, 1000.0 / (sCase.dGainQ > 1.0 ? sCase.dGainQ : 1.0));
  // The mirror about the receiver's tuning.
  const double dCapture = double(clPath.Step().llCapture);
  const long lImage = std::lround((2.0 * dCapture - dToneHz - double(sPlan.llGridStart)) / dBin);
  ASSERT_GT(lImage, 40);
  ASSERT_LT(lImage, long(sPlan.usPoints) - 40);

  constexpr size_t kResults = 8;
  clRunner.Run(clCollector, kResults, 1000000);
  ASSERT_EQ(clCollector.clResults.size(), kResults);
  double dTone = 0.0, dImage = 0.0, dFloor = 0.0;
  int iFloorBins = 0;
  // The first result is left out: the estimates settle over the stream.
  for (size_t r = 1; r < kResults; ++r)
  {
    const std::vector<float> &clValues = clCollector.clResults[r].clBlocks[0];
    dTone += std::pow(10.0, clValues[uiTone] / 10.0);
    dImage += std::pow(10.0, clValues[size_t(lImage)] / 10.0);
    for (long k = lImage - 40; k <= lImage + 40; ++k)
      if (std::labs(k - lImage) > 4)
      {
        dFloor += std::pow(10.0, clValues[size_t(k)] / 10.0);
        ++iFloorBins;
      }
  }
  dFloor = dFloor / iFloorBins * (kResults - 1);
  const double dFloorDbc = 10.0 * std::log10(dFloor / dTone);
  const double dImageDbc = 10.0 * std::log10(std::max(dImage - dFloor, 1e-30) / dTone);
  EXPECT_LT(dFloorDbc, -55.0); // the test can see an image at -60 dBc
  EXPECT_LT(dImageDbc, -60.0) << "floor " << dFloorDbc << " dBc";
}

INSTANTIATE_TEST_SUITE_P(CleanAndImbalanced, ImageOfATone,
                         testing::Values(ImageCase{"clean tone and noise", 1.0, 0.0, 0.0},
                                         ImageCase{"Q gain 0.9 and DC offsets", 0.9, 40.0, -25.0},
                                         ImageCase{"Q gain 1.12", 1.12, 0.0, 0.0}),
                         [](const testing::TestParamInfo<ImageCase> &sInfo)
                         {
                           std::string clstrName;
                           for (const char *p = sInfo.param.pszName; *p; ++p)
                             clstrName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return clstrName;
                         });
// A strong carrier anywhere in the band, through the correction alone: in a
// single tuning and in a sweep of three steps (dwells of 12288 samples at
// 1.953 MS/s), from full scale down, 100 Hz to the band's edge off the tuned
// frequency, on a receiver without DC. Whatever the correction takes out as
// DC (seen in I, which it only shifts) stands at the tuned frequency as a
// spur; it must stay under half of what the receiver's samples have in the
// bins beside the tuned frequency of a 2048-point transform: the floor, and
// near the carrier its skirt. From the first chunk on. A mean over a stretch
// keeps some 1 / (2 pi f T) of the carrier, which at full scale stood over
// the floor for seconds.
TEST(SdrCorrection, StrongCarrierAnywhereLeavesNoDcAtTheTunedFrequency)
{
  constexpr double kSigma = 3.0;
  constexpr uint32_t kN = 2048;
  // The floor's amplitude in one bin of a 2048-point Hamming transform.
  const double dFloor = kSigma * std::sqrt(2.0 * 1.36 / kN);
  // The carrier's own amplitude there, of a unit one dBins bins off the
  // tuned frequency: in the bins half a bin either side of it.
  const auto Skirt = [](double dBins)
  {
    double dMost = 0.0;
    for (double dBin : {-0.5, 0.5})
    {
      std::complex<double> cSum;
      double dWeights = 0.0;
      for (uint32_t n = 0; n < kN; ++n)
      {
        const double dW = 25.0 / 46.0 - 21.0 / 46.0 * std::cos(2.0 * M_PI * n / (kN - 1));
        cSum += dW * std::polar(1.0, 2.0 * M_PI * (dBins - dBin) * n / kN);
        dWeights += dW;
      }
      dMost = std::max(dMost, std::abs(cSum) / dWeights);
    }
    return dMost;
  };
  const struct
  {
    const char *pszName;
    double dRate;
    uint64_t ullSteps;
    uint32_t uiDwell; // samples of one dwell (sweeps)
    double dSeconds;
  } astTunings[] = {
      {"one tuning at 244 kS/s", 244140.625, 1, 0, 4.0},
      {"one tuning at 1.95 MS/s", 1953125.0, 1, 0, 1.5},
      {"three steps at 1.95 MS/s", 1953125.0, 3, 12288, 0.0},
  };
  for (const auto &stTuning : astTunings)
    for (double dAmplitude : {32000.0, 3200.0, 320.0})
      for (double dOffsetHz : {100.0, 1000.0, 4953.2, 40033.7, -0.45})
      {
        // A negative offset: that part of the sample rate (the band's edge).
        const double dHz = dOffsetHz > 0.0 ? dOffsetHz : dOffsetHz * stTuning.dRate;
        SCOPED_TRACE(testing::Message() << stTuning.pszName << ", amplitude " << dAmplitude << ", " << dHz << " Hz");
        CSdrCorrection clCorrection;
        clCorrection.Configure(0, uint64_t(stTuning.dRate), stTuning.ullSteps, stTuning.uiDwell);
        std::mt19937 clRandom(3);
        std::normal_distribution<double> clNoise(0.0, kSigma);
        constexpr uint32_t kChunk = 4096;
        std::vector<float> clIq(2 * size_t(kChunk)), clIn(2 * size_t(kChunk));
        const bool bSweep = stTuning.ullSteps > 1;
        const uint64_t ullTotal =
            bSweep ? uint64_t(stTuning.uiDwell) * 3 * 40 : uint64_t(stTuning.dSeconds * stTuning.dRate);
        // Within two bins of a swept step's tuned frequency the carrier is
        // one of those its step's DC tells from its own only over visits
        // (the sweep tests above): counted from the twentieth on.
        const uint64_t ullFrom = bSweep && std::fabs(dHz) < 2.0 * stTuning.dRate / kN ? 20 * 3 * stTuning.uiDwell : 0;
        double dWorst = 0.0;
        uint64_t ullWorstAt = 0;
        for (uint64_t ullSample = 0, ullDwell = 0; ullSample < ullTotal;)
        {
          uint32_t uiCount = kChunk;
          if (bSweep)
          {
            const uint64_t ullInDwell = ullSample % stTuning.uiDwell;
            if (ullInDwell == 0)
              clCorrection.Start_Dwell(ullDwell++ % 3);
            uiCount = uint32_t(std::min<uint64_t>(kChunk, stTuning.uiDwell - ullInDwell));
          }
          for (uint32_t i = 0; i < uiCount; ++i)
          {
            const double dPhase = 2.0 * M_PI * std::fmod(dHz * double(ullSample + i) / stTuning.dRate, 1.0);
            clIn[2 * i] = float(std::lround(dAmplitude * std::cos(dPhase) + clNoise(clRandom)));
            clIn[2 * i + 1] = float(std::lround(dAmplitude * std::sin(dPhase) + clNoise(clRandom)));
          }
          std::copy(clIn.begin(), clIn.begin() + 2 * long(uiCount), clIq.begin());
          clCorrection.Correct(clIq.data(), uiCount);
          // I is only shifted by the DC taken out: the receiver has none.
          for (uint32_t i = 0; i < uiCount && ullSample >= ullFrom; ++i)
          {
            const double dTaken = std::fabs(double(clIn[2 * i]) - double(clIq[2 * i]));
            if (dTaken > dWorst)
            {
              dWorst = dTaken;
              ullWorstAt = ullSample + i;
            }
          }
          ullSample += uiCount;
        }
        const double dOwn = std::max(dFloor, dAmplitude * Skirt(dHz / stTuning.dRate * kN));
        EXPECT_LT(dWorst, 0.5 * dOwn) << "at sample " << ullWorstAt;
      }
}

// A carrier a few hertz off a single tuning's frequency, through the
// correction alone: what the DC takes of it stays under 5 % of its amplitude
// (its level within 0.45 dB) once the DC's mean has run its time, also where
// the carrier turns by a whole number of turns from one of the DC's windowed
// blocks to the next (2.5 Hz for blocks of 0.4 s, which a mean over whole
// blocks would take in full) and inside the window's main lobe.
TEST(SdrCorrection, SingleTuningDcLeavesCarriersAFewHertzOff)
{
  constexpr double kRate = 244140.625, kAmplitude = 8000.0;
  for (double dHz : {1.0, -2.5, 5.0, 7.5, 12.0})
  {
    SCOPED_TRACE(dHz);
    CSdrCorrection clCorrection;
    clCorrection.Configure(0, uint64_t(kRate));
    std::mt19937 clRandom(8);
    std::normal_distribution<double> clNoise(0.0, 30.0);
    constexpr uint32_t kChunk = 6103; // 25 ms
    std::vector<float> clIq(2 * size_t(kChunk)), clIn(2 * size_t(kChunk));
    const uint64_t ullFrom = uint64_t(12.0 * kRate), ullTotal = uint64_t(16.0 * kRate);
    double dWorst = 0.0;
    for (uint64_t ullSample = 0; ullSample < ullTotal; ullSample += kChunk)
    {
      for (uint32_t i = 0; i < kChunk; ++i)
      {
        const double dPhase = 2.0 * M_PI * std::fmod(dHz * double(ullSample + i) / kRate, 1.0);
        clIn[2 * i] = float(kAmplitude * std::cos(dPhase) + clNoise(clRandom));
        clIn[2 * i + 1] = float(kAmplitude * std::sin(dPhase) + clNoise(clRandom));
      }
      clIq = clIn;
      clCorrection.Correct(clIq.data(), kChunk);
      if (ullSample >= ullFrom)
        for (uint32_t i = 0; i < kChunk; ++i)
          dWorst = std::max(dWorst, std::fabs(double(clIn[2 * i]) - double(clIq[2 * i])));
    }
    EXPECT_LT(dWorst, 0.05 * kAmplitude);
  }
}

// A single tuning whose stream loses samples now and then (missing packets,
// a full ring): each gap is a phase jump of every carrier, which a DC block
// spanning it would leave in the DC. Told of each gap, the correction keeps
// the receiver's own DC from carriers well away from it (beyond the blocks'
// main lobe) at any gap length and pace, in pieces of any size.
TEST(SdrCorrection, SingleTuningDcStaysTrueAcrossGapsInTheStream)
{
  constexpr double kRate = 244140.625, kAmplitude = 8000.0, kDcI = 120.0, kDcQ = -75.0;
  for (double dHz : {25.0, -40.0, 63.0, 150.0})
  {
    SCOPED_TRACE(dHz);
    CSdrCorrection clCorrection;
    clCorrection.Configure(0, uint64_t(kRate));
    std::mt19937 clRandom(11);
    std::normal_distribution<double> clNoise(0.0, 30.0);
    std::uniform_int_distribution<uint32_t> clPiece(900, 9000), clGap(1, 20000), clPace(150000, 300000);
    std::vector<float> clIq;
    uint64_t ullSample = 0, ullDelivered = 0, ullNextGap = clPace(clRandom);
    int iGaps = 0;
    while (ullDelivered < uint64_t(16.0 * kRate))
    {
      if (ullDelivered >= ullNextGap)
      {
        ullSample += clGap(clRandom); // these never arrive
        ullNextGap = ullDelivered + clPace(clRandom);
        clCorrection.Break();
        ++iGaps;
      }
      const uint32_t uiCount = clPiece(clRandom);
      clIq.resize(2 * size_t(uiCount));
      for (uint32_t i = 0; i < uiCount; ++i)
      {
        const double dPhase = 2.0 * M_PI * std::fmod(dHz * double(ullSample + i) / kRate, 1.0);
        clIq[2 * i] = float(kDcI + kAmplitude * std::cos(dPhase) + clNoise(clRandom));
        clIq[2 * i + 1] = float(kDcQ + kAmplitude * std::sin(dPhase) + clNoise(clRandom));
      }
      clCorrection.Correct(clIq.data(), uiCount);
      ullSample += uiCount;
      ullDelivered += uiCount;
    }
    ASSERT_GT(iGaps, 10);
    EXPECT_TRUE(clCorrection.Dc_Applied());
    // Noise over the DC's 8 s leaves some hundredths; a block over a gap
    // leaves tens.
    EXPECT_NEAR(clCorrection.Dc_I(), kDcI, 0.5);
    EXPECT_NEAR(clCorrection.Dc_Q(), kDcQ, 0.5);
  }
}

// A sweep whose dwells lose samples (packets lost or dropped: the data path
// tells each gap, and the dwell fills up with the samples after it): every
// carrier's phase jumps at a gap, which a window laid over it no longer holds
// off. A strong carrier near the tuned frequency or far off, in every step;
// gaps near a dwell's start, middle or end, anywhere, at the same place in
// every dwell, several, a long one, short ones; the samples handed over in
// uneven pieces. Each step's DC (whose error is the spur the correction
// leaves at the tuned frequency) stays within what the triangle leaves over
// the shortest stretch a dwell's DC is taken from: its longest unbroken one,
// half the dwell at the least (a dwell broken into shorter ones is left out),
// less the two parts of it the window may leave out at its end. The window
// leaves of a carrier that turns k times in it at most (2 / pi k)^2 of its
// amplitude, and of the noise some sigma sqrt(4 / 3L) in I and in Q.
TEST(SdrCorrection, SweptStepDcStaysTrueAcrossGapsInADwell)
{
  constexpr double kRate = 1953125.0, kAmplitude = 10000.0, kSigma = 1.0;
  constexpr uint32_t kDwell = 12288, kSteps = 3, kSweeps = 30, kFromSweep = 12, kRetune = 500;
  const double adDcI[kSteps] = {40.0, -75.0, 120.0}, adDcQ[kSteps] = {-25.0, 90.0, 15.0};
  struct StructGap
  {
    double dFrom, dTo; // where in the dwell, as parts of it (at random in between)
    uint32_t uiLost;   // samples that never arrive
  };
  const struct
  {
    const char *pszName;
    std::vector<StructGap> clGaps;
  } astPatterns[] = {
      {"near the start", {{0.0, 0.1, 1024}}},   {"near the middle", {{0.4, 0.6, 1024}}},
      {"near the end", {{0.9, 1.0, 1024}}},     {"anywhere", {{0.0, 1.0, 1024}}},
      {"always mid-dwell", {{0.5, 0.5, 1024}}}, {"three", {{0.0, 1.0, 1024}, {0.0, 1.0, 300}, {0.0, 1.0, 1024}}},
      {"a long one", {{0.3, 0.7, 20000}}},      {"short ones", {{0.0, 1.0, 16}, {0.0, 1.0, 16}, {0.0, 1.0, 64}}},
  };
  // The noise, drawn once; each piece takes it from a random place.
  std::mt19937 clNoiseRandom(5);
  std::normal_distribution<float> clNoise(0.0f, float(kSigma));
  std::vector<float> clNoiseTable(2 * 65536);
  for (float &f : clNoiseTable)
    f = clNoise(clNoiseRandom);
  for (double dHz : {3000.3, -3011.7, 150071.53})
    for (uint32_t uiSeed : {1u, 2u, 3u})
      for (const auto &stPattern : astPatterns)
      {
        SCOPED_TRACE(testing::Message() << dHz << " Hz, seed " << uiSeed << ", gaps " << stPattern.pszName);
        CSdrCorrection clCorrection;
        clCorrection.Configure(2048, uint64_t(kRate), kSteps, kDwell);
        std::mt19937 clRandom(uiSeed);
        std::uniform_int_distribution<uint32_t> clPiece(500, 5000), clNoiseAt(0, 65535 - 5000);
        std::uniform_real_distribution<double> clUnit(0.0, 1.0);
        const double dStart = clUnit(clRandom);
        std::vector<float> clIq;
        uint64_t ullSample = 0; // of the receiver's time
        uint32_t uiShortest = kDwell;
        double dWorst = 0.0;
        for (uint32_t uiSweep = 0; uiSweep < kSweeps; ++uiSweep)
          for (uint32_t uiStep = 0; uiStep < kSteps; ++uiStep)
          {
            clCorrection.Start_Dwell(uiStep);
            if (uiSweep >= kFromSweep)
              dWorst = std::max(dWorst,
                                std::hypot(clCorrection.Dc_I() - adDcI[uiStep], clCorrection.Dc_Q() - adDcQ[uiStep]));
            // The gaps' places (samples of the dwell before each) and their lengths.
            std::vector<std::pair<uint32_t, uint32_t>> clGaps;
            for (const StructGap &stGap : stPattern.clGaps)
            {
              const double dAt = stGap.dFrom + (stGap.dTo - stGap.dFrom) * clUnit(clRandom);
              clGaps.emplace_back(std::clamp<uint32_t>(uint32_t(dAt * kDwell), 1, kDwell - 1), stGap.uiLost);
            }
            std::sort(clGaps.begin(), clGaps.end());
            uint32_t uiLongest = 0, uiFrom = 0;
            for (const auto &pairGap : clGaps)
            {
              uiLongest = std::max(uiLongest, pairGap.first - uiFrom);
              uiFrom = pairGap.first;
            }
            uiLongest = std::max(uiLongest, kDwell - uiFrom);
            uiShortest = std::min(uiShortest, std::max(uiLongest, kDwell / 2));
            size_t nGap = 0;
            for (uint32_t uiDone = 0; uiDone < kDwell;)
            {
              while (nGap < clGaps.size() && uiDone == clGaps[nGap].first)
              {
                ullSample += clGaps[nGap++].second;
                clCorrection.Break();
              }
              uint32_t uiCount = std::min(clPiece(clRandom), kDwell - uiDone);
              if (nGap < clGaps.size())
                uiCount = std::min(uiCount, clGaps[nGap].first - uiDone);
              clIq.resize(2 * size_t(uiCount));
              // The carrier turned sample by sample from its exact phase.
              const double dPhase = 2.0 * M_PI * std::fmod(dStart + dHz * double(ullSample) / kRate, 1.0);
              const std::complex<double> cStep = std::polar(1.0, 2.0 * M_PI * dHz / kRate);
              std::complex<double> cCarrier = std::polar(kAmplitude, dPhase);
              const float *pfNoise = clNoiseTable.data() + 2 * size_t(clNoiseAt(clRandom));
              for (uint32_t i = 0; i < uiCount; ++i, cCarrier *= cStep)
              {
                clIq[2 * i] = float(adDcI[uiStep] + cCarrier.real()) + pfNoise[2 * i];
                clIq[2 * i + 1] = float(adDcQ[uiStep] + cCarrier.imag()) + pfNoise[2 * i + 1];
              }
              clCorrection.Correct(clIq.data(), uiCount);
              ullSample += uiCount;
              uiDone += uiCount;
            }
            ullSample += kRetune;
          }
        const double dStretch = uiShortest - 2.0 * kDwell / CSdrCorrection::kDwellKnots;
        const double dTurns = std::fabs(dHz) * dStretch / kRate;
        const double dBound =
            kAmplitude * std::pow(2.0 / (M_PI * dTurns), 2.0) + 4.0 * kSigma * std::sqrt(8.0 / (3.0 * dStretch));
        EXPECT_LE(dWorst, dBound) << "the spur at the tuned frequency: " << 20.0 * std::log10(dWorst / kAmplitude)
                                  << " dBc, at most " << 20.0 * std::log10(dBound / kAmplitude) << " dBc";
      }
}

// A swept step whose dwells all break into stretches shorter than half a
// dwell (several gaps in each, at random places) still gets its DC from
// them, within what the triangle leaves over the shortest of their longest
// stretches (the receiver's own DC left in would be far worse); the first
// dwell that comes whole then replaces them: from its next visit on the DC
// is within what a whole dwell leaves, which the broken ones' would not be.
TEST(SdrCorrection, SweptStepBrokenIntoShortStretchesTakesThemUntilAWholeDwell)
{
  constexpr double kRate = 1953125.0, kAmplitude = 10000.0, kSigma = 1.0, kHz = 30017.3;
  constexpr uint32_t kDwell = 12288, kSteps = 2, kBroken = 10, kSweeps = 14;
  const double adDcI[kSteps] = {40.0, -75.0}, adDcQ[kSteps] = {-25.0, 90.0};
  // What a triangle over dStretch samples leaves of the carrier and the noise.
  const auto Bound = [&](double dStretch)
  {
    dStretch -= 2.0 * kDwell / CSdrCorrection::kDwellKnots;
    return kAmplitude * std::pow(2.0 / (M_PI * kHz * dStretch / kRate), 2.0) +
           4.0 * kSigma * std::sqrt(8.0 / (3.0 * dStretch));
  };
  for (uint32_t uiSeed : {1u, 2u, 3u})
  {
    SCOPED_TRACE(testing::Message() << "seed " << uiSeed);
    CSdrCorrection clCorrection;
    clCorrection.Configure(2048, uint64_t(kRate), kSteps, kDwell);
    std::mt19937 clRandom(uiSeed);
    std::normal_distribution<double> clNoise(0.0, kSigma);
    std::uniform_int_distribution<int> clShift(-1000, 1000);
    std::vector<float> clIq(2 * size_t(kDwell));
    uint64_t ullSample = 0;
    uint32_t uiShortest = kDwell;
    for (uint32_t uiSweep = 0; uiSweep < kSweeps; ++uiSweep)
      for (uint32_t uiStep = 0; uiStep < kSteps; ++uiStep)
      {
        clCorrection.Start_Dwell(uiStep);
        const double dError = std::hypot(clCorrection.Dc_I() - adDcI[uiStep], clCorrection.Dc_Q() - adDcQ[uiStep]);
        if (uiSweep > 0)
        {
          EXPECT_TRUE(clCorrection.Dc_Applied()) << "sweep " << uiSweep;
          EXPECT_LE(dError, Bound(uiSweep <= kBroken ? uiShortest : kDwell)) << "sweep " << uiSweep;
        }
        // Gaps of 1024 samples near each quarter of a broken dwell.
        std::vector<uint32_t> clGaps;
        if (uiSweep < kBroken)
          for (uint32_t q = 1; q < 4; ++q)
            clGaps.push_back(uint32_t(int(q * kDwell / 4) + clShift(clRandom)));
        if (!clGaps.empty())
        {
          uint32_t uiLongest = kDwell - clGaps.back();
          for (size_t i = 0; i < clGaps.size(); ++i)
            uiLongest = std::max(uiLongest, clGaps[i] - (i > 0 ? clGaps[i - 1] : 0u));
          uiShortest = std::min(uiShortest, uiLongest);
        }
        uint32_t uiFrom = 0;
        for (size_t i = 0; i <= clGaps.size(); ++i)
        {
          const uint32_t uiTo = i < clGaps.size() ? clGaps[i] : kDwell;
          for (uint32_t n = uiFrom; n < uiTo; ++n, ++ullSample)
          {
            const double dPhase = 2.0 * M_PI * std::fmod(kHz * double(ullSample) / kRate, 1.0);
            clIq[2 * (n - uiFrom)] = float(adDcI[uiStep] + kAmplitude * std::cos(dPhase) + clNoise(clRandom));
            clIq[2 * (n - uiFrom) + 1] = float(adDcQ[uiStep] + kAmplitude * std::sin(dPhase) + clNoise(clRandom));
          }
          clCorrection.Correct(clIq.data(), uiTo - uiFrom);
          if (i < clGaps.size())
          {
            ullSample += 1024;
            clCorrection.Break();
          }
          uiFrom = uiTo;
        }
        ullSample += 500;
      }
  }
}

// A carrier 1 or 2 Hz off a single tuning's frequency that comes up with
// the data, at any phase, handed over in pieces of any size (the packets of
// the stream, the uneven pieces a busy machine reads): measured over results
// of 100 ms, it reads its power within 0.5 dB once the data since it came
// span some 5 s over its offset in hertz. The DC's running mean leaves some
// 1 / (pi f t) of it after t seconds of data, however the data came: the time
// counts samples, not results.
TEST(SdrCorrection, SingleTuningCarrierNearDcSettlesWithinTheDataTimeItsOffsetNeeds)
{
  constexpr double kRate = 244140.625, kAmplitude = 8000.0;
  constexpr uint32_t kResult = 24414; // 100 ms
  const struct
  {
    const char *pszName;
    uint32_t uiPiece; // 0: of random sizes up to 16384
  } astPieces[] = {{"packets", 1024}, {"pieces of 25 ms", 6103}, {"uneven pieces", 0}};
  for (double dHz : {1.0, -1.0, 2.0})
    for (const auto &stPieces : astPieces)
    {
      SCOPED_TRACE(testing::Message() << dHz << " Hz, " << stPieces.pszName);
      const uint64_t ullTotal = uint64_t(8.0 / std::fabs(dHz) * kRate);
      double dLatest = 0.0; // the latest data time a result was off by 0.5 dB or more
      for (int iPhase = 0; iPhase < 8; ++iPhase)
      {
        CSdrCorrection clCorrection;
        clCorrection.Configure(0, uint64_t(kRate));
        std::mt19937 clRandom(11 + iPhase);
        std::normal_distribution<double> clNoise(0.0, 30.0);
        std::uniform_int_distribution<uint32_t> clSize(1, 16384);
        std::vector<float> clIq;
        double dPower = 0.0;
        for (uint64_t ullSample = 0; ullSample < ullTotal;)
        {
          const uint32_t uiCount = uint32_t(
              std::min<uint64_t>(stPieces.uiPiece ? stPieces.uiPiece : clSize(clRandom), ullTotal - ullSample));
          clIq.resize(2 * size_t(uiCount));
          for (uint32_t i = 0; i < uiCount; ++i)
          {
            const double dPhase = 2.0 * M_PI * (std::fmod(dHz * double(ullSample + i) / kRate, 1.0) + iPhase / 8.0);
            clIq[2 * i] = float(kAmplitude * std::cos(dPhase) + clNoise(clRandom));
            clIq[2 * i + 1] = float(kAmplitude * std::sin(dPhase) + clNoise(clRandom));
          }
          clCorrection.Correct(clIq.data(), uiCount);
          for (uint32_t i = 0; i < uiCount; ++i, ++ullSample)
          {
            dPower += double(clIq[2 * i]) * clIq[2 * i] + double(clIq[2 * i + 1]) * clIq[2 * i + 1];
            if ((ullSample + 1) % kResult != 0)
              continue;
            const double dError = 10.0 * std::log10(dPower / kResult / (kAmplitude * kAmplitude));
            if (std::fabs(dError) >= 0.5)
              dLatest = std::max(dLatest, double(ullSample + 1) / kRate);
            dPower = 0.0;
          }
        }
      }
      std::printf("%.1f Hz, %s: within 0.5 dB after %.1f s of data\n", dHz, stPieces.pszName, dLatest);
      EXPECT_LE(dLatest, 5.5 / std::fabs(dHz));
    }
}

// A receiver whose I and Q are balanced, a carrier from full scale down at
// 940 Hz to 50 kHz off the tuned frequency, through the correction alone: the
// carrier's mirror about the tuned frequency stays under -60 dBc in every
// chunk, the first ones included (a gain taken from a few runs is 1 or 2 %
// off, an image near -45 dBc). One whose Q is 0.3 dB stronger has its own
// image at -35 dBc: the correction never makes it stronger, and takes it
// under -55 dBc within its first seconds (a single tuning) or sweeps.
TEST(SdrCorrection, ImageNeverAboveTheReceiversOwn)
{
  constexpr double kSigma = 3.0;
  const struct
  {
    const char *pszName;
    double dRate;
    uint64_t ullSteps;
    uint32_t uiDwell;
    double dSeconds;
  } astTunings[] = {
      {"one tuning at 244 kS/s", 244140.625, 1, 0, 3.0},
      {"three steps at 1.95 MS/s", 1953125.0, 3, 12288, 0.0},
  };
  for (const auto &stTuning : astTunings)
    for (double dGainQ : {1.0, std::pow(10.0, 0.3 / 20.0)})
      for (double dAmplitude : {32000.0, 3200.0})
        for (double dHz : {940.0, 5000.0, 50000.0})
        {
          SCOPED_TRACE(testing::Message() << stTuning.pszName << ", Q gain " << dGainQ << ", amplitude " << dAmplitude
                                          << ", " << dHz << " Hz");
          CSdrCorrection clCorrection;
          clCorrection.Configure(0, uint64_t(stTuning.dRate), stTuning.ullSteps, stTuning.uiDwell);
          std::mt19937 clRandom(4);
          std::normal_distribution<double> clNoise(0.0, kSigma);
          const bool bSweep = stTuning.ullSteps > 1;
          // A chunk is a dwell, or 16.8 ms of a single tuning: many turns
          // of the carrier, whose own skirt then leaves its mirror alone.
          const uint32_t kChunk = bSweep ? stTuning.uiDwell : 4096;
          // Hann window over a chunk, for the carrier and its mirror.
          std::vector<double> clWindow(kChunk);
          for (uint32_t i = 0; i < kChunk; ++i)
            clWindow[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / kChunk);
          std::vector<float> clIq(2 * size_t(kChunk));
          const uint64_t ullTotal =
              bSweep ? uint64_t(stTuning.uiDwell) * 3 * 60 : uint64_t(stTuning.dSeconds * stTuning.dRate);
          // The receiver's own image: (g - 1) / (g + 1) of the carrier.
          const double dOwnDbc = 20.0 * std::log10(std::max(1e-9, std::fabs(dGainQ - 1.0) / (dGainQ + 1.0)));
          double dWorst = -200.0, dLate = -200.0;
          uint64_t ullWorstAt = 0;
          for (uint64_t ullSample = 0, ullDwell = 0; ullSample < ullTotal;)
          {
            if (bSweep)
              clCorrection.Start_Dwell(ullDwell++ % 3);
            for (uint32_t i = 0; i < kChunk; ++i)
            {
              const double dPhase = 2.0 * M_PI * std::fmod(dHz * double(ullSample + i) / stTuning.dRate, 1.0);
              clIq[2 * i] = float(std::lround(dAmplitude * std::cos(dPhase) + clNoise(clRandom)));
              clIq[2 * i + 1] = float(std::lround(dGainQ * (dAmplitude * std::sin(dPhase) + clNoise(clRandom))));
            }
            clCorrection.Correct(clIq.data(), kChunk);
            std::complex<double> cCarrier, cMirror;
            for (uint32_t i = 0; i < kChunk; ++i)
            {
              const double dPhase = 2.0 * M_PI * std::fmod(dHz * double(i) / stTuning.dRate, 1.0);
              const std::complex<double> cSample(clIq[2 * i], clIq[2 * i + 1]),
                  cTurn(std::cos(dPhase), std::sin(dPhase));
              cCarrier += clWindow[i] * cSample * std::conj(cTurn);
              cMirror += clWindow[i] * cSample * cTurn;
            }
            const double dImage = 20.0 * std::log10(std::abs(cMirror) / std::abs(cCarrier));
            if (dImage > dWorst)
            {
              dWorst = dImage;
              ullWorstAt = ullSample;
            }
            if (ullSample >= ullTotal / 2)
              dLate = std::max(dLate, dImage);
            ullSample += kChunk;
          }
          EXPECT_LT(dWorst, std::max(dOwnDbc + 0.5, -60.0)) << "at sample " << ullWorstAt;
          EXPECT_LT(dLate, std::max(std::min(dOwnDbc + 0.5, -55.0), -60.0));
        }
}

// The job's spectra through the data path, a receiver (no DC, balanced)
// with noise and one carrier of amplitude dAmplitude at dOffsetBins bins of
// the grid from the tuned frequency of the middle step.
struct StructCarrierRun
{
  std::vector<std::vector<float>> clSpectra;
  StructSdrPlan sPlan{};
  double dZeroHz = 0.0; // the middle step's tuned frequency
  double dBinHz = 0.0;
  long Bin(double dHz) const { return std::lround((dHz - double(sPlan.llGridStart)) / dBinHz - 0.5); }
  // Power of the bins around dHz (+-1).
  double Power(size_t r, double dHz) const
  {
    const long lBin = Bin(dHz);
    double dPower = 0.0;
    for (long k = lBin - 1; k <= lBin + 1; ++k)
      dPower += std::pow(10.0, clSpectra[r][size_t(k)] / 10.0);
    return dPower;
  }
};

StructCarrierRun CarrierRun(double dRate, uint64_t ullSteps, double dOffsetBins, double dAmplitude, size_t ulResults)
{
  StructCarrierRun stRun;
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  int iRow = -1, iColumn = -1;
  for (int i : NormalRows(sDevice))
    if (std::fabs(sDevice.aFftRow[i].fSampleRateHz - dRate) < 1.0)
      iRow = i;
  EXPECT_GE(iRow, 0);
  if (iRow < 0)
    return stRun;
  const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
  for (int c = 0; c < 16; ++c)
    if (std::fabs(sRow.afResolutionHz[c] - dRate / 2048.0) < 0.01)
      iColumn = c;
  EXPECT_GE(iColumn, 0);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(uint64_t(dRate), 1024, 1700000000000, 9);
  clReceiver.Set_Noise(3.0);
  Runner clRunner(clPath, sDevice, sId, clReceiver, -10.5f);
  const double dSpan = ullSteps == 1 ? sRow.fMaxSpanHz : sRow.fMaxSpanHz * (double(ullSteps) - 0.5);
  const StructSdrJob sJob =
      Job(clCollector, 100000000, uint64_t(std::lround(dSpan)), uint16_t(iRow << 4 | iColumn), SdrJoin_Average);
  EXPECT_EQ(clRunner.Start(sJob), nullptr);
  stRun.sPlan = clPath.Plan();
  EXPECT_EQ(stRun.sPlan.ullSteps, ullSteps);
  StructSdrStep sStep;
  EXPECT_EQ(CSdrPlanning::Plan_Step(stRun.sPlan, sJob.sCfg, sDevice, sId, ullSteps / 2, sStep), nullptr);
  stRun.dBinHz = double(stRun.sPlan.ullGridWidth) / stRun.sPlan.usPoints;
  stRun.dZeroHz = double(sStep.llZero);
  clReceiver.Set_Tone(stRun.dZeroHz + dOffsetBins * stRun.dBinHz, dAmplitude);
  clRunner.Run(clCollector, ulResults, 100000000);
  EXPECT_EQ(clCollector.clResults.size(), ulResults);
  for (const Collector::Result &stResult : clCollector.clResults)
    stRun.clSpectra.push_back(stResult.clBlocks[0]);
  return stRun;
}

// A strong carrier 100 Hz to the band's edge off the tuned frequency, from
// full scale down, in a single tuning and in a sweep, through the data path:
// the bins at the tuned frequency hold no more than the receiver's samples
// put there, in the first results as in the later ones. What they put there
// is the carrier's skirt and the floor: near the carrier, what its mirror
// about the carrier holds; farther off, where the carrier sits on a bin and
// leaves nothing beyond its skirt, the floor beside the tuned frequency on
// the side away from it.
TEST(SdrCorrection, StrongCarrierAddsNothingAtTheTunedFrequency)
{
  const struct
  {
    const char *pszName;
    double dRate;
    uint64_t ullSteps;
  } astTunings[] = {
      {"one tuning, 119 Hz bins", 244140.625, 1},
      {"one tuning, 954 Hz bins", 1953125.0, 1},
      {"three steps, 954 Hz bins", 1953125.0, 3},
  };
  constexpr size_t kResults = 24;
  for (const auto &stTuning : astTunings)
    for (double dAmplitude : {32000.0, 3200.0})
      // Bins off the tuned frequency; -1: 100 Hz; -2: the band's edge.
      for (double dOffsetBins : {-1.0, 8.4, 40.513, 300.513, -2.0})
      {
        const double dBinHz = stTuning.dRate / 2048.0;
        double dBins = dOffsetBins;
        if (dOffsetBins == -1.0)
          dBins = 100.0 / dBinHz;
        SCOPED_TRACE(testing::Message() << stTuning.pszName << ", amplitude " << dAmplitude << ", " << dOffsetBins);
        // The edge: the last bins of the middle step's band, on a bin.
        if (dOffsetBins == -2.0)
        {
          const StructCarrierRun stProbe = CarrierRun(stTuning.dRate, stTuning.ullSteps, 0.0, 0.0, 1);
          ASSERT_EQ(stProbe.clSpectra.size(), 1u);
          const double dHalf =
              stTuning.ullSteps == 1 ? stProbe.sPlan.usPoints / 2.0 : double(stProbe.sPlan.uiStepBins) / 2.0;
          dBins = std::floor(dHalf) - 4.487;
        }
        const StructCarrierRun stRun = CarrierRun(stTuning.dRate, stTuning.ullSteps, dBins, dAmplitude, kResults);
        ASSERT_EQ(stRun.clSpectra.size(), kResults);
        const double dToneHz = stRun.dZeroHz + dBins * stRun.dBinHz;
        const bool bMirror = 2.0 * dBins * stRun.dBinHz < 0.25 * stRun.sPlan.ullGridWidth;
        const long lTuned = stRun.Bin(stRun.dZeroHz);
        double dTuned = 0.0, dOwn = 0.0, dFirstTuned = 0.0, dFirstOwn = 0.0;
        for (size_t r = 0; r < kResults; ++r)
        {
          const double dAt = stRun.Power(r, stRun.dZeroHz);
          double dRef = 0.0;
          if (bMirror)
            dRef = stRun.Power(r, 2.0 * dToneHz - stRun.dZeroHz);
          else
            for (long k = 10; k < 30; ++k)
              dRef += std::pow(10.0, stRun.clSpectra[r][size_t(lTuned - k)] / 10.0) * 3.0 / 20.0;
          dTuned += dAt;
          dOwn += dRef;
          if (r < 4)
          {
            dFirstTuned += dAt;
            dFirstOwn += dRef;
          }
        }
        const double dOver = 10.0 * std::log10(dTuned / dOwn), dFirstOver = 10.0 * std::log10(dFirstTuned / dFirstOwn);
        EXPECT_LT(dOver, 1.0);
        EXPECT_LT(dFirstOver, 1.5);
      }
}
} // namespace
} // namespace test_sdr_correction_cpp
