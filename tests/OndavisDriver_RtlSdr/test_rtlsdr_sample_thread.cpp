// The block callback of the sample thread and its conversion, driven directly
// with blocks of known bytes.
#include "QSampleThread.h"

#include <gtest/gtest.h>
#include <vector>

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
