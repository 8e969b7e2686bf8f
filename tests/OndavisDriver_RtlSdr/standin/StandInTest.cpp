// The librtlsdr stand-in, loaded by its soname through the driver's binding:
// the scripted receivers, the samples it delivers and the faults it plays.
// Built once per variant (with and without the address functions).
#include "MeasSpectrum.h"
#include "QSampleThread.h"
#include "RtlSdrLibrary.h"
#include "StandInControl.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace StandInTest_cpp
{

namespace
{
// Drives the driver's librtlsdr binding against scripted receivers. The suite binds the library
// once; each test then gets its own folder and control file, and calls the library through the
// RtlSdr() table and the driver's address helpers. A test changes what is plugged in, or makes
// reads fail, by writing a new script, even from a second thread while a read is running. The
// default script lists an E4000 between two R820T receivers of equal serial, so lookups by serial
// and by order are both exercised.
class StandIn : public ::testing::Test
{
protected:
  // An empty text from the binding means success. The binding stays for the whole suite, so tests
  // share the loaded library and differ only in the control file they point it at.
  static void SetUpTestSuite() { ASSERT_TRUE(RtlSdr_Bind().isEmpty()); }

  void SetUp() override
  {
    // Creating the control object sets the environment variable to this test's folder, so it must
    // exist and have written its script before the first library call of the test.
    m_pControl = std::make_unique<CRtlSdrControl>(m_clDir.path());
    // Fields left empty fall back to defaults that follow the tuner: the third receiver names only
    // its manufacturer and still reports RTL2832U, while the E4000 reports RTL2838UHIDIR.
    m_pControl->Write(
        {QStringLiteral("DEVICES=R820T,SER-A;E4000,SER-B;R820T,SER-A,,Acme"), QStringLiteral("TONE_HZ=100200000")});
  }

  // Uses EXPECT because a fatal assertion cannot leave a function that returns a value. Callers
  // therefore check the handle for null themselves before they use it.
  rtlsdr_dev_t *Open(uint32_t ulIndex)
  {
    rtlsdr_dev_t *pDev = nullptr;
    EXPECT_EQ(RtlSdr().pfn_rtlsdr_open(&pDev, ulIndex), 0);
    return pDev;
  }

  QTemporaryDir m_clDir;
  std::unique_ptr<CRtlSdrControl> m_pControl;
};

TEST_F(StandIn, ListsTheScriptedReceiversWithTheirTunersAndTexts)
{
  const StructRtlSdrLibrary &stLib = RtlSdr();
  ASSERT_EQ(stLib.pfn_rtlsdr_get_device_count(), 3u);
  struct
  {
    const char *pszManufacturer, *pszProduct, *pszSerial;
    rtlsdr_tuner eTuner;
    int lGains;
  } const astExpected[] = {{"Realtek", "RTL2832U", "SER-A", RTLSDR_TUNER_R820T, 29},
                           {"Realtek", "RTL2838UHIDIR", "SER-B", RTLSDR_TUNER_E4000, 14},
                           {"Acme", "RTL2832U", "SER-A", RTLSDR_TUNER_R820T, 29}};
  for (uint32_t i = 0; i < 3; ++i)
  {
    // The string function takes no buffer lengths; callers of librtlsdr provide 256 bytes for each
    // text.
    char szM[256] = {}, szP[256] = {}, szS[256] = {};
    ASSERT_EQ(stLib.pfn_rtlsdr_get_device_usb_strings(i, szM, szP, szS), 0);
    EXPECT_STREQ(szM, astExpected[i].pszManufacturer);
    EXPECT_STREQ(szP, astExpected[i].pszProduct);
    EXPECT_STREQ(szS, astExpected[i].pszSerial);
    rtlsdr_dev_t *pDev = Open(i);
    ASSERT_NE(pDev, nullptr);
    EXPECT_EQ(stLib.pfn_rtlsdr_get_tuner_type(pDev), astExpected[i].eTuner);
    // A null buffer asks for the count alone; the second call fills a vector of that size. Both
    // calls must report the same number, 29 for the R820T and 14 for the E4000.
    EXPECT_EQ(stLib.pfn_rtlsdr_get_tuner_gains(pDev, nullptr), astExpected[i].lGains);
    std::vector<int> aGains(size_t(astExpected[i].lGains));
    EXPECT_EQ(stLib.pfn_rtlsdr_get_tuner_gains(pDev, aGains.data()), astExpected[i].lGains);
    EXPECT_TRUE(std::is_sorted(aGains.begin(), aGains.end()));
    rtlsdr_dev_t *pSecond = nullptr;
    EXPECT_EQ(stLib.pfn_rtlsdr_open(&pSecond, i), -6) << "an open receiver is busy";
    EXPECT_EQ(stLib.pfn_rtlsdr_close(pDev), 0);
  }
  char szS[256] = {};
  // Index 3 is one past the last of three receivers. The unwanted texts are passed as null.
  EXPECT_NE(stLib.pfn_rtlsdr_get_device_usb_strings(3, nullptr, nullptr, szS), 0);
}

TEST_F(StandIn, TheToneLandsTwoHundredKilohertzAboveTheCentre)
{
  const StructRtlSdrLibrary &stLib = RtlSdr();
  rtlsdr_dev_t *pDev = Open(0);
  ASSERT_NE(pDev, nullptr);
  ASSERT_EQ(stLib.pfn_rtlsdr_set_center_freq(pDev, 100000000), 0);
  ASSERT_EQ(stLib.pfn_rtlsdr_set_sample_rate(pDev, 2048000), 0);
  // The refused call must leave 2,048,000 in force, because the bin width expected below is
  // derived from it.
  EXPECT_NE(stLib.pfn_rtlsdr_set_sample_rate(pDev, 500000), 0) << "a rate the RTL2832U cannot make";
  // 32,768 pairs make 65,536 bytes and exactly 32 transforms of 1024 points, so the spectrum uses
  // the whole block with no remainder.
  constexpr uint32_t kPairs = 32768;
  constexpr uint32_t kFft = 1024;
  std::vector<uint8_t> aRaw(kPairs * 2);
  int lRead = 0;
  ASSERT_EQ(stLib.pfn_rtlsdr_read_sync(pDev, aRaw.data(), int(aRaw.size()), &lRead), 0);
  ASSERT_EQ(lRead, int(aRaw.size()));
  std::vector<float> aIq(kPairs * 2);
  RtlSdr_ConvertPairs(aRaw.data(), kPairs, aIq.data());
  CMeasSpectrum clSpectrum;
  clSpectrum.Configure(kPairs, kFft, kPairs / kFft, false);
  std::vector<float> aDb(kFft);
  ASSERT_EQ(clSpectrum.Compute(aIq.data(), kPairs, 2048000, aDb.data(), kFft, nullptr, 0), Spectrum_Complete);
  // The scripted tone at 100.2 MHz lies 200 kHz above the centre. With 2,048,000 / 1024 = 2000 Hz
  // per bin that is 100 bins above centre bin 512, so the peak is expected at bin 612.
  const size_t uiPeak = size_t(std::max_element(aDb.begin(), aDb.end()) - aDb.begin());
  EXPECT_EQ(uiPeak, kFft / 2 + 100) << "200 kHz at 2000 Hz per bin above the centre bin";
  stLib.pfn_rtlsdr_close(pDev);
}

TEST_F(StandIn, AsyncReadDeliversBlocksOfTheAskedLengthAtTheRateUntilCancelled)
{
  const StructRtlSdrLibrary &stLib = RtlSdr();
  rtlsdr_dev_t *pDev = Open(1);
  ASSERT_NE(pDev, nullptr);
  ASSERT_EQ(stLib.pfn_rtlsdr_set_sample_rate(pDev, 256000), 0);
  struct StructCounter
  {
    const StructRtlSdrLibrary *pLib;
    rtlsdr_dev_t *pDev;
    std::vector<uint32_t> aLengths;
  } stCounter{&stLib, pDev, {}};
  // The lambda captures nothing, so it converts to the C callback type; its state travels through
  // the context pointer. It cancels exactly once, at the fifth block, from inside the read that
  // delivers it.
  auto Callback = [](unsigned char *, uint32_t ulLength, void *pCtx)
  {
    auto *p = static_cast<StructCounter *>(pCtx);
    p->aLengths.push_back(ulLength);
    if (p->aLengths.size() == 5)
      p->pLib->pfn_rtlsdr_cancel_async(p->pDev);
  };
  // 51,200 bytes are 25,600 pairs: 100 ms at 256 kS/s.
  QElapsedTimer clTimer;
  clTimer.start();
  EXPECT_EQ(stLib.pfn_rtlsdr_read_async(pDev, Callback, &stCounter, 0, 51200), 0);
  // Five blocks last 500 ms nominally; the bound leaves one block of slack.
  EXPECT_GE(clTimer.elapsed(), 400) << "five blocks of 100 ms cannot come sooner";
  // Exactly five also shows that no further block arrives once the callback has cancelled.
  ASSERT_EQ(stCounter.aLengths.size(), 5u);
  for (uint32_t ulLength : stCounter.aLengths)
    EXPECT_EQ(ulLength, 51200u);

  // A length that is no multiple of 512 is replaced by the library's default.
  stCounter.aLengths.clear();
  // The list was cleared because the callback cancels only when its size reaches five; starting
  // from five, it would never cancel. The higher rate keeps the run short: 262,144 bytes are
  // 131,072 pairs, about 41 ms instead of 512 ms at 256 kS/s.
  ASSERT_EQ(stLib.pfn_rtlsdr_set_sample_rate(pDev, 3200000), 0);
  EXPECT_EQ(stLib.pfn_rtlsdr_read_async(pDev, Callback, &stCounter, 0, 51000), 0);
  ASSERT_FALSE(stCounter.aLengths.empty());
  EXPECT_EQ(stCounter.aLengths.front(), 262144u);
  stLib.pfn_rtlsdr_close(pDev);
}

TEST_F(StandIn, ReadErrorsAndUnplugEndReadsWithTheScriptedCodes)
{
  const StructRtlSdrLibrary &stLib = RtlSdr();
  uint32_t ulAddressB = 0;
  // The address is taken while the receiver is present, to be looked up again after each fault.
  ASSERT_EQ(RtlSdr_DeviceAddress(1, ulAddressB), 0);
  rtlsdr_dev_t *pDev = Open(1);
  ASSERT_NE(pDev, nullptr);
  ASSERT_EQ(stLib.pfn_rtlsdr_set_sample_rate(pDev, 256000), 0);
  struct StructRun
  {
    // Atomic because the callback counts during the read while the scripting thread polls the
    // value.
    std::atomic<int> lBlocks{0};
  } stRun;
  auto Callback = [](unsigned char *, uint32_t, void *pCtx) { ++static_cast<StructRun *>(pCtx)->lBlocks; };

  // -6 while the receiver stays: the read ends with it, and the receiver is still found.
  std::thread clFault(
      [this, &stRun]
      {
        // Waiting for two blocks makes sure the fault hits a read that is already running, not its
        // start.
        while (stRun.lBlocks.load() < 2)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A write replaces the whole script, so the receivers must be listed again; without them
        // they would count as unplugged.
        m_pControl->Write(
            {QStringLiteral("DEVICES=R820T,SER-A;E4000,SER-B;R820T,SER-A,,Acme"), QStringLiteral("READ_ERROR=-6")});
      });
  // This call blocks until the read ends, which is why the script has to change from another
  // thread.
  EXPECT_EQ(stLib.pfn_rtlsdr_read_async(pDev, Callback, &stRun, 0, 51200), -6);
  clFault.join();
  int lRead = 0;
  uint8_t aucBlock[1024];
  // The scripted error stays in force until the next write, so a synchronous read fails with the
  // same code.
  EXPECT_EQ(stLib.pfn_rtlsdr_read_sync(pDev, aucBlock, sizeof aucBlock, &lRead), -6);
  int lIndex = -1;
  EXPECT_EQ(RtlSdr_DeviceIndex(ulAddressB, lIndex), 0);
  EXPECT_EQ(lIndex, 1);

  // Unplugged during a read: -4, and the address no longer resolves.
  m_pControl->Write({QStringLiteral("DEVICES=R820T,SER-A;E4000,SER-B;R820T,SER-A,,Acme")});
  // Reset before the thread starts; the count left by the first read would let it unplug the
  // receiver at once.
  stRun.lBlocks = 0;
  std::thread clUnplug(
      [this, &stRun]
      {
        while (stRun.lBlocks.load() < 2)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The unplugged receiver keeps its line in the script but no longer counts, which leaves
        // two.
        m_pControl->Write({QStringLiteral("DEVICES=R820T,SER-A;E4000,SER-B,,,unplugged;R820T,SER-A,,Acme")});
      });
  EXPECT_EQ(stLib.pfn_rtlsdr_read_async(pDev, Callback, &stRun, 0, 51200), -4);
  clUnplug.join();
  EXPECT_EQ(stLib.pfn_rtlsdr_get_device_count(), 2u);
  const int lFound = RtlSdr_DeviceIndex(ulAddressB, lIndex);
  // Either an error or success with index -1 is accepted as "not found".
  EXPECT_TRUE(lFound != 0 || lIndex == -1);
  stLib.pfn_rtlsdr_close(pDev);

  // Plugged in again: present under a new identity with the address functions;
  // by serial without them (the same identity).
  m_pControl->Write({QStringLiteral("DEVICES=R820T,SER-A;E4000,SER-B;R820T,SER-A,,Acme")});
  uint32_t ulAgain = 0;
  ASSERT_EQ(RtlSdr_DeviceAddress(1, ulAgain), 0);
  // The null function pointer tells at run time which variant is loaded, so one test body serves
  // both.
  if (RtlSdr().pfn_rtlsdr_get_device_address)
    EXPECT_NE(ulAgain, ulAddressB);
  else
    EXPECT_EQ(ulAgain, ulAddressB);

  // A receiver that cannot be opened.
  m_pControl->Write({QStringLiteral("DEVICES=R820T,SER-A,,,noopen")});
  rtlsdr_dev_t *pDenied = nullptr;
  // Calls the library directly because Open() expects success. The handle must stay null after the
  // refusal.
  EXPECT_EQ(stLib.pfn_rtlsdr_open(&pDenied, 0), -3);
  EXPECT_EQ(pDenied, nullptr);
}

// Receivers 0 and 2 both carry SER-A, so the serial alone cannot tell them apart. Each must get
// its own address, and each address must lead back to the index it came from, in both variants.
TEST_F(StandIn, ReceiversOfEqualSerialKeepApartByTheirOrder)
{
  uint32_t ulFirst = 0, ulThird = 0;
  ASSERT_EQ(RtlSdr_DeviceAddress(0, ulFirst), 0);
  ASSERT_EQ(RtlSdr_DeviceAddress(2, ulThird), 0);
  EXPECT_NE(ulFirst, ulThird);
  int lIndex = -1;
  ASSERT_EQ(RtlSdr_DeviceIndex(ulThird, lIndex), 0);
  EXPECT_EQ(lIndex, 2);
  ASSERT_EQ(RtlSdr_DeviceIndex(ulFirst, lIndex), 0);
  EXPECT_EQ(lIndex, 0);
}

TEST_F(StandIn, OnlyTheFullVariantHasTheAddressFunctions)
{
  // RTLD_NOLOAD returns a handle only if the library is already loaded, so this inspects the very
  // module the driver bound. The handle still adds a reference, which dlclose gives back.
  void *pModule = ::dlopen("librtlsdr.so.0", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(pModule, nullptr);
  const bool bAddress = ::dlsym(pModule, "rtlsdr_get_device_address") != nullptr;
  const bool bIndex = ::dlsym(pModule, "rtlsdr_get_device_index") != nullptr;
  ::dlclose(pModule);
#ifdef ONDAVIS_EXPECT_ADDRESS_FUNCTIONS
  EXPECT_TRUE(bAddress && bIndex);
  EXPECT_NE(RtlSdr().pfn_rtlsdr_get_device_address, nullptr);
#else
  // Neither function may be exported here, not just one of them, and the driver must have left its
  // pointer null.
  EXPECT_FALSE(bAddress || bIndex);
  EXPECT_EQ(RtlSdr().pfn_rtlsdr_get_device_address, nullptr);
#endif
}
} // namespace
} // namespace StandInTest_cpp
