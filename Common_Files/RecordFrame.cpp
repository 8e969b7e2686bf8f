// Frame header, CRC, the frame-type table and the two entry points.
#include "RecordCodec.h"

#include <array>
#include <cstring>
#include <libdeflate.h>

namespace
{
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
  std::array<uint32_t, 256> aulTable{};
  for (uint32_t i = 0; i < 256; ++i)
  {
    uint32_t ulCrc = i;
    for (int iBit = 0; iBit < 8; ++iBit)
      ulCrc = (ulCrc & 1u) ? (ulCrc >> 1) ^ 0xEDB88320u : ulCrc >> 1;
    aulTable[i] = ulCrc;
  }
  return aulTable;
}
constexpr std::array<uint32_t, 256> g_aulCrcTable = MakeCrcTable();

using PayloadDecoder = uint32_t (*)(StructMonitorFileFormat &, const uint8_t *, uint32_t);

// Adapters from the record union to the per-kind decoders.
template <typename Record, uint32_t (*Decode)(Record &, const uint8_t *, uint32_t),
          Record StructMonitorFileFormat::*Member>
uint32_t DecodeInto(StructMonitorFileFormat &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return Decode(stRecord.*Member, pPayload, ulLength);
}

// Measurements: the payload's version picks the old or the new layout.
template <uint32_t (*DecodeOld)(StructMonitorMeasurement &, const uint8_t *, uint32_t),
          uint32_t (*DecodeNew)(StructMonitorMeasurement &, const uint8_t *, uint32_t)>
uint32_t DecodeMeasurement(StructMonitorFileFormat &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  constexpr uint32_t MEASUREMENT_HEAD_MIN = 62;
  if (ulLength < MEASUREMENT_HEAD_MIN)
    return RECORD_RESULT_NEED_MORE;
  const uint32_t ulVersion =
      (uint32_t(pPayload[0]) << 24) | (uint32_t(pPayload[1]) << 16) | (uint32_t(pPayload[2]) << 8) | pPayload[3];
  return ulVersion < MEASUREMENT_VERSION ? DecodeOld(stRecord.stMeasurement, pPayload, ulLength)
                                         : DecodeNew(stRecord.stMeasurement, pPayload, ulLength);
}
#define MEASUREMENT_DECODER(Type)                                                                                      \
  &DecodeMeasurement<&Record_Decode_Measurement##Type##_V2, &Record_Decode_Measurement##Type##_V3>

#define RECORD_DECODER(Member, Func)                                                                                   \
  &DecodeInto<decltype(StructMonitorFileFormat::Member), &Func, &StructMonitorFileFormat::Member>

struct StructFrameTypeEntry
{
  EnumMonitorFileFormat eKind;
  PayloadDecoder pfnDecode;
};

// The one table that ties frame types to record kinds and decoders. Types
// the parser accepts (0, 8..45) but that have no entry here are unknown.
constexpr uint8_t FRAME_TYPE_LAST = 45;
const StructFrameTypeEntry *FrameTypeEntry(uint8_t ucFrameType)
{
  static const StructFrameTypeEntry s_aTable[FRAME_TYPE_LAST + 1] = {
      /*  0 */ {MonitorFileFormat_None, nullptr}, // block container, handled by the stream reader
      /*  1 */ {MonitorFileFormat_None, nullptr},
      /*  2 */ {MonitorFileFormat_None, nullptr},
      /*  3 */ {MonitorFileFormat_None, nullptr},
      /*  4 */ {MonitorFileFormat_None, nullptr},
      /*  5 */ {MonitorFileFormat_None, nullptr},
      /*  6 */ {MonitorFileFormat_None, nullptr},
      /*  7 */ {MonitorFileFormat_None, nullptr},
      /*  8 */ {MonitorFileFormat_Header, RECORD_DECODER(stHeader, Record_Decode_Header8)},
      /*  9 */ {MonitorFileFormat_RecordCfg, RECORD_DECODER(stRecordCfg, Record_Decode_RecordCfg9)},
      /* 10 */ {MonitorFileFormat_RecordCfg, RECORD_DECODER(stRecordCfg, Record_Decode_RecordCfg10)},
      /* 11 */ {MonitorFileFormat_RecordCfg, RECORD_DECODER(stRecordCfg, Record_Decode_RecordCfg11)},
      /* 12 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg12)},
      /* 13 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg13)},
      /* 14 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg14)},
      /* 15 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg14)},
      /* 16 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg16)},
      /* 17 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg14)},
      /* 18 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg18)},
      /* 19 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg19)},
      /* 20 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg18)},
      /* 21 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg21)},
      /* 22 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg21)},
      /* 23 */ {MonitorFileFormat_SdrInfo, RECORD_DECODER(stSdrInfo, Record_Decode_SdrInfo23)},
      /* 24 */ {MonitorFileFormat_AssignRecord, RECORD_DECODER(stAssignRecord, Record_Decode_AssignRecord24)},
      /* 25 */ {MonitorFileFormat_AssignEvent, RECORD_DECODER(stAssignEvent, Record_Decode_AssignEvent25)},
      /* 26 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(26)},
      /* 27 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(27)},
      /* 28 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(28)},
      /* 29 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(29)},
      /* 30 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(30)},
      /* 31 */ {MonitorFileFormat_Event, RECORD_DECODER(stEvent, Record_Decode_EventData)},
      /* 32 */ {MonitorFileFormat_Event_Debug, RECORD_DECODER(stEvent, Record_Decode_EventData)},
      /* 33 */ {MonitorFileFormat_None, nullptr},
      /* 34 */ {MonitorFileFormat_None, nullptr},
      /* 35 */ {MonitorFileFormat_None, nullptr},
      /* 36 */ {MonitorFileFormat_None, nullptr},
      /* 37 */ {MonitorFileFormat_None, nullptr},
      /* 38 */ {MonitorFileFormat_Block, RECORD_DECODER(stBlock, Record_Decode_Block38)},
      /* 39 */ {MonitorFileFormat_File, RECORD_DECODER(stFile, Record_Decode_File39)},
      /* 40 */ {MonitorFileFormat_Cmd, RECORD_DECODER(stCmd, Record_Decode_Cmd40)},
      /* 41 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(41)},
      /* 42 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(42)},
      /* 43 */ {MonitorFileFormat_Measurement, MEASUREMENT_DECODER(43)},
      /* 44 */ {MonitorFileFormat_SdrInfo, RECORD_DECODER(stSdrInfo, Record_Decode_SdrInfo44)},
      /* 45 */ {MonitorFileFormat_EventCfg, RECORD_DECODER(stEventCfg, Record_Decode_EventCfg45)},
  };
  if (ucFrameType > FRAME_TYPE_LAST || !s_aTable[ucFrameType].pfnDecode)
    return nullptr;
  return &s_aTable[ucFrameType];
}

uint32_t ReadBe32(const uint8_t *p)
{
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The frame type a measurement of this sub-kind is encoded in; 0 for none.
uint8_t MeasurementFrameType(uint8_t ucSubKind)
{
  switch (ucSubKind)
  {
  case MeasurementSubKind_SpectrumAvg:
  case MeasurementSubKind_SpectrumMin:
  case MeasurementSubKind_SpectrumMax:
  case MeasurementSubKind_SpectrumHdr:
    return 41;
  case MeasurementSubKind_SpectrumFind:
    return 42;
  case MeasurementSubKind_Carrier:
    return 43;
  case MeasurementSubKind_Tetra:
    return 29;
  case MeasurementSubKind_Dmr:
    return 30;
  default:
    return 0;
  }
}
} // namespace

uint32_t Record_Crc32_Update_Bytewise(uint32_t ulCrc, const void *pData, size_t nCount)
{
  const uint8_t *p = static_cast<const uint8_t *>(pData);
  for (size_t i = 0; i < nCount; ++i)
    ulCrc = (ulCrc >> 8) ^ g_aulCrcTable[(ulCrc ^ p[i]) & 0xFFu];
  return ulCrc;
}

// libdeflate's crc32 is the common CRC-32 (zlib's), which complements the
// running value on entry and exit; ours keeps it as it stands (JAMCRC), hence
// the complements. It picks a carry-less multiply form at run time, about
// three times zlib's speed on frames; every link, file and import byte passes
// here twice. It answers 0 for a null buffer, so an empty one changes nothing.
uint32_t Record_Crc32_Update(uint32_t ulCrc, const void *pData, size_t nCount)
{
  if (nCount == 0)
    return ulCrc;
  return ~uint32_t(libdeflate_crc32(~ulCrc, pData, nCount));
}

void Record_Write_FrameHeader(uint8_t ucFrameType, uint8_t ucFlags, uint8_t *pFrame, uint32_t ulPayloadLength)
{
  const uint32_t ulTotal = ulPayloadLength + RECORD_FRAME_HEADER_SIZE;
  const uint32_t ulCrc = Record_Crc32(pFrame + RECORD_FRAME_HEADER_SIZE, ulPayloadLength);
  for (int i = 0; i < 4; ++i)
    pFrame[i] = uint8_t(ulTotal >> (24 - 8 * i));
  pFrame[4] = ucFrameType;
  pFrame[5] = ucFlags;
  for (int i = 0; i < 4; ++i)
    pFrame[6 + i] = uint8_t(ulCrc >> (24 - 8 * i));
}

uint32_t Record_Parse_FrameHeader(StructFrameHeader &stHeader, const uint8_t *pBytes, uint32_t ulAvailable)
{
  if (ulAvailable < RECORD_FRAME_HEADER_SIZE)
    return RECORD_RESULT_NEED_MORE;
  const uint32_t ulTotal = ReadBe32(pBytes);
  if (ulTotal < RECORD_FRAME_HEADER_SIZE + 1 || ulTotal > RECORD_FRAME_MAX_LENGTH)
    return RECORD_RESULT_BAD_LENGTH;
  stHeader.ucFrameType = pBytes[4];
  if (stHeader.ucFrameType == RECORD_FRAME_TYPE_EXTENDED)
  {
    if (ulAvailable < RECORD_FRAME_HEADER_SIZE + 1)
      return RECORD_RESULT_NEED_MORE;
    stHeader.ucExtension = pBytes[5];
    stHeader.ucFlags = pBytes[6];
    stHeader.ulCrc = ReadBe32(pBytes + 7);
    stHeader.ulPayloadLength = ulTotal - (RECORD_FRAME_HEADER_SIZE + 1);
    return RECORD_RESULT_BAD_TYPE;
  }
  stHeader.ucExtension = 0;
  stHeader.ucFlags = pBytes[5];
  stHeader.ulCrc = ReadBe32(pBytes + 6);
  stHeader.ulPayloadLength = ulTotal - RECORD_FRAME_HEADER_SIZE;
  const bool bKnown = stHeader.ucFrameType == RECORD_FRAME_TYPE_BLOCK ||
                      (stHeader.ucFrameType >= 8 && stHeader.ucFrameType <= FRAME_TYPE_LAST);
  return bKnown ? RECORD_FRAME_HEADER_SIZE : RECORD_RESULT_BAD_TYPE;
}

EnumMonitorFileFormat Record_FrameType_Kind(uint8_t ucFrameType)
{
  const StructFrameTypeEntry *pEntry = FrameTypeEntry(ucFrameType);
  return pEntry ? pEntry->eKind : MonitorFileFormat_None;
}

uint32_t Record_Decode_Payload(StructMonitorFileFormat &stRecord, uint8_t ucFrameType, const uint8_t *pPayload,
                               uint32_t ulPayloadLength)
{
  const StructFrameTypeEntry *pEntry = FrameTypeEntry(ucFrameType);
  if (!pEntry)
    return RECORD_RESULT_BAD_TYPE;
  stRecord.eKind = pEntry->eKind;
  return pEntry->pfnDecode(stRecord, pPayload, ulPayloadLength);
}

uint32_t Record_Decode_Payload_FrameKept(StructMonitorFileFormat &stRecord, uint8_t ucFrameType, const uint8_t *pFrame,
                                         uint32_t ulFrameLength)
{
  const uint8_t *pPayload = pFrame + RECORD_FRAME_HEADER_SIZE;
  const uint32_t ulPayloadLength = ulFrameLength - RECORD_FRAME_HEADER_SIZE;
  if ((ucFrameType == 41 || ucFrameType == 42 || ucFrameType == 43) && ulPayloadLength >= 4 &&
      ReadBe32(pPayload) >= MEASUREMENT_VERSION)
  {
    stRecord.eKind = MonitorFileFormat_Measurement;
    const uint32_t ulUsed =
        Record_Decode_Measurement_NoLevels(stRecord.stMeasurement, ucFrameType, pPayload, ulPayloadLength);
    if (ulUsed == ulPayloadLength && Record_Frame_IsEncodedForm(stRecord, pFrame, ulFrameLength))
      return ulUsed;
  }
  // Anything else, also a frame the reader will refuse, as the plain decoder
  // has it.
  return Record_Decode_Payload(stRecord, ucFrameType, pPayload, ulPayloadLength);
}

uint32_t Record_Decode_Frame(StructMonitorFileFormat &stRecord, const uint8_t *pBytes, uint32_t ulAvailable)
{
  if (ulAvailable < RECORD_FRAME_HEADER_SIZE + 1)
    return RECORD_RESULT_NEED_MORE;
  StructFrameHeader stHeader;
  const uint32_t ulParsed = Record_Parse_FrameHeader(stHeader, pBytes, ulAvailable);
  if (ulParsed != RECORD_FRAME_HEADER_SIZE)
    return ulParsed;
  if (ulAvailable - RECORD_FRAME_HEADER_SIZE < stHeader.ulPayloadLength)
    return RECORD_RESULT_NEED_MORE;
  const uint8_t *pPayload = pBytes + RECORD_FRAME_HEADER_SIZE;
  if (Record_Crc32(pPayload, stHeader.ulPayloadLength) != stHeader.ulCrc)
    return RECORD_RESULT_BAD_CRC;
  const uint32_t ulResult = Record_Decode_Payload(stRecord, stHeader.ucFrameType, pPayload, stHeader.ulPayloadLength);
  if (!Record_Result_IsOk(ulResult))
    return ulResult;
  return ulResult + RECORD_FRAME_HEADER_SIZE;
}

bool Record_Frame_IsEncodedForm(const StructMonitorFileFormat &stRecord, const uint8_t *pFrame, uint32_t ulLength)
{
  if (stRecord.eKind != MonitorFileFormat_Measurement || !pFrame)
    return false;
  StructFrameHeader stHeader;
  if (Record_Parse_FrameHeader(stHeader, pFrame, ulLength) != RECORD_FRAME_HEADER_SIZE ||
      stHeader.ulPayloadLength + RECORD_FRAME_HEADER_SIZE != ulLength || stHeader.ulPayloadLength < 4 ||
      ulLength > RECORD_FRAME_MAX_ENCODED)
    return false;
  // The encoder writes flags 0, and a version below the current one as the
  // current one in the current layout.
  const uint32_t ulVersion = ReadBe32(pFrame + RECORD_FRAME_HEADER_SIZE);
  return stHeader.ucFlags == 0 && stHeader.ucFrameType == MeasurementFrameType(stRecord.stMeasurement.ucSubKind) &&
         ulVersion >= MEASUREMENT_VERSION && ulVersion == stRecord.stMeasurement.ulVersion;
}

uint32_t Record_Encode_ByKind(const StructMonitorFileFormat &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  switch (stRecord.eKind)
  {
  case MonitorFileFormat_Header:
    return Record_Encode_Header(stRecord.stHeader, pBuffer, ulCapacity);
  case MonitorFileFormat_RecordCfg:
    switch (stRecord.stRecordCfg.RecordCfgType)
    {
    case RecordCfgType_Stop:
      return Record_Encode_RecordCfg9(stRecord.stRecordCfg, pBuffer, ulCapacity);
    case RecordCfgType_Spectrum:
    case RecordCfgType_Scan:
    case RecordCfgType_SpectrumCentre:
    case RecordCfgType_ScanCentre:
      return Record_Encode_RecordCfg10(stRecord.stRecordCfg, pBuffer, ulCapacity);
    case RecordCfgType_Carrier:
    case RecordCfgType_Tetra:
    case RecordCfgType_Dmr:
      return Record_Encode_RecordCfg11(stRecord.stRecordCfg, pBuffer, ulCapacity);
    default:
      return RECORD_RESULT_NEED_MORE;
    }
  case MonitorFileFormat_EventCfg:
    return Record_Encode_EventCfg(stRecord.stEventCfg, pBuffer, ulCapacity);
  case MonitorFileFormat_SdrInfo:
    return Record_Encode_SdrInfo44(stRecord.stSdrInfo, pBuffer, ulCapacity);
  case MonitorFileFormat_AssignRecord:
    return Record_Encode_AssignRecord24(stRecord.stAssignRecord, pBuffer, ulCapacity);
  case MonitorFileFormat_AssignEvent:
    return Record_Encode_AssignEvent25(stRecord.stAssignEvent, pBuffer, ulCapacity);
  case MonitorFileFormat_Measurement:
    switch (MeasurementFrameType(stRecord.stMeasurement.ucSubKind))
    {
    case 41:
      return Record_Encode_Measurement41(stRecord.stMeasurement, pBuffer, ulCapacity);
    case 42:
      return Record_Encode_Measurement42(stRecord.stMeasurement, pBuffer, ulCapacity);
    case 43:
      return Record_Encode_Measurement43(stRecord.stMeasurement, pBuffer, ulCapacity);
    case 29:
      return Record_Encode_Measurement29(stRecord.stMeasurement, pBuffer, ulCapacity);
    case 30:
      return Record_Encode_Measurement30(stRecord.stMeasurement, pBuffer, ulCapacity);
    default:
      return RECORD_RESULT_BAD_TYPE;
    }
  case MonitorFileFormat_Event:
    return Record_Encode_EventData31(stRecord.stEvent, pBuffer, ulCapacity);
  case MonitorFileFormat_Event_Debug:
    return Record_Encode_EventDebug32(stRecord.stEvent, pBuffer, ulCapacity);
  case MonitorFileFormat_Block:
    return Record_Encode_Block38(stRecord.stBlock, pBuffer, ulCapacity);
  case MonitorFileFormat_File:
    return Record_Encode_File39(stRecord.stFile, pBuffer, ulCapacity);
  case MonitorFileFormat_Cmd:
    return Record_Encode_Cmd40(stRecord.stCmd, pBuffer, ulCapacity);
  default:
    return RECORD_RESULT_BAD_TYPE;
  }
}
