// The libairspy stand-in, loaded by soname: scripted receivers, the tone on
// the spectrum engine's grid, and the faults the plug-in tests rely on.
#include "AirspyStandinControl.h"
#include "MeasSpectrum.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libairspy/airspy.h>
#include <mutex>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace standin_libairspy_cpp
{

namespace
{
// The stand-in's functions bound by name, as the plug-in binds them.
struct StructApi
{
  // Set as soon as dlopen succeeds, before any name is bound, and kept for the life of the
  // process. SetUp tests this one pointer before each fixture test.
  void *pHandle = nullptr;
  // decltype takes each signature from the libairspy header without evaluating the function, so
  // these pointers add no link-time need for the library.
  decltype(&airspy_list_devices) list_devices = nullptr;
  decltype(&airspy_open_sn) open_sn = nullptr;
  decltype(&airspy_close) close = nullptr;
  decltype(&airspy_get_samplerates) get_samplerates = nullptr;
  decltype(&airspy_set_samplerate) set_samplerate = nullptr;
  decltype(&airspy_set_freq) set_freq = nullptr;
  decltype(&airspy_set_sample_type) set_sample_type = nullptr;
  decltype(&airspy_start_rx) start_rx = nullptr;
  decltype(&airspy_stop_rx) stop_rx = nullptr;
  decltype(&airspy_is_streaming) is_streaming = nullptr;
  decltype(&airspy_version_string_read) version_string_read = nullptr;

  // The && chain stops at the first name that is not found: the pointers after it stay null and
  // Load returns false.
  bool Load()
  {
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // library's symbols out of the lookups of libraries loaded afterwards.
    pHandle = ::dlopen("libairspy.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!pHandle)
      return false;
    // pfn is taken by reference so that the member itself is written. decltype(pfn) is therefore a
    // reference type, which has to be stripped before the cast.
    auto fnBind = [this](auto &pfn, const char *pszName)
    {
      pfn = reinterpret_cast<std::remove_reference_t<decltype(pfn)>>(::dlsym(pHandle, pszName));
      return pfn != nullptr;
    };
    return fnBind(list_devices, "airspy_list_devices") && fnBind(open_sn, "airspy_open_sn") &&
           fnBind(close, "airspy_close") && fnBind(get_samplerates, "airspy_get_samplerates") &&
           fnBind(set_samplerate, "airspy_set_samplerate") && fnBind(set_freq, "airspy_set_freq") &&
           fnBind(set_sample_type, "airspy_set_sample_type") && fnBind(start_rx, "airspy_start_rx") &&
           fnBind(stop_rx, "airspy_stop_rx") && fnBind(is_streaming, "airspy_is_streaming") &&
           fnBind(version_string_read, "airspy_version_string_read");
  }
};

// One table per process, shared by the fixture tests and the callback in the death test.
StructApi &Api()
{
  static StructApi s_stApi;
  return s_stApi;
}

// Polls every 5 ms. The condition is tested before the clock, so one that already holds returns
// true at once; false means it still failed after iMs milliseconds.
bool WaitUntil(const std::function<bool()> &fnCondition, int iMs = 30000)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (!fnCondition())
  {
    if (clTimer.elapsed() > iMs)
      return false;
    QThread::msleep(5);
  }
  return true;
}

// Collects what the stream delivers.
struct StructSink
{
  // Guards clSamples, which the callback fills while the test thread polls Pairs().
  std::mutex clLock;
  std::vector<float> clSamples; // I/Q as float, up to uiWanted pairs
  // Left at 0, the sink keeps no samples and only counts transfers. It is a plain field that the
  // callback reads, so set it before start_rx.
  size_t uiWanted = 0;
  // Counts bad transfers as well as good ones.
  std::atomic<int> iTransfers{0};
  std::atomic<int> iBad{0};
  std::atomic<int> iStopAfter{-1}; // non-zero return after this many transfers

  // Static because the library takes a plain function pointer; the sink comes back through ctx,
  // the last argument given to start_rx.
  static int Callback(airspy_transfer *pTransfer)
  {
    auto *pSink = static_cast<StructSink *>(pTransfer->ctx);
    // Keeps this transfer's own number for the stop test below.
    const int iCount = ++pSink->iTransfers;
    if (pTransfer->sample_count <= 0 || !pTransfer->samples || pTransfer->sample_type != AIRSPY_SAMPLE_INT16_IQ)
      ++pSink->iBad;
    else
    {
      const std::lock_guard<std::mutex> clLock(pSink->clLock);
      const auto *psSamples = static_cast<const int16_t *>(pTransfer->samples);
      // sample_count is in I/Q pairs, hence the factor 2. With 65536 pairs wanted, copying stops
      // at 131072 floats, even in the middle of a transfer, and the rest is dropped.
      for (int i = 0; i < 2 * pTransfer->sample_count && pSink->clSamples.size() < 2 * pSink->uiWanted; ++i)
        pSink->clSamples.push_back(float(psSamples[i]));
    }
    // With iStopAfter 2, transfer 1 returns 0 and transfer 2 returns 1. The default of -1 never
    // asks for a stop.
    return pSink->iStopAfter >= 0 && iCount >= pSink->iStopAfter ? 1 : 0;
  }
  size_t Pairs()
  {
    const std::lock_guard<std::mutex> clGuard(clLock);
    return clSamples.size() / 2;
  }
};

class AirspyStandinTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    AirspyStandin::ControlFile();
    ASSERT_TRUE(Api().Load()) << ::dlerror();
  }
  void SetUp() override { ASSERT_TRUE(Api().pHandle); }
  // Replaces the test's script with an empty one, also after a failed assertion, so that a
  // scripted fault does not reach the next test.
  void TearDown() override { AirspyStandin::Script({}); }
};

TEST_F(AirspyStandinTest, ListsTheScriptedSerialsAndRates)
{
  // Serials are read as hexadecimal: 00000000000000a5 is the receiver opened as 0xA5 below.
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "1111222233334444,00000000000000a5"}, {"rates", "6000000,3000000"}}));
  uint64_t aullSerials[32] = {};
  ASSERT_EQ(Api().list_devices(aullSerials, 32), 2);
  EXPECT_EQ(aullSerials[0], 0x1111222233334444ull);
  EXPECT_EQ(aullSerials[1], 0xA5ull);
  EXPECT_EQ(Api().list_devices(aullSerials, 1), 1) << "no more than the room given";

  airspy_device *pDevice = nullptr;
  EXPECT_EQ(Api().open_sn(&pDevice, 0x99), AIRSPY_ERROR_NOT_FOUND);
  ASSERT_EQ(Api().open_sn(&pDevice, 0xA5), AIRSPY_SUCCESS);
  uint32_t aulRates[32] = {};
  // A length of 0 asks for the number of rates, which arrives in the first element; the second
  // call, with that length, overwrites it with the rates.
  ASSERT_EQ(Api().get_samplerates(pDevice, aulRates, 0), AIRSPY_SUCCESS);
  ASSERT_EQ(aulRates[0], 2u);
  ASSERT_EQ(Api().get_samplerates(pDevice, aulRates, 2), AIRSPY_SUCCESS);
  EXPECT_EQ(aulRates[0], 6000000u);
  EXPECT_EQ(aulRates[1], 3000000u);
  EXPECT_EQ(Api().set_samplerate(pDevice, 2500000), AIRSPY_ERROR_INVALID_PARAM) << "not a rate of this receiver";
  EXPECT_EQ(Api().set_samplerate(pDevice, 1), AIRSPY_SUCCESS) << "an index into the list";
  char acVersion[64] = {};
  ASSERT_EQ(Api().version_string_read(pDevice, acVersion, sizeof acVersion), AIRSPY_SUCCESS);
  EXPECT_STRNE(acVersion, "");
  EXPECT_EQ(Api().close(pDevice), AIRSPY_SUCCESS);

  ASSERT_TRUE(AirspyStandin::Script({{"serials", "none"}}));
  EXPECT_EQ(Api().list_devices(aullSerials, 32), 0);
}

TEST_F(AirspyStandinTest, ToneAppearsTwoHundredKilohertzAboveTheCentre)
{
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "a5"}, {"tone_hz", "100200000"}}));
  airspy_device *pDevice = nullptr;
  ASSERT_EQ(Api().open_sn(&pDevice, 0xA5), AIRSPY_SUCCESS);
  // Callback counts any other sample type as bad and stores nothing from it, so the wait for
  // samples would run out.
  ASSERT_EQ(Api().set_sample_type(pDevice, AIRSPY_SAMPLE_INT16_IQ), AIRSPY_SUCCESS);
  ASSERT_EQ(Api().set_samplerate(pDevice, 10000000), AIRSPY_SUCCESS);
  ASSERT_EQ(Api().set_freq(pDevice, 100000000), AIRSPY_SUCCESS);
  StructSink stSink;
  // 65536 pairs, which is 16 blocks of 4096, the same sizes the engine is configured with below.
  stSink.uiWanted = 4096 * 16;
  ASSERT_EQ(Api().start_rx(pDevice, &StructSink::Callback, &stSink), AIRSPY_SUCCESS);
  EXPECT_EQ(Api().is_streaming(pDevice), AIRSPY_TRUE);
  ASSERT_TRUE(WaitUntil([&] { return stSink.Pairs() >= stSink.uiWanted; }));
  // The stream has to end before clSamples is read without its lock, and before stSink goes out of
  // scope.
  EXPECT_EQ(Api().stop_rx(pDevice), AIRSPY_SUCCESS);
  EXPECT_NE(Api().is_streaming(pDevice), AIRSPY_TRUE);
  EXPECT_EQ(Api().close(pDevice), AIRSPY_SUCCESS);
  EXPECT_EQ(stSink.iBad, 0);

  CMeasSpectrum clEngine;
  clEngine.Configure(4096 * 16, 4096, 16, false);
  std::vector<float> clDb(4096);
  ASSERT_EQ(
      clEngine.Compute(stSink.clSamples.data(), uint32_t(stSink.uiWanted), 10000000, clDb.data(), 4096, nullptr, 0),
      Spectrum_Complete);
  const auto itPeak = std::max_element(clDb.begin(), clDb.end());
  const int iBin = int(itPeak - clDb.begin());
  // 200 kHz at 10 MS/s and 4096 bins is 81.92 bins above the centre bin.
  EXPECT_NEAR(iBin - 2048, 82, 1);
  std::vector<float> clOthers(clDb);
  // Cuts out up to 16 bins around the peak, clamped to the array, so the tone's own skirt does not
  // count as noise. A peak at 2130 removes 2122 to 2137 and leaves 4080 bins.
  clOthers.erase(clOthers.begin() + std::max(0, iBin - 8), clOthers.begin() + std::min(4096, iBin + 8));
  // Puts the median in the middle position without sorting the rest. Unlike a mean, it is hardly
  // moved by a few strong bins.
  std::nth_element(clOthers.begin(), clOthers.begin() + long(clOthers.size() / 2), clOthers.end());
  EXPECT_GT(*itPeak - clOthers[clOthers.size() / 2], 30.0f) << "a tone over noise, not noise alone";
}

TEST_F(AirspyStandinTest, UnplugStallAndBadTransfersAsScripted)
{
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "a5,b6"}}));
  airspy_device *pDevice = nullptr;
  ASSERT_EQ(Api().open_sn(&pDevice, 0xA5), AIRSPY_SUCCESS);
  ASSERT_EQ(Api().set_sample_type(pDevice, AIRSPY_SAMPLE_INT16_IQ), AIRSPY_SUCCESS);
  ASSERT_EQ(Api().set_samplerate(pDevice, 10000000), AIRSPY_SUCCESS);
  StructSink stSink;
  ASSERT_EQ(Api().start_rx(pDevice, &StructSink::Callback, &stSink), AIRSPY_SUCCESS);
  // Shows that the stream delivers before the stall is scripted.
  ASSERT_TRUE(WaitUntil([&] { return stSink.iTransfers >= 3; }));

  // Stall: the stream stays "streaming" but delivers nothing.
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "a5,b6"}, {"stall", "1"}}));
  // The stream reads the script before each transfer: the one under way when
  // it changed may still arrive, no other (dozens would, streaming).
  // Ten transfers' times held back by the stall (the stand-in counts each one
  // it did not deliver) prove the stream ran on while nothing arrived.
  const int iStalledAt = stSink.iTransfers;
  // The test compares against this starting value, so it does not depend on the counter being zero
  // here.
  const uint64_t ullStalledBefore = AirspyStandin::Stats().ullStalled;
  ASSERT_TRUE(WaitUntil([&] { return AirspyStandin::Stats().ullStalled >= ullStalledBefore + 10; }));
  EXPECT_LE(stSink.iTransfers, iStalledAt + 1);
  EXPECT_EQ(Api().is_streaming(pDevice), AIRSPY_TRUE);

  // Bad transfers: as many as scripted, then good ones again.
  const int iBadBefore = AirspyStandin::Stats().iBadTransfers;
  // bad_transfers is a running total, not a number still to come, hence the count so far plus 2.
  // This script has no stall entry, so delivery resumes as well.
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "a5,b6"}, {"bad_transfers", std::to_string(iBadBefore + 2)}}));
  // One late transfer may already be among the five, which leaves at least four new ones: the two
  // bad and at least two good to show that the bad ones ended.
  ASSERT_TRUE(WaitUntil([&] { return stSink.iTransfers >= iStalledAt + 5; }));
  EXPECT_EQ(stSink.iBad, 2);

  // Unplug: gone from the list, the stream ends, reopening fails.
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "a5,b6"}, {"unplug", "a5"}}));
  // No stop_rx is called here; the unplugging alone must end the stream.
  ASSERT_TRUE(WaitUntil([&] { return Api().is_streaming(pDevice) != AIRSPY_TRUE; }));
  uint64_t aullSerials[32] = {};
  ASSERT_EQ(Api().list_devices(aullSerials, 32), 1);
  EXPECT_EQ(aullSerials[0], 0xB6u);
  // The handle is still open, so the call reports a USB error, while opening the serial again
  // gives NOT_FOUND. The handle still has to be closed.
  EXPECT_EQ(Api().set_freq(pDevice, 100000000), AIRSPY_ERROR_LIBUSB);
  EXPECT_EQ(Api().close(pDevice), AIRSPY_SUCCESS);
  EXPECT_EQ(Api().open_sn(&pDevice, 0xA5), AIRSPY_ERROR_NOT_FOUND);

  // Plugged back in: it opens and streams again.
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "a5,b6"}}));
  ASSERT_EQ(Api().open_sn(&pDevice, 0xA5), AIRSPY_SUCCESS);
  EXPECT_EQ(Api().close(pDevice), AIRSPY_SUCCESS);
}

TEST_F(AirspyStandinTest, NonZeroCallbackReturnEndsTheStream)
{
  ASSERT_TRUE(AirspyStandin::Script({{"serials", "a5"}}));
  airspy_device *pDevice = nullptr;
  ASSERT_EQ(Api().open_sn(&pDevice, 0xA5), AIRSPY_SUCCESS);
  ASSERT_EQ(Api().set_sample_type(pDevice, AIRSPY_SAMPLE_INT16_IQ), AIRSPY_SUCCESS);
  StructSink stSink;
  stSink.iStopAfter = 2;
  ASSERT_EQ(Api().start_rx(pDevice, &StructSink::Callback, &stSink), AIRSPY_SUCCESS);
  ASSERT_TRUE(WaitUntil([&] { return Api().is_streaming(pDevice) != AIRSPY_TRUE; }));
  // Exactly 2: nothing is delivered after the non-zero return.
  EXPECT_EQ(stSink.iTransfers, 2);
  const StructAirspyStandinStats stBefore = AirspyStandin::Stats();
  // Closes without a stop_rx, since the callback's return value has already ended the stream.
  EXPECT_EQ(Api().close(pDevice), AIRSPY_SUCCESS);
  const StructAirspyStandinStats stAfter = AirspyStandin::Stats();
  EXPECT_EQ(stAfter.iCloses, stBefore.iCloses + 1);
  // Zero open receivers also relies on the earlier tests in this process having closed theirs.
  EXPECT_EQ(stAfter.iOpen, 0);
  EXPECT_EQ(stAfter.iStopsInCallback, 0);
}

// Uses no fixture, so the statement prepares the control file, the script and the bindings itself.
TEST(AirspyStandinDeath, StopFromInsideTheCallbackFails)
{
  // In this style the child process runs the test program afresh up to the death test, rather than
  // going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes only if the child dies and its stderr matches the text. The callback has no captures,
  // as a function pointer requires, so the device reaches it through a static. The sleep gives it
  // 30 seconds to run; if nothing dies by then, the statement finishes and the test fails.
  EXPECT_DEATH(
      {
        AirspyStandin::ControlFile();
        AirspyStandin::Script({{"serials", "a5"}});
        ASSERT_TRUE(Api().Load());
        airspy_device *pDevice = nullptr;
        Api().open_sn(&pDevice, 0xA5);
        Api().set_sample_type(pDevice, AIRSPY_SAMPLE_INT16_IQ);
        static airspy_device *s_pDevice = pDevice;
        Api().start_rx(
            pDevice, [](airspy_transfer *) { return Api().stop_rx(s_pDevice); }, nullptr);
        QThread::sleep(30);
      },
      "from inside the sample callback");
}
} // namespace
} // namespace standin_libairspy_cpp
