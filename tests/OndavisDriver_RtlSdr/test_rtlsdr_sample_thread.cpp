// The block callback of the sample thread and its conversion, driven directly
// with blocks of known bytes.
#include "QSampleThread.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_rtlsdr_sample_thread_cpp
{

namespace
{
struct StructCallbackRig
{
  StructRtlSdrContext stContext;
  QWaitForMultipleObjects clWake;
  std::vector<float> aBuffer0, aBuffer1;

  explicit StructCallbackRig(uint32_t ulPairs, uint32_t ulSettle)
      : aBuffer0(size_t(ulPairs) * 2, -1.0f), aBuffer1(size_t(ulPairs) * 2, -1.0f)
  {
    stContext.pWake = &clWake;
    stContext.lWakeDataReady = clWake.CreateEvent(true);
    stContext.lWakeSampleEnded = clWake.CreateEvent(true);
    stContext.ulSettleCount = ulSettle;
    stContext.ulSamplesPerBlock = ulPairs;
    stContext.ulCapacity = ulPairs;
    stContext.lConversion.store(2);
    stContext.astBuffer[0].pfSamples = aBuffer0.data();
    stContext.astBuffer[1].pfSamples = aBuffer1.data();
    stContext.ullStep.store(3);
    stContext.ullStepStartHz.store(99000000);
    stContext.ullStepStopHz.store(100000000);
    stContext.ullRateSet.store(2048000);
    stContext.lGainSet.store(20);
  }
  ~StructCallbackRig()
  {
    stContext.astBuffer[0].pfSamples = nullptr;
    stContext.astBuffer[1].pfSamples = nullptr;
  }
  void Block(std::vector<uint8_t> aBytes)
  {
    QSampleThread::BlockCallback(aBytes.data(), uint32_t(aBytes.size()), &stContext);
  }
  uint32_t Filled() const
  {
    return (stContext.astBuffer[0].ulCount.load() ? 1 : 0) + (stContext.astBuffer[1].ulCount.load() ? 1 : 0);
  }
  bool Woken() { return clWake.Wait(0) == stContext.lWakeDataReady; }
};

TEST(RtlSdrSampleThread, ConversionTable)
{
  struct
  {
    const char *pszName;
    std::vector<uint8_t> aIn;
    std::vector<float> aOut;
  } const astCases[] = {
      {"all 128 gives zeros", {128, 128, 128, 128, 128, 128}, {0, 0, 0, 0, 0, 0}},
      {"I bytes of 0: means 0, raw values out", {0, 10, 0, 20, 0, 30}, {0, 10, 0, 20, 0, 30}},
      {"means over pairs without a zero byte", {100, 200, 110, 220, 0, 50}, {-5, -10, 5, 10, -105, -160}},
      {"one pair", {255, 1}, {0, 0}},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    std::vector<float> aOut(stCase.aIn.size(), 99.0f);
    RtlSdr_ConvertPairs(stCase.aIn.data(), uint32_t(stCase.aIn.size() / 2), aOut.data());
    for (size_t i = 0; i < aOut.size(); ++i)
      EXPECT_FLOAT_EQ(aOut[i], stCase.aOut[i]) << i;
  }
}

// The converter takes eight pairs per step and the rest one by one: at every
// length around that step, and over a tuner's block, it must give what the
// plain definition gives, bit for bit (zero bytes included, which leave
// their pair out of the means).
TEST(RtlSdrSampleThread, ConversionEqualsTheDefinitionAtEveryLength)
{
  std::mt19937 clRandom(11);
  std::vector<uint32_t> aulLengths;
  for (uint32_t ul = 0; ul <= 40; ++ul)
    aulLengths.push_back(ul);
  aulLengths.push_back(131072);
  for (const uint32_t ulPairs : aulLengths)
  {
    SCOPED_TRACE(ulPairs);
    std::vector<uint8_t> aIn(2 * size_t(ulPairs));
    for (uint8_t &uc : aIn)
      uc = clRandom() % 5 == 0 ? 0 : uint8_t(clRandom()); // many zero bytes
    uint64_t ullI = 0, ullQ = 0, ullCounted = 0;
    for (uint32_t i = 0; i < ulPairs; ++i)
      if (aIn[2 * i] != 0 && aIn[2 * i + 1] != 0)
      {
        ullI += aIn[2 * i];
        ullQ += aIn[2 * i + 1];
        ++ullCounted;
      }
    const float fMeanI = ullCounted ? float(double(ullI) / double(ullCounted)) : 0.0f;
    const float fMeanQ = ullCounted ? float(double(ullQ) / double(ullCounted)) : 0.0f;
    std::vector<float> aOut(aIn.size() + 1, 99.0f);
    RtlSdr_ConvertPairs(aIn.data(), ulPairs, aOut.data());
    for (uint32_t i = 0; i < ulPairs; ++i)
    {
      const float fI = float(aIn[2 * i]) - fMeanI, fQ = float(aIn[2 * i + 1]) - fMeanQ;
      ASSERT_EQ(std::memcmp(&aOut[2 * i], &fI, sizeof fI), 0) << "I of pair " << i;
      ASSERT_EQ(std::memcmp(&aOut[2 * i + 1], &fQ, sizeof fQ), 0) << "Q of pair " << i;
    }
    EXPECT_EQ(aOut.back(), 99.0f) << "nothing written past the last pair";
  }
}

TEST(RtlSdrSampleThread, SettleCountDropsBlocksAfterARetune)
{
  StructCallbackRig stRig(4, 3);
  stRig.stContext.ucState.store(RtlState_Settling);
  const std::vector<uint8_t> aBlock(8, 128);
  for (int i = 0; i < 3; ++i)
  {
    stRig.Block(aBlock);
    EXPECT_EQ(stRig.Filled(), 0u) << "block " << i << " is dropped";
  }
  EXPECT_EQ(stRig.stContext.ucState.load(), RtlState_Capturing);
  stRig.Block({130, 126, 130, 126, 130, 126, 130, 126});
  ASSERT_EQ(stRig.Filled(), 1u);
  EXPECT_TRUE(stRig.Woken());
  const StructRtlSdrBuffer &stBuffer = stRig.stContext.astBuffer[stRig.stContext.ucFill.load()];
  EXPECT_EQ(stBuffer.ulCount.load(), 4u);
  EXPECT_EQ(stBuffer.ullStep, 3u);
  EXPECT_EQ(stBuffer.ullStepStartHz, 99000000u);
  EXPECT_EQ(stBuffer.ullStepStopHz, 100000000u);
  EXPECT_EQ(stBuffer.ullRateHz, 2048000u);
  EXPECT_EQ(stBuffer.lGain, 20);
  EXPECT_GT(stBuffer.tTime, 0);
  EXPECT_FLOAT_EQ(stBuffer.pfSamples[0], 0.0f);
}

TEST(RtlSdrSampleThread, FullBuffersDropTheBlockAndWakeAgain)
{
  StructCallbackRig stRig(4, 1);
  stRig.stContext.ucState.store(RtlState_Capturing);
  const std::vector<uint8_t> aBlock(8, 128);
  stRig.Block(aBlock);
  stRig.Block(aBlock);
  ASSERT_EQ(stRig.Filled(), 2u);
  while (stRig.Woken())
  {
  }
  std::vector<uint8_t> aOther(8, 200);
  stRig.Block(aOther);
  EXPECT_TRUE(stRig.Woken()) << "the device thread is woken again";
  EXPECT_FLOAT_EQ(stRig.aBuffer0[0], 0.0f) << "a full buffer is not overwritten";
  EXPECT_FLOAT_EQ(stRig.aBuffer1[0], 0.0f);
}

TEST(RtlSdrSampleThread, OnlyTheCapturingStateKeepsBlocksAndSurplusBytesAreDropped)
{
  for (uint8_t ucState : {uint8_t(RtlState_Idle), uint8_t(RtlState_Stopping)})
  {
    StructCallbackRig stRig(4, 1);
    stRig.stContext.ucState.store(ucState);
    stRig.Block(std::vector<uint8_t>(8, 128));
    EXPECT_EQ(stRig.Filled(), 0u);
  }
  StructCallbackRig stRig(3, 1);
  stRig.stContext.ucState.store(RtlState_Capturing);
  stRig.Block(std::vector<uint8_t>(512, 128)); // a read length rounded up to 512
  EXPECT_EQ(stRig.stContext.astBuffer[stRig.stContext.ucFill.load()].ulCount.load(), 3u);
  EXPECT_EQ(RtlSdr_ReadLength(25600), 51200u);
  EXPECT_EQ(RtlSdr_ReadLength(28672), 57344u);
  EXPECT_EQ(RtlSdr_ReadLength(1000), 2048u);
}

TEST(RtlSdrSampleThread, UsbErrorTexts)
{
  EXPECT_STREQ(RtlSdr_UsbErrorText(-6), "Device bussy error");
  EXPECT_STREQ(RtlSdr_UsbErrorText(-4), "No device error");
  EXPECT_STREQ(RtlSdr_UsbErrorText(-99), "USB error");
  EXPECT_STREQ(RtlSdr_UsbErrorText(-42), "Error while recording");
}
} // namespace
} // namespace test_rtlsdr_sample_thread_cpp
