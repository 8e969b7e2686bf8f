#include "HiSlipFrame.h"

namespace
{
uint16_t ReadBe16(const uint8_t *p)
{
  return uint16_t(uint16_t(p[0]) << 8 | p[1]);
}

uint32_t ReadBe32(const uint8_t *p)
{
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t ReadBe64(const uint8_t *p)
{
  return uint64_t(ReadBe32(p)) << 32 | ReadBe32(p + 4);
}

void WriteBe32(uint8_t *p, uint32_t uiValue)
{
  p[0] = uint8_t(uiValue >> 24);
  p[1] = uint8_t(uiValue >> 16);
  p[2] = uint8_t(uiValue >> 8);
  p[3] = uint8_t(uiValue);
}
} // namespace

namespace HiSlip
{
EnumHiSlipDecode Decode(const uint8_t *pData, size_t nSize, uint64_t ullMaxPayload, StructHiSlipHeader &sHeader)
{
  if (!pData || nSize < HeaderSize)
    return Decode_NeedMore;
  sHeader.usPrologue = ReadBe16(pData);
  sHeader.ucType = pData[2];
  sHeader.ucControl = pData[3];
  sHeader.uiParameter = ReadBe32(pData + 4);
  sHeader.ullLength = ReadBe64(pData + 8);
  if (sHeader.usPrologue != Prologue)
    return Decode_BadPrologue;
  if (sHeader.ullLength > ullMaxPayload)
    return Decode_TooLarge;
  return nSize - HeaderSize >= sHeader.ullLength ? Decode_Complete : Decode_NeedMore;
}

void EncodeHeader(uint8_t *pOut, uint8_t ucType, uint8_t ucControl, uint32_t uiParameter, uint64_t ullLength)
{
  pOut[0] = uint8_t(Prologue >> 8);
  pOut[1] = uint8_t(Prologue);
  pOut[2] = ucType;
  pOut[3] = ucControl;
  WriteBe32(pOut + 4, uiParameter);
  WriteBe32(pOut + 8, uint32_t(ullLength >> 32));
  WriteBe32(pOut + 12, uint32_t(ullLength));
}
} // namespace HiSlip

namespace Vrt
{
EnumVrtFrame Frame(const uint8_t *pData, size_t nSize, uint32_t &uiPacketBytes, uint32_t &uiStreamId)
{
  // Header word and stream identifier decide; every stream here has one.
  if (!pData || nSize < 8)
    return Frame_NeedMore;
  const uint32_t uiHeader = ReadBe32(pData);
  const uint32_t uiType = uiHeader >> 28;
  const uint32_t uiWords = uiHeader & 0xFFFFu;
  const uint32_t uiStream = ReadBe32(pData + 4);
  if (uiWords < 2)
    return Frame_Reconnect;

  uint32_t uiWantedType = 0;
  bool bRead = true;
  switch (uiStream)
  {
  case Stream_ReceiverContext:
  case Stream_DigitizerContext:
    uiWantedType = Type_Context;
    break;
  case Stream_ExtensionContext:
    uiWantedType = Type_ExtensionContext;
    break;
  case Stream_IfData:
    uiWantedType = Type_IfDataWithStream;
    break;
  case 0x90000005:
  case 0x90000006:
  case 0x90000009:
  case 0x9000000A:
  case 0x9000000B:
  case 0x9000000C:
  case 0x9000000D:
  case 0x9000000E:
    uiWantedType = Type_IfDataWithStream;
    bRead = false;
    break;
  default:
    return Frame_Reconnect;
  }
  if (uiType != uiWantedType)
    return Frame_Reconnect;
  const size_t nBytes = size_t(uiWords) * 4;
  if (nSize < nBytes)
    return Frame_NeedMore;
  uiPacketBytes = uint32_t(nBytes);
  uiStreamId = uiStream;
  return bRead ? Frame_Packet : Frame_Skip;
}
} // namespace Vrt
