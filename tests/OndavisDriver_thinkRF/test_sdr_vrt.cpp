// VITA-49 packets into the data path: which streams and packet types are
// taken, context fields, short and malformed packets, and the packet ring
// (stream-start identifiers, I/Q order, overwriting, the buffer wrap).
#include "DataPathTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_vrt_cpp
{

using namespace vrttest;
using Probe = CSdrDataPathProbe;

namespace
{
std::vector<char> Raw(std::initializer_list<uint32_t> clWords, size_t ulCut = 0)
{
  std::vector<char> clOut;
  for (uint32_t ulWord : clWords)
    PutBe32(clOut, ulWord);
  clOut.resize(clOut.size() - ulCut);
  return clOut;
}

EnumVrtResult Parse(CSdrDataPath &clPath, const std::vector<char> &clPacket, uint32_t ulStreamId)
{
  return clPath.Parse_Vrt(clPacket.data(), uint32_t(clPacket.size()), ulStreamId);
}

// A path that takes samples of stream-start identifier 1.
void Open(CSdrDataPath &clPath, bool bSwap = false)
{
  clPath.Restart_Stream();
  ASSERT_EQ(Parse(clPath, Extension(clPath.Stream_Start_Id(), bSwap), kStreamExtension), Vrt_Accepted);
}
} // namespace

TEST(SdrVrt, StreamsAndPacketTypes)
{
  CSdrDataPath clPath;
  ASSERT_TRUE(clPath.Is_Allocated());
  Open(clPath);
  const std::vector<char> clData = IfData({0x00010002}, false, 0, 0);
  const std::vector<char> clContext = Context(4, kStreamReceiver, 0, {});
  struct
  {
    const std::vector<char> *pPacket;
    uint32_t ulStreamId;
    EnumVrtResult eExpected;
  } const aCases[] = {
      {&clData, kStreamIfData, Vrt_Accepted},       {&clData, 0x90000005, Vrt_Ignored},
      {&clData, 0x90000006, Vrt_Ignored},           {&clData, 0x90000009, Vrt_Ignored},
      {&clData, 0x9000000E, Vrt_Ignored},           {&clData, 0x90000007, Vrt_Reconnect},
      {&clData, 0x90000008, Vrt_Reconnect},         {&clData, 0x9000000F, Vrt_Reconnect},
      {&clData, 0x12345678, Vrt_Reconnect},         {&clData, kStreamReceiver, Vrt_Reconnect},
      {&clData, kStreamExtension, Vrt_Reconnect},   {&clContext, kStreamIfData, Vrt_Reconnect},
      {&clContext, 0x90000005, Vrt_Reconnect},      {&clContext, kStreamReceiver, Vrt_Accepted},
      {&clContext, kStreamDigitizer, Vrt_Accepted}, {&clContext, kStreamExtension, Vrt_Reconnect},
  };
  for (const auto &sCase : aCases)
    EXPECT_EQ(Parse(clPath, *sCase.pPacket, sCase.ulStreamId), sCase.eExpected) << std::hex << sCase.ulStreamId;
}

TEST(SdrVrt, ContextFields)
{
  CSdrDataPath clPath;
  EXPECT_EQ(clPath.Reference_Level(), CSdrDataPath::kNoLevel);
  // Bandwidth (2 words), frequency offset (2 words), reference level, gain.
  const uint32_t ulIndicator = (1u << 29) | (1u << 26) | (1u << 24) | (1u << 23);
  EXPECT_EQ(Parse(clPath, Context(4, kStreamDigitizer, ulIndicator, {1, 2, 3, 4, 0xABCDFAC0, 0}), kStreamDigitizer),
            Vrt_Accepted);
  EXPECT_FLOAT_EQ(clPath.Reference_Level(), -10.5f); // lower half -1344 / 128
  EXPECT_EQ(Parse(clPath, Context(4, kStreamDigitizer, 1u << 24, {0x0000012C}), kStreamDigitizer), Vrt_Accepted);
  EXPECT_FLOAT_EQ(clPath.Reference_Level(), 2.34375f);
  // Other indicator bits are not looked at; no reference level keeps the last.
  EXPECT_EQ(Parse(clPath, Context(4, kStreamDigitizer, 0x0F7FFFFF & ~(1u << 24) & ~(1u << 23) & ~(1u << 26), {}),
                  kStreamDigitizer),
            Vrt_Accepted);
  EXPECT_FLOAT_EQ(clPath.Reference_Level(), 2.34375f);

  EXPECT_EQ(Parse(clPath, Extension(9, true), kStreamExtension), Vrt_Accepted);
  EXPECT_TRUE(clPath.Iq_Swapped());
  EXPECT_EQ(Parse(clPath, Context(5, kStreamExtension, 1u << 3, {0}), kStreamExtension), Vrt_Accepted);
  EXPECT_FALSE(clPath.Iq_Swapped());
  // Upper indicator bits of the extension context are not ours.
  EXPECT_EQ(Parse(clPath, Context(5, kStreamExtension, 0xFFFFFF00u, {}), kStreamExtension), Vrt_Accepted);
}

// An indicated field beyond the packet ends the session; a packet too short
// for any field is ignored.
TEST(SdrVrt, MalformedContexts)
{
  struct
  {
    const char *pszName;
    std::vector<char> clPacket;
    uint32_t ulStreamId;
    EnumVrtResult eExpected;
  } const aCases[] = {
      {"receiver frequency in one word", Context(4, kStreamReceiver, 1u << 27, {0}), kStreamReceiver, Vrt_Incompatible},
      {"receiver gain without a word", Context(4, kStreamReceiver, (1u << 27) | (1u << 23), {0, 0}), kStreamReceiver,
       Vrt_Incompatible},
      {"receiver frequency and gain", Context(4, kStreamReceiver, (1u << 27) | (1u << 23), {0, 0, 0}), kStreamReceiver,
       Vrt_Accepted},
      {"digitizer bandwidth cut", Context(4, kStreamDigitizer, 1u << 29, {0}), kStreamDigitizer, Vrt_Incompatible},
      {"digitizer level missing", Context(4, kStreamDigitizer, (1u << 26) | (1u << 24), {0, 0}), kStreamDigitizer,
       Vrt_Incompatible},
      {"digitizer gain missing", Context(4, kStreamDigitizer, (1u << 24) | (1u << 23), {0}), kStreamDigitizer,
       Vrt_Incompatible},
      {"extension swap missing", Context(5, kStreamExtension, 1u << 3, {}), kStreamExtension, Vrt_Incompatible},
      {"extension identifier missing", Context(5, kStreamExtension, (1u << 3) | (1u << 1), {0}), kStreamExtension,
       Vrt_Incompatible},
      {"extension bit 0 without a word", Context(5, kStreamExtension, (1u << 1) | 1u, {7}), kStreamExtension,
       Vrt_Incompatible},
      {"context without indicator", Raw({0x40000005, kStreamDigitizer, 0, 0, 0}), kStreamDigitizer, Vrt_Ignored},
      {"context cut inside the indicator", Raw({0x40000006, kStreamDigitizer, 0, 0, 0, 1u << 24}, 1), kStreamDigitizer,
       Vrt_Ignored},
      {"three bytes", Raw({0x40000006}, 1), kStreamDigitizer, Vrt_Ignored},
  };
  for (const auto &sCase : aCases)
  {
    CSdrDataPath clPath;
    EXPECT_EQ(Parse(clPath, sCase.clPacket, sCase.ulStreamId), sCase.eExpected) << sCase.pszName;
    EXPECT_EQ(clPath.Reference_Level(), CSdrDataPath::kNoLevel) << sCase.pszName; // nothing half taken
  }
}

// Upper half I, lower half Q, or the other way round when announced; a
// trailer word is no sample; a packet too short for its header and trailer
// carries no samples at all (it never wraps to a huge count).
TEST(SdrVrt, SampleWords)
{
  CSdrDataPath clPath;
  Open(clPath, true);
  ASSERT_EQ(Parse(clPath, IfData({0x00010002, 0xFFFF8000}, false, 0, 0), kStreamIfData), Vrt_Accepted);
  float fI = 0, fQ = 0;
  Probe::Sample(clPath, 0, fI, fQ);
  EXPECT_EQ(fI, 2.0f);
  EXPECT_EQ(fQ, 1.0f);
  Probe::Sample(clPath, 1, fI, fQ);
  EXPECT_EQ(fI, -32768.0f);
  EXPECT_EQ(fQ, -1.0f);

  Open(clPath, false);
  ASSERT_EQ(Parse(clPath, IfData({0x00010002, 3, 4, 5, 6}, true, 0, 0), kStreamIfData), Vrt_Accepted);
  Probe::Sample(clPath, 0, fI, fQ);
  EXPECT_EQ(fI, 1.0f);
  EXPECT_EQ(fQ, 2.0f);
  EXPECT_EQ(Probe::GetSlot(clPath, 0).uiCount, 5u); // five words and the trailer
  EXPECT_EQ(Probe::WriteIndex(clPath), 5u);

  // 20..23 bytes with a trailer (-1 samples), 20 or 24 bytes: nothing stored.
  const std::vector<char> clShort[] = {
      Raw({0x10000005, kStreamIfData, 0, 0, 0}),       Raw({0x14000005, kStreamIfData, 0, 0, 0}),
      Raw({0x14000006, kStreamIfData, 0, 0, 0, 0}, 1), Raw({0x14000006, kStreamIfData, 0, 0, 0, 0}, 3),
      Raw({0x14000006, kStreamIfData, 0, 0, 0, 0}),    Raw({0x10000005, kStreamIfData, 0, 0, 0, 7}, 1),
      Raw({0x10000004, kStreamIfData, 0, 0}),          Raw({0x1}, 3),
  };
  for (const std::vector<char> &clPacket : clShort)
  {
    EXPECT_EQ(Parse(clPath, clPacket, kStreamIfData), Vrt_Ignored) << clPacket.size();
    EXPECT_EQ(Probe::WriteIndex(clPath), 5u);
    EXPECT_EQ(Probe::CurrentSlot(clPath), 0u);
  }
  EXPECT_EQ(Parse(clPath, Raw({0x10000006, kStreamIfData, 0, 0, 0, 0x00070008}), kStreamIfData), Vrt_Accepted);
  EXPECT_EQ(Probe::WriteIndex(clPath), 6u);
}

// Only data of the current programming enters the ring.
TEST(SdrVrt, StreamStartIdentifier)
{
  CSdrDataPath clPath;
  const std::vector<char> clData = IfData({1, 2, 3}, false, 1700000000, 0);
  EXPECT_EQ(Parse(clPath, clData, kStreamIfData), Vrt_Ignored); // no extension context yet
  clPath.Restart_Stream();
  EXPECT_EQ(clPath.Stream_Start_Id(), 1u);
  EXPECT_EQ(Parse(clPath, Extension(0, false), kStreamExtension), Vrt_Accepted);
  EXPECT_EQ(Parse(clPath, clData, kStreamIfData), Vrt_Ignored); // the old stream
  EXPECT_EQ(Parse(clPath, Extension(1, false), kStreamExtension), Vrt_Accepted);
  EXPECT_EQ(Parse(clPath, clData, kStreamIfData), Vrt_Accepted);
  EXPECT_EQ(Probe::GetSlot(clPath, 0).uiStreamId, 1u);

  clPath.Restart_Stream(); // empties the ring
  EXPECT_EQ(Probe::WriteIndex(clPath), 0u);
  EXPECT_EQ(Probe::GetSlot(clPath, 0).uiCount, 0u);
  EXPECT_EQ(Parse(clPath, clData, kStreamIfData), Vrt_Ignored);
  clPath.Reset_Stream();
  EXPECT_EQ(clPath.Stream_Start_Id(), 0u);
  EXPECT_EQ(Parse(clPath, clData, kStreamIfData), Vrt_Ignored); // the old extension is forgotten too
}

// Packets are joined into slots of about 8192 samples; the slot time is that
// of its first packet; the last-data time is taken every fourth slot.
TEST(SdrVrt, SlotsAndLastDataTime)
{
  CSdrDataPath clPath;
  int64_t tNow = 5000;
  clPath.Set_Clock([&] { return tNow; });
  Open(clPath);
  CToneReceiver clReceiver(122070, 3000, 1700000000250, 3);
  clReceiver.Set_Trailer(false);
  for (int i = 0; i < 3; ++i)
    Parse(clPath, clReceiver.Next_Packet(), kStreamIfData);
  EXPECT_EQ(Probe::GetSlot(clPath, 0).uiCount, 9000u); // 3000 + 3000 + 3000: the slot was below 8192 twice
  EXPECT_EQ(clPath.Last_Data_Time(), 5000);            // slot 0
  EXPECT_FALSE(clPath.Is_Data_Lost(5999));
  EXPECT_TRUE(clPath.Is_Data_Lost(6000));
  tNow = 5900;
  for (int i = 0; i < 3 * 3; ++i) // slots 1, 2, 3
    Parse(clPath, clReceiver.Next_Packet(), kStreamIfData);
  EXPECT_EQ(clPath.Last_Data_Time(), 5000);
  Parse(clPath, clReceiver.Next_Packet(), kStreamIfData); // slot 4
  EXPECT_EQ(Probe::CurrentSlot(clPath), 4u);
  EXPECT_EQ(clPath.Last_Data_Time(), 5900);
  EXPECT_FALSE(clPath.Is_Data_Lost(6000));

  CSdrDataPath clFresh;
  EXPECT_FALSE(clFresh.Is_Data_Lost(INT64_MAX)); // no data yet: nothing lost
}

// Samples that went missing within the stream (packets missing by their
// count, a packet the receiver flags after lost samples) start a slot of
// their own marked as a break, which the correction is told of, however much
// room the slot before had left; packets in sequence join one slot.
TEST(SdrVrt, PacketAfterMissingSamplesStartsABreak)
{
  const struct
  {
    const char *pszName;
    uint32_t ulThirdCount;
    bool bLossFlag, bBreak;
  } aCases[] = {
      {"in sequence", 2, false, false},
      {"one packet missing", 3, false, true},
      {"fifteen packets missing", 1, false, true},
      {"flagged after lost samples", 2, true, true},
  };
  for (const auto &sCase : aCases)
  {
    SCOPED_TRACE(sCase.pszName);
    CSdrDataPath clPath;
    Open(clPath);
    const std::vector<uint32_t> clWords(100, 0x00010002);
    ASSERT_EQ(Parse(clPath, IfData(clWords, true, 0, 0, 0), kStreamIfData), Vrt_Accepted);
    ASSERT_EQ(Parse(clPath, IfData(clWords, true, 0, 0, 1), kStreamIfData), Vrt_Accepted);
    std::vector<char> clThird = IfData(clWords, true, 0, 0, sCase.ulThirdCount);
    if (sCase.bLossFlag) // the trailer's sample-loss indicator and its enable
      qToBigEndian<quint32>((1u << 24) | (1u << 12), clThird.data() + clThird.size() - 4);
    ASSERT_EQ(Parse(clPath, clThird, kStreamIfData), Vrt_Accepted);
    const Probe::Slot sFirst = Probe::GetSlot(clPath, 0), sSecond = Probe::GetSlot(clPath, 1);
    EXPECT_FALSE(sFirst.bBreak);
    EXPECT_EQ(sFirst.uiCount, sCase.bBreak ? 200u : 300u);
    EXPECT_EQ(sSecond.uiCount, sCase.bBreak ? 100u : 0u);
    EXPECT_EQ(sSecond.bBreak, sCase.bBreak);
  }
}

// Data that outruns the consumer overwrites the oldest samples; the slots
// that held them are marked used up first, so no slot ever points at samples
// of another packet.
TEST(SdrVrt, OverwrittenSlotsAreInvalidated)
{
  CSdrDataPath clPath;
  Open(clPath);
  constexpr uint32_t kPerPacket = 8190;
  std::map<uint64_t, uint32_t> clPacketAt; // stream position -> packet number
  std::vector<uint32_t> clWords(kPerPacket);
  uint64_t ullAbs = 0;
  uint32_t uiWrite = 0;
  const uint32_t uiPackets = CSdrDataPath::kBufferSamples / kPerPacket * 3 / 2;
  for (uint32_t uiPacket = 1; uiPacket <= uiPackets; ++uiPacket)
  {
    const uint32_t ulValue = uiPacket & 0x7FFF;
    std::fill(clWords.begin(), clWords.end(), ulValue << 16 | ulValue);
    if (uiWrite + kPerPacket >= CSdrDataPath::kBufferSamples)
    {
      ullAbs += CSdrDataPath::kBufferSamples - uiWrite;
      uiWrite = 0;
    }
    clPacketAt[ullAbs] = ulValue;
    ASSERT_EQ(Parse(clPath, IfData(clWords, false, 0, 0, uiPacket), kStreamIfData), Vrt_Accepted);
    ullAbs += kPerPacket;
    uiWrite += kPerPacket;
  }
  uint32_t uiLive = 0, uiUsedUp = 0;
  uint64_t ullUsedUpSamples = 0;
  for (uint32_t uiSlot = 0; uiSlot < CSdrDataPath::kSlots; ++uiSlot)
  {
    const Probe::Slot sSlot = Probe::GetSlot(clPath, uiSlot);
    if (sSlot.uiCount == 0)
      continue;
    if (sSlot.uiConsumed >= sSlot.uiCount)
    {
      ++uiUsedUp;
      ullUsedUpSamples += sSlot.uiCount;
      continue;
    }
    ++uiLive;
    for (uint32_t j = 0; j < sSlot.uiCount; j += 97)
    {
      const uint64_t ullPos = sSlot.ullAbsFirst + j;
      auto it = clPacketAt.upper_bound(ullPos);
      ASSERT_NE(it, clPacketAt.begin());
      --it;
      float fI = 0, fQ = 0;
      Probe::Sample(clPath, sSlot.uiFirst + j, fI, fQ);
      ASSERT_EQ(fI, float(it->second)) << "slot " << uiSlot << " sample " << j;
    }
  }
  EXPECT_GT(uiUsedUp, 0u);
  EXPECT_GT(uiLive, CSdrDataPath::kSlots / 4);
  // Nothing was taken: every overwritten sample counts as lost.
  const StructSdrStreamCounters sCounters = clPath.Stream_Counters();
  EXPECT_EQ(sCounters.ullOverwritten, ullUsedUpSamples);
  EXPECT_EQ(sCounters.ullSamples, uint64_t(uiPackets) * kPerPacket);
}

// Losses before the ring: gaps in the 4-bit packet count (modulo 16, not
// judged across a stream restart) and trailers reporting lost samples (the
// indicator counts only with its enable bit).
TEST(SdrVrt, LossCounters)
{
  constexpr uint32_t kSampleLoss = (1u << 24) | (1u << 12);
  auto fnPacket = [](uint32_t uiCount, uint32_t uiTrailer) {
    return Raw({(1u << 28) | (1u << 26) | (uiCount << 16) | 10u, kStreamIfData, 0, 0, 0, 1, 2, 3, 4, uiTrailer});
  };
  CSdrDataPath clPath;
  Open(clPath);
  struct
  {
    uint32_t uiCount;
    uint32_t uiTrailer;
  } const aPackets[] = {{0, 0},        {1, 0},         {2, kSampleLoss}, {5, 0},
                        {6, 1u << 12}, {15, 1u << 24}, {0, 0},           {1, kSampleLoss}};
  for (const auto &sPacket : aPackets)
    ASSERT_EQ(Parse(clPath, fnPacket(sPacket.uiCount, sPacket.uiTrailer), kStreamIfData), Vrt_Accepted);
  StructSdrStreamCounters sCounters = clPath.Stream_Counters();
  EXPECT_EQ(sCounters.ullPackets, 8u);
  EXPECT_EQ(sCounters.ullSamples, 8u * 4);
  EXPECT_EQ(sCounters.ullMissedPackets, 2u + 8); // 3, 4 and 7 to 14
  EXPECT_EQ(sCounters.ullLossPackets, 2u);

  Open(clPath); // a new stream starts its count anywhere
  ASSERT_EQ(Parse(clPath, fnPacket(9, 0), kStreamIfData), Vrt_Accepted);
  ASSERT_EQ(Parse(clPath, fnPacket(10, 0), kStreamIfData), Vrt_Accepted);
  sCounters = clPath.Stream_Counters();
  EXPECT_EQ(sCounters.ullPackets, 10u);
  EXPECT_EQ(sCounters.ullMissedPackets, 10u);
  EXPECT_EQ(sCounters.ullOverwritten, 0u);
}

// A block that straddles the buffer wrap is taken in two rounds of one call:
// the chunk before the wrap, then the one after it.
TEST(SdrVrt, BlockAcrossTheBufferWrap)
{
  using namespace datatest;
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(122070, 1000, 1700000000000, 7);
  clReceiver.Set_Trailer(false);
  clReceiver.Set_Noise(20.0);
  Runner clRunner(clPath, sDevice, sId, clReceiver, -20.0f);
  const StructSdrJob sJob = Job(clCollector, 100000003, 50000, 0x02, SdrJoin_Average);
  ASSERT_EQ(clRunner.Start(sJob), nullptr);
  const StructSdrPlan &sPlan = clPath.Plan();
  ASSERT_EQ(sPlan.uiBlockSamples, 12288u);
  const double dToneHz = double(sPlan.llGridStart) + 120.0 * double(sPlan.ullGridWidth) / sPlan.usPoints;
  clReceiver.Set_Tone(dToneHz, 3000.0);

  // Consumed after every packet up to 7812 packets: the current block then
  // holds 7812000 mod 12288 = 9120 samples and needs 3168 more.
  for (int i = 0; i < 7812; ++i)
  {
    clRunner.Feed(clReceiver.Next_Packet(), kStreamIfData);
    ASSERT_FALSE(clRunner.Drain());
  }
  ASSERT_EQ(Probe::StepConsumed(clPath), 9120u);
  const size_t ulResultsBefore = clCollector.clResults.size();
  // 3000 samples up to the wrap, the next packet starts the buffer again.
  for (int i = 0; i < 4; ++i)
    clRunner.Feed(clReceiver.Next_Packet(), kStreamIfData);
  const uint32_t uiWrapSlot = Probe::CurrentSlot(clPath);
  ASSERT_EQ(Probe::GetSlot(clPath, uiWrapSlot).uiFirst, 0u);

  EXPECT_EQ(clPath.Event_Data(), Data_StepDone);
  EXPECT_EQ(Probe::GetSlot(clPath, uiWrapSlot).uiConsumed, 168u);
  ASSERT_EQ(clCollector.clResults.size(), ulResultsBefore + 1);
  const std::vector<float> &clValues = clCollector.clResults.back().clBlocks[0];
  EXPECT_EQ(PeakBin(clValues), 120u);
  EXPECT_EQ(MissingBins(clValues), 0u);
}

// Garbled, cut and random packets on every stream while a job runs: nothing
// is read outside a packet, the ring stays consistent and the job goes on.
TEST(SdrVrt, GarbledPacketsAreHarmless)
{
  using namespace datatest;
  const StructSdrIdentity sId = Identity(false);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(122070, 300, 1700000000000, 13);
  clReceiver.Set_Noise(50.0);
  Runner clRunner(clPath, sDevice, sId, clReceiver, -20.0f);
  ASSERT_EQ(clRunner.Start(Job(clCollector, 100000000, 50000, 0x02, SdrJoin_All)), nullptr);

  std::mt19937 clRandom(99);
  const uint32_t aulStreams[] = {kStreamReceiver,  kStreamDigitizer, kStreamIfData,
                                 kStreamExtension, 0x90000005,       0x90000007};
  const std::vector<char> aclTemplates[] = {Digitizer(-20.0f), Extension(clPath.Stream_Start_Id(), false),
                                            Context(4, kStreamReceiver, (1u << 27) | (1u << 23), {1, 2, 3})};
  int iCounts[4] = {};
  for (int i = 0; i < 20000; ++i)
  {
    std::vector<char> clPacket;
    switch (clRandom() % 4)
    {
    case 0: // random bytes
      clPacket.resize(clRandom() % 64);
      for (char &c : clPacket)
        c = char(clRandom());
      break;
    case 1: // a context with flipped bytes and a cut
      clPacket = aclTemplates[clRandom() % 3];
      for (int j = 0; j < 3; ++j)
        clPacket[clRandom() % clPacket.size()] ^= char(1 + clRandom() % 255);
      clPacket.resize(clRandom() % (clPacket.size() + 1));
      break;
    default: // good data, sometimes cut or with a flipped header
      clPacket = clReceiver.Next_Packet();
      if (clRandom() % 4 == 0)
        clPacket.resize(clRandom() % clPacket.size());
      if (clRandom() % 8 == 0)
        clPacket[clRandom() % 4] ^= char(1 + clRandom() % 255);
      break;
    }
    const uint32_t ulStream = clRandom() % 3 ? kStreamIfData : aulStreams[clRandom() % 6];
    bool bReady = false;
    const EnumVrtResult eResult = clPath.Parse_Vrt(clPacket.data(), uint32_t(clPacket.size()), ulStream, &bReady);
    ++iCounts[eResult];
    ASSERT_LT(Probe::WriteIndex(clPath), CSdrDataPath::kBufferSamples);
    if (bReady)
    {
      ASSERT_FALSE(clRunner.Drain());
    }
  }
  EXPECT_TRUE(clPath.Has_Job());
  EXPECT_GT(iCounts[Vrt_Accepted], 200); // a garbled extension context changes the identifier
  EXPECT_GT(iCounts[Vrt_Ignored], 100);
  EXPECT_GT(iCounts[Vrt_Reconnect], 100);
  EXPECT_GT(iCounts[Vrt_Incompatible], 0);
  EXPECT_FALSE(clCollector.clResults.empty());
}

// While a job has samples to take, packets never overwrite them: a stalled
// consumer loses nothing while the ring has room, and once it is full every
// further packet is dropped and counted (not a silent overwrite). Taken
// afterwards, the oldest samples come first and the blocks follow each other
// without a gap up to the drop; the ring takes packets again as soon as it
// has room.
TEST(SdrVrt, FullRingDropsAndCountsWhatTheJobHasNotTaken)
{
  using namespace datatest;
  constexpr uint32_t kPerPacket = 8000;
  const StructSdrIdentity sId = Identity(false);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(122070, kPerPacket, 1700000000000, 5);
  clReceiver.Set_Noise(20.0);
  Runner clRunner(clPath, sDevice, sId, clReceiver, -20.0f);
  ASSERT_EQ(clRunner.Start(Job(clCollector, 100000003, 50000, 0x02, SdrJoin_Average)), nullptr);
  const uint64_t ullFirstSample = clReceiver.Samples_Sent();
  const uint32_t uiQ = clPath.Plan().uiBlockSamples;
  ASSERT_GT(uiQ, 0u);

  // A quarter of the buffer more than it holds, nothing taken.
  const uint32_t uiPackets = CSdrDataPath::kBufferSamples / kPerPacket * 5 / 4;
  for (uint32_t i = 0; i < uiPackets; ++i)
    ASSERT_NE(clRunner.Feed(clReceiver.Next_Packet(), kStreamIfData), Vrt_Reconnect);
  StructSdrStreamCounters sCounters = clPath.Stream_Counters();
  EXPECT_EQ(sCounters.ullOverwritten, 0u);
  EXPECT_EQ(sCounters.ullSamples + sCounters.ullRingFull, uint64_t(uiPackets) * kPerPacket);
  // Everything up to the ring's capacity was kept.
  EXPECT_GE(sCounters.ullSamples, uint64_t(CSdrDataPath::kBufferSamples) - 2 * kPerPacket);
  ASSERT_GT(sCounters.ullRingFull, 0u);
  const uint64_t ullKept = sCounters.ullSamples;

  ASSERT_FALSE(clRunner.Drain());
  const std::vector<Collector::Result> &clResults = clCollector.clResults;
  ASSERT_EQ(clResults.size(), ullKept / uiQ);
  const int64_t tFirst = 1700000000000 + int64_t(ullFirstSample * 1000 / 122070);
  EXPECT_NEAR(double(clResults.front().sRecord.tStart), double(tFirst), 1.0);
  for (size_t i = 1; i < clResults.size(); ++i)
  {
    const StructZynRecordResult &sPrevious = clResults[i - 1].sRecord;
    ASSERT_NEAR(double(clResults[i].sRecord.tStart), double(sPrevious.tStart + sPrevious.uiDurationMs), 1.0)
        << "result " << i;
  }

  // Room again: the next packets are kept, and the count stays.
  const uint64_t ullDropped = sCounters.ullRingFull;
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(clRunner.Feed(clReceiver.Next_Packet(), kStreamIfData), Vrt_Accepted);
  sCounters = clPath.Stream_Counters();
  EXPECT_EQ(sCounters.ullRingFull, ullDropped);
  EXPECT_EQ(sCounters.ullSamples, ullKept + 10 * kPerPacket);
  EXPECT_EQ(sCounters.ullOverwritten, 0u);
}

// A receiver's tone path for the ring's tests, ready for a job: a tone
// without noise, as the ring is what counts there (noise for several rings
// of samples took most of a test's time).
struct ToneRig
{
  explicit ToneRig(uint32_t uiPerPacket) : clReceiver(122070, uiPerPacket, 1700000000000, 3)
  {
    clReceiver.Set_Tone(100000003.0 + 7000.0, 3000.0);
  }
  StructSdrIdentity sId = datatest::Identity(false);
  StructZynSdrDevice sDevice = datatest::Device(sId);
  datatest::Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver;
  datatest::Runner clRunner{clPath, sDevice, sId, clReceiver, -20.0f};
};

// A job's consumer kept away by a busy machine while the stream ran a whole
// lap of the ring's slots (each slot it had taken used again, the one it
// stopped in last) goes on from the oldest samples: it takes every sample
// kept, in order, and the ring takes the stream again. Led to the newest
// slot first, it saw the end of the data where the oldest began and waited
// for good, while the ring, full of samples never taken, dropped every packet
// after: the receiver's results stopped with its stream running.
TEST(SdrVrt, ConsumerALapOfSlotsBehindGoesOnFromTheOldest)
{
  using namespace datatest;
  const struct
  {
    const char *pszName;
    uint32_t uiPackets; // fed while the consumer is away, each a slot of its own
  } aCases[] = {
      {"one lap, the last packet in the consumer's slot", CSdrDataPath::kSlots},
      {"one lap and a few more", CSdrDataPath::kSlots + 10},
      {"two laps", 2 * CSdrDataPath::kSlots},
  };
  for (const auto &sCase : aCases)
  {
    SCOPED_TRACE(sCase.pszName);
    ToneRig stRig(1024);
    Collector &clCollector = stRig.clCollector;
    CSdrDataPath &clPath = stRig.clPath;
    CToneReceiver &clReceiver = stRig.clReceiver;
    Runner &clRunner = stRig.clRunner;
    ASSERT_EQ(clRunner.Start(Job(clCollector, 100000003, 50000, 0x02, SdrJoin_Average)), nullptr);
    const uint32_t uiQ = clPath.Plan().uiBlockSamples;
    ASSERT_FALSE(clRunner.Run(clCollector, 2, 100000));
    ASSERT_FALSE(clRunner.Drain()); // all kept is taken: the consumer stops in the newest slot

    uint32_t uiPacket = 0;
    const auto fnFeed = [&]
    {
      std::vector<char> clPacket = clReceiver.Next_Packet();
      if (uiPacket++ & 1) // over range and not: no packet joins the slot before
        qToBigEndian<quint32>((1u << 25) | (1u << 13), clPacket.data() + clPacket.size() - 4);
      return clRunner.Feed(clPacket, kStreamIfData);
    };
    for (uint32_t i = 0; i < sCase.uiPackets; ++i)
      ASSERT_NE(fnFeed(), Vrt_Reconnect);
    StructSdrStreamCounters sCounters = clPath.Stream_Counters();
    EXPECT_EQ(sCounters.ullOverwritten, 0u);

    ASSERT_FALSE(clRunner.Drain());
    uint64_t ullWaiting = 0;
    for (uint32_t uiSlot = 0; uiSlot < CSdrDataPath::kSlots; ++uiSlot)
    {
      const Probe::Slot sSlot = Probe::GetSlot(clPath, uiSlot);
      if (sSlot.uiStreamId == clPath.Stream_Start_Id() && sSlot.uiConsumed < sSlot.uiCount)
        ullWaiting += sSlot.uiCount - sSlot.uiConsumed;
    }
    EXPECT_EQ(ullWaiting, 0u) << "samples kept and never taken";
    const std::vector<Collector::Result> &clResults = clCollector.clResults;
    EXPECT_EQ(uint64_t(clResults.size()) * uiQ + Probe::StepConsumed(clPath), sCounters.ullSamples);
    // Oldest first: up to the first drop the results follow each other.
    for (size_t i = 1; i < clResults.size(); ++i)
    {
      const StructZynRecordResult &sPrevious = clResults[i - 1].sRecord;
      ASSERT_NEAR(double(clResults[i].sRecord.tStart), double(sPrevious.tStart + sPrevious.uiDurationMs), 2.0)
          << "result " << i << " of " << clResults.size();
    }
    // The ring has room again: the stream is kept and measured.
    const size_t ulTaken = clResults.size();
    for (int i = 0; i < 20000 && clResults.size() < ulTaken + 2; ++i)
    {
      ASSERT_EQ(fnFeed(), Vrt_Accepted) << "packet " << i << " after the consumer came back";
      ASSERT_FALSE(clRunner.Drain());
    }
    EXPECT_GE(clResults.size(), ulTaken + 2);
    sCounters = clPath.Stream_Counters();
    EXPECT_EQ(sCounters.ullOverwritten, 0u);
  }
}

// Between two runs of a job (no job planned) the stream runs on and may
// overwrite samples the job had not taken, or reuse the oldest slots while
// their samples are still there. Every sample stored is then taken, still
// waiting or counted as overwritten; the oldest slot left after such a hole is
// marked a break (and no other one), and the next run goes on from there,
// oldest samples first, however far the stream ran meanwhile: a part of the
// ring, past its end, several times round, slots reused before the buffer.
TEST(SdrVrt, SamplesOverwrittenBeforeTheyWereTakenStartABreak)
{
  using namespace datatest;
  constexpr uint32_t kRing = CSdrDataPath::kBufferSamples;
  const struct
  {
    const char *pszName;
    uint32_t uiPerPacket;
    uint32_t uiPackets; // fed while no job is planned
    bool bAlternateOverRange;
    bool bLoss;
  } aCases[] = {
      {"a tenth of the ring", 8000, kRing / 8000 / 10, false, false},
      {"just past the ring", 8000, kRing / 8000 + 2, false, true},
      {"one and a half rings", 8000, kRing / 8000 * 3 / 2, false, true},
      {"three rings", 8000, kRing / 8000 * 3, false, true},
      {"odd packets, twice round", 5003, kRing / 5003 * 2 + 7, false, true},
      // Each packet a slot of its own: the slots go round before the buffer.
      {"slots reused, buffer not", 1024, CSdrDataPath::kSlots * 5 / 2, true, true},
  };
  for (const auto &sCase : aCases)
  {
    SCOPED_TRACE(sCase.pszName);
    ToneRig stRig(sCase.uiPerPacket);
    Collector &clCollector = stRig.clCollector;
    CSdrDataPath &clPath = stRig.clPath;
    CToneReceiver &clReceiver = stRig.clReceiver;
    Runner &clRunner = stRig.clRunner;
    const StructSdrJob sJob = Job(clCollector, 100000003, 50000, 0x02, SdrJoin_Average);
    ASSERT_EQ(clRunner.Start(sJob), nullptr);
    const uint32_t uiQ = clPath.Plan().uiBlockSamples;
    ASSERT_FALSE(clRunner.Run(clCollector, 2, 100000));
    ASSERT_EQ(clCollector.clResults.size(), 2u);
    clPath.End_Current_Job();

    uint32_t uiPacket = 0;
    auto fnFeed = [&]
    {
      std::vector<char> clPacket = clReceiver.Next_Packet();
      if (sCase.bAlternateOverRange && (uiPacket++ & 1)) // the trailer's over-range indicator and its enable
        qToBigEndian<quint32>((1u << 25) | (1u << 13), clPacket.data() + clPacket.size() - 4);
      ASSERT_EQ(clRunner.Feed(clPacket, kStreamIfData), Vrt_Accepted);
    };
    for (uint32_t i = 0; i < sCase.uiPackets; ++i)
      fnFeed();

    const StructSdrStreamCounters sCounters = clPath.Stream_Counters();
    EXPECT_EQ(sCounters.ullOverwritten > 0, sCase.bLoss);
    uint64_t ullWaiting = 0;
    uint32_t uiOldest = CSdrDataPath::kSlots, uiBreaks = 0;
    for (uint32_t uiSlot = 0; uiSlot < CSdrDataPath::kSlots; ++uiSlot)
    {
      const Probe::Slot sSlot = Probe::GetSlot(clPath, uiSlot);
      if (sSlot.uiStreamId != clPath.Stream_Start_Id() || sSlot.uiConsumed >= sSlot.uiCount)
        continue;
      ullWaiting += sSlot.uiCount - sSlot.uiConsumed;
      uiBreaks += sSlot.bBreak;
      if (uiOldest == CSdrDataPath::kSlots || sSlot.ullAbsFirst < Probe::GetSlot(clPath, uiOldest).ullAbsFirst)
        uiOldest = uiSlot;
    }
    ASSERT_LT(uiOldest, CSdrDataPath::kSlots);
    // Every sample is placed: taken by the two results, waiting or overwritten.
    EXPECT_EQ(sCounters.ullSamples, 2ull * uiQ + Probe::StepConsumed(clPath) + ullWaiting + sCounters.ullOverwritten);
    const Probe::Slot sOldest = Probe::GetSlot(clPath, uiOldest);
    EXPECT_EQ(sOldest.bBreak, sCase.bLoss);
    EXPECT_EQ(uiBreaks, sCase.bLoss ? 1u : 0u);

    // The next run of the job, on the stream as it runs (a new block): it
    // takes every sample waiting, oldest first, from the oldest left on, one
    // result after the other.
    const int iRestarts = clRunner.m_iRestarts;
    ASSERT_EQ(clRunner.Start(sJob), nullptr);
    ASSERT_EQ(clRunner.m_iRestarts, iRestarts);
    ASSERT_FALSE(clRunner.Drain());
    const std::vector<Collector::Result> &clResults = clCollector.clResults;
    ASSERT_EQ(clResults.size(), 2 + ullWaiting / uiQ) << "waiting samples not taken";
    EXPECT_EQ(Probe::StepConsumed(clPath), ullWaiting % uiQ);
    EXPECT_EQ(clResults[2].sRecord.tStart, sOldest.tPacket);
    // Whole milliseconds: a packet's time cut, a length rounded.
    for (size_t i = 3; i < clResults.size(); ++i)
    {
      const StructZynRecordResult &sPrevious = clResults[i - 1].sRecord;
      ASSERT_NEAR(double(clResults[i].sRecord.tStart), double(sPrevious.tStart + sPrevious.uiDurationMs), 2.0)
          << "result " << i;
    }
    // The ring takes the stream again, and the job goes on with it.
    const size_t ulTaken = clResults.size();
    for (int i = 0; i < 20000 && clResults.size() < ulTaken + 2; ++i)
    {
      fnFeed();
      ASSERT_FALSE(clRunner.Drain());
    }
    EXPECT_GE(clResults.size(), ulTaken + 2);
  }
}

} // namespace test_sdr_vrt_cpp
