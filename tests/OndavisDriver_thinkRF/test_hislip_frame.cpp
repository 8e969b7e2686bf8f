// Framing of the ThinkRF channels: HiSLIP headers (with the bound on the
// payload a peer may announce) and VITA-49 packets on the data channel.
#include "HiSlipFrame.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_hislip_frame_cpp
{

namespace
{
// Checks two incremental parsers against hand-built bytes: HiSlip::Decode for message headers and
// Vrt::Frame for packets on the data channel. Header and Packet place their bytes with shifts
// instead of calling the code under test, so a byte-order mistake in the encoder can't hide the
// same mistake in the decoder. Both parsers are given what has arrived so far, and the case tables
// fix their answer: wait, take or skip the message, or give up on the stream.
std::vector<uint8_t> Bytes(std::initializer_list<int> lstBytes)
{
  std::vector<uint8_t> vec;
  for (int i : lstBytes)
    vec.push_back(uint8_t(i));
  return vec;
}

// Writes 16 bytes, the parameter and the length high byte first. The length is only announced: the
// caller appends the payload, so a case can promise more than it holds.
std::vector<uint8_t> Header(const char *pszPrologue, int iType, int iControl, uint32_t uiParameter, uint64_t ullLength)
{
  std::vector<uint8_t> vec = {uint8_t(pszPrologue[0]), uint8_t(pszPrologue[1]), uint8_t(iType), uint8_t(iControl)};
  for (int i = 3; i >= 0; --i)
    vec.push_back(uint8_t(uiParameter >> (8 * i)));
  for (int i = 7; i >= 0; --i)
    vec.push_back(uint8_t(ullLength >> (8 * i)));
  return vec;
}

TEST(HiSlipFrame, EncodedInitializeHasTheStandardLayout)
{
  uint8_t aucHeader[HiSlip::HeaderSize];
  HiSlip::EncodeHeader(aucHeader, HiSlip::Msg_Initialize, 0, 0x01003556, 8);
  const std::vector<uint8_t> vecExpected = Bytes({'H', 'S', 0, 0, 0x01, 0x00, 0x35, 0x56, 0, 0, 0, 0, 0, 0, 0, 8});
  EXPECT_EQ(std::vector<uint8_t>(aucHeader, aucHeader + HiSlip::HeaderSize), vecExpected);

  // Eight different length bytes expose a swapped order, and a parameter with its top bit set
  // exposes a sign extension.
  HiSlip::EncodeHeader(aucHeader, HiSlip::Msg_DataEnd, 1, 0xFFFFFF00u, 0x0102030405060708ULL);
  HiSlip::StructHiSlipHeader sHeader;
  // The limit ~0ULL admits this huge length, so the missing payload gives NeedMore. The header
  // fields are filled in all the same, which the checks below rely on.
  EXPECT_EQ(HiSlip::Decode(aucHeader, sizeof aucHeader, ~0ULL, sHeader), HiSlip::Decode_NeedMore);
  EXPECT_EQ(sHeader.usPrologue, HiSlip::Prologue);
  EXPECT_EQ(sHeader.ucType, HiSlip::Msg_DataEnd);
  EXPECT_EQ(sHeader.ucControl, 1);
  EXPECT_EQ(sHeader.uiParameter, 0xFFFFFF00u);
  EXPECT_EQ(sHeader.ullLength, 0x0102030405060708ULL);
}

TEST(HiSlipFrame, DecodeChecksEveryLengthBeforeItWaits)
{
  struct StructCase
  {
    const char *pszName;
    std::vector<uint8_t> vecBytes;
    HiSlip::EnumHiSlipDecode eResult;
  };
  // 16 header bytes and the 3 announced payload bytes make 19; vecShort stops at 18.
  std::vector<uint8_t> vecReply = Header("HS", 7, 0, 5, 3);
  vecReply.insert(vecReply.end(), {'1', '\n', 0});
  std::vector<uint8_t> vecShort = vecReply;
  vecShort.pop_back();
  std::vector<uint8_t> vecFifteen = Header("HS", 1, 0, 0, 0);
  vecFifteen.pop_back();
  // The prologue is judged before the length, and the length before the wait for the payload.
  // MaxPayload itself still passes. A length of ~0ULL plus the 16 header bytes would wrap to 15,
  // so a decoder that added first would take the message for complete.
  const StructCase aCases[] = {
      {"empty", {}, HiSlip::Decode_NeedMore},
      {"fifteen bytes", vecFifteen, HiSlip::Decode_NeedMore},
      {"no payload", Header("HS", 1, 0, 0x01000007, 0), HiSlip::Decode_Complete},
      {"payload complete", vecReply, HiSlip::Decode_Complete},
      {"payload one short", vecShort, HiSlip::Decode_NeedMore},
      {"wrong prologue", Header("SH", 7, 0, 0, 0), HiSlip::Decode_BadPrologue},
      {"wrong prologue wins over size", Header("hs", 7, 0, 0, ~0ULL), HiSlip::Decode_BadPrologue},
      {"at the limit", Header("HS", 7, 0, 0, HiSlip::MaxPayload), HiSlip::Decode_NeedMore},
      {"above the limit", Header("HS", 7, 0, 0, HiSlip::MaxPayload + 1), HiSlip::Decode_TooLarge},
      {"length of all ones", Header("HS", 7, 0, 0, ~0ULL), HiSlip::Decode_TooLarge},
  };
  for (const StructCase &sCase : aCases)
  {
    HiSlip::StructHiSlipHeader sHeader;
    // For the empty case data() may be null, so Decode has to look at the size before it reads.
    EXPECT_EQ(HiSlip::Decode(sCase.vecBytes.data(), sCase.vecBytes.size(), HiSlip::MaxPayload, sHeader), sCase.eResult)
        << sCase.pszName;
  }
}

// uiWords is the size the packet claims, nAvailableWords what is really there; keeping them apart
// gives incomplete packets and packets with bytes behind them.
std::vector<uint8_t> Packet(uint32_t uiType, uint32_t uiStreamId, uint32_t uiWords, size_t nAvailableWords)
{
  std::vector<uint8_t> vec;
  auto fnWord = [&vec](uint32_t uiWord)
  {
    for (int i = 3; i >= 0; --i)
      vec.push_back(uint8_t(uiWord >> (8 * i)));
  };
  // Type 1 with 6 words gives 0x14000006. The size isn't masked, so it has to fit the low 16 bits.
  fnWord(uiType << 28 | 1u << 26 | uiWords);
  fnWord(uiStreamId);
  while (vec.size() < nAvailableWords * 4)
    fnWord(0x00010002);
  // Two words are already written, so a request for fewer is met by cutting here.
  vec.resize(nAvailableWords * 4);
  return vec;
}

TEST(VrtFrame, StreamAndTypeDecideWhatIsRead)
{
  struct StructCase
  {
    const char *pszName;
    std::vector<uint8_t> vecBytes;
    Vrt::EnumVrtFrame eResult;
    uint32_t uiBytes;
  };
  // The byte count comes from the claimed size: 6 words give 24 even with 8 available. A size
  // below two words couldn't hold the header and the stream id, so it ends in Reconnect instead of
  // a wait.
  const StructCase aCases[] = {
      {"seven bytes", std::vector<uint8_t>(7, 0x10), Vrt::Frame_NeedMore, 0},
      {"IF data", Packet(1, 0x90000003, 6, 8), Vrt::Frame_Packet, 24},
      {"IF data incomplete", Packet(1, 0x90000003, 6, 5), Vrt::Frame_NeedMore, 0},
      {"receiver context", Packet(4, 0x90000001, 7, 7), Vrt::Frame_Packet, 28},
      {"digitizer context", Packet(4, 0x90000002, 7, 7), Vrt::Frame_Packet, 28},
      {"extension context", Packet(5, 0x90000004, 8, 8), Vrt::Frame_Packet, 32},
      {"other known stream", Packet(1, 0x90000005, 6, 6), Vrt::Frame_Skip, 24},
      {"last known stream", Packet(1, 0x9000000E, 6, 6), Vrt::Frame_Skip, 24},
      {"context with data type", Packet(1, 0x90000001, 7, 7), Vrt::Frame_Reconnect, 0},
      {"IF data with context type", Packet(4, 0x90000003, 6, 6), Vrt::Frame_Reconnect, 0},
      {"known stream wrong type", Packet(4, 0x90000006, 6, 6), Vrt::Frame_Reconnect, 0},
      {"stream 7", Packet(1, 0x90000007, 6, 6), Vrt::Frame_Reconnect, 0},
      {"stream 8", Packet(1, 0x90000008, 6, 6), Vrt::Frame_Reconnect, 0},
      {"unknown stream", Packet(1, 0x12345678, 6, 6), Vrt::Frame_Reconnect, 0},
      {"size of one word", Packet(1, 0x90000003, 1, 2), Vrt::Frame_Reconnect, 0},
      {"size of zero", Packet(1, 0x90000003, 0, 2), Vrt::Frame_Reconnect, 0},
  };
  for (const StructCase &sCase : aCases)
  {
    uint32_t uiBytes = 0;
    uint32_t uiStreamId = 0;
    EXPECT_EQ(Vrt::Frame(sCase.vecBytes.data(), sCase.vecBytes.size(), uiBytes, uiStreamId), sCase.eResult)
        << sCase.pszName;
    // For the other results the outputs aren't checked; the 0 in those rows only fills the column.
    if (sCase.eResult == Vrt::Frame_Packet || sCase.eResult == Vrt::Frame_Skip)
    {
      EXPECT_EQ(uiBytes, sCase.uiBytes) << sCase.pszName;
      // Bytes 5 and 6 are left out because the ids accepted here have zeros there: 0x90 and 0x03
      // give 0x90000003.
      EXPECT_EQ(uiStreamId, uint32_t(sCase.vecBytes[4]) << 24 | uint32_t(sCase.vecBytes[7])) << sCase.pszName;
    }
  }
}
} // namespace
} // namespace test_hislip_frame_cpp
