// Header (type 8), record configurations (9, 10, 11) and the two assignment
// records (24, 25).
#include "RecordCodecInternal.h"

#include <algorithm>
#include <cstring>

using namespace RecordCodec;

namespace
{
constexpr uint32_t HEADER_PAYLOAD = 292;
constexpr uint32_t RECORDCFG_PAYLOAD = 193;
constexpr uint32_t ASSIGNRECORD_PAYLOAD = 121;
constexpr uint32_t ASSIGNEVENT_FIXED = 121; // then the length field, text and zero byte

bool IsRangeSubKind(uint8_t ucType)
{
  return ucType == RecordCfgType_Spectrum || ucType == RecordCfgType_Scan || ucType == RecordCfgType_SpectrumCentre ||
         ucType == RecordCfgType_ScanCentre;
}
bool IsCarrierSubKind(uint8_t ucType)
{
  return ucType == RecordCfgType_Carrier || ucType == RecordCfgType_Tetra || ucType == RecordCfgType_Dmr;
}
bool IsCentreSubKind(uint8_t ucType)
{
  return ucType == RecordCfgType_SpectrumCentre || ucType == RecordCfgType_ScanCentre;
}

void WriteRecordCfgHead(CRecordWriter &clWriter, const StructMonitorRecordCfg &stRecord)
{
  clWriter.U32(stRecord.ulVersion);
  clWriter.U32(stRecord.RecordCfgNr);
  clWriter.Text(stRecord.szName, MONITOR_TEXT_NAME);
  clWriter.I64(stRecord.tCfgTime);
  clWriter.U8(stRecord.RecordCfgType);
}

void ReadRecordCfgHead(CRecordReader &clReader, StructMonitorRecordCfg &stRecord)
{
  stRecord.ulVersion = clReader.U32();
  stRecord.RecordCfgNr = clReader.U32();
  clReader.Text(stRecord.szName, MONITOR_TEXT_NAME);
  stRecord.tCfgTime = clReader.I64();
  stRecord.RecordCfgType = clReader.U8();
}

// A periodic schedule needs a positive period: the recorder's next-start
// formula takes the time modulo it. The frozen bit rides on any schedule;
// no other bit may be set.
bool IsValidSchedule(uint8_t ucRunType, int64_t tPeriod)
{
  const uint8_t ucSchedule = ucRunType & uint8_t(~AssignRunType_Frozen);
  if (ucSchedule < AssignRunType_Loop || ucSchedule > AssignRunType_Periodic)
    return false;
  return ucSchedule != AssignRunType_Periodic || tPeriod > 0;
}
} // namespace

// ---- header -------------------------------------------------------------------

uint32_t Record_Encode_Header(const StructMonitorHeader &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeFrame(8, pBuffer, ulCapacity, HEADER_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       clWriter.U32(stRecord.ulVersion);
                       clWriter.U64(stRecord.FileMagic);
                       clWriter.U32(stRecord.LocationNr);
                       clWriter.Text(stRecord.LocationName, MONITOR_TEXT_NAME);
                       clWriter.U32(stRecord.DeviceNr);
                       clWriter.Text(stRecord.DeviceSer, MONITOR_TEXT_SHORT);
                       clWriter.U64(stRecord.DeviceCustomer);
                       clWriter.Text(stRecord.szProgram, MONITOR_TEXT_SHORT);
                       clWriter.I64(stRecord.tCreateTime);
                       return true;
                     });
}

uint32_t Record_Decode_Header8(StructMonitorHeader &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < HEADER_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, HEADER_PAYLOAD);
  stRecord.ulVersion = clReader.U32();
  stRecord.FileMagic = clReader.U64();
  stRecord.LocationNr = clReader.U32();
  clReader.Text(stRecord.LocationName, MONITOR_TEXT_NAME);
  stRecord.DeviceNr = clReader.U32();
  clReader.Text(stRecord.DeviceSer, MONITOR_TEXT_SHORT);
  stRecord.DeviceCustomer = clReader.U64();
  clReader.Text(stRecord.szProgram, MONITOR_TEXT_SHORT);
  stRecord.tCreateTime = clReader.I64();
  // szFileName belongs to the reader that opened the file: left as it is.
  return Consumed(clReader);
}

// ---- record configurations -----------------------------------------------------

uint32_t Record_Encode_RecordCfg9(const StructMonitorRecordCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  if (ulCapacity < RECORD_FRAME_HEADER_SIZE + RECORDCFG_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  if (stRecord.RecordCfgType != RecordCfgType_Stop)
    return RECORD_RESULT_BAD_TYPE;
  return EncodeFrame(9, pBuffer, ulCapacity, RECORDCFG_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructRecordCfgStop &stStop = stRecord.stStop;
                       WriteRecordCfgHead(clWriter, stRecord);
                       clWriter.U32(stStop.ulStopRecordCfgNr);
                       clWriter.U32(stStop.ulOpen);
                       clWriter.U64s(stStop.aullOpen, 5);
                       return true;
                     });
}

uint32_t Record_Encode_RecordCfg10(const StructMonitorRecordCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeFrame(10, pBuffer, ulCapacity, RECORDCFG_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       if (!IsRangeSubKind(stRecord.RecordCfgType))
                         return false;
                       WriteRecordCfgHead(clWriter, stRecord);
                       if (IsCentreSubKind(stRecord.RecordCfgType))
                       {
                         const StructRecordCfgCentre &stCentre = stRecord.stCentre;
                         clWriter.I64(stCentre.llFreqCentre);
                         clWriter.U64(stCentre.ullSpan);
                         clWriter.U32(stCentre.ulDuration);
                         clWriter.U32(stCentre.ulMeasureTime);
                         clWriter.U16(stCentre.usPoints);
                         clWriter.U8(stCentre.ucDetector);
                         clWriter.U8(stCentre.ucOpen);
                         clWriter.U16(stCentre.usOpen);
                         clWriter.U16(stCentre.usResolution);
                         clWriter.U64s(stCentre.aullOpen, 2);
                       }
                       else
                       {
                         const StructRecordCfgRange &stRange = stRecord.stRange;
                         clWriter.I64(stRange.llFreqStart);
                         clWriter.I64(stRange.llFreqStop);
                         clWriter.U32(stRange.ulDuration);
                         clWriter.U32(stRange.ulMeasureTime);
                         clWriter.U16(stRange.usPoints);
                         clWriter.U8(stRange.ucDetector);
                         clWriter.U8(stRange.ucBinsPerPoint);
                         clWriter.U32(stRange.ulOpen);
                         clWriter.U64s(stRange.aullOpen, 2);
                       }
                       return true;
                     });
}

uint32_t Record_Encode_RecordCfg11(const StructMonitorRecordCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeFrame(11, pBuffer, ulCapacity, RECORDCFG_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       if (!IsCarrierSubKind(stRecord.RecordCfgType))
                         return false;
                       const StructRecordCfgCarrier &stCarrier = stRecord.stCarrier;
                       WriteRecordCfgHead(clWriter, stRecord);
                       clWriter.I64(stCarrier.llFrequency);
                       clWriter.U32(stCarrier.ulDuration);
                       clWriter.U32(stCarrier.ulBandwidth);
                       clWriter.U64(stCarrier.ullOpen);
                       // The eight bytes after ullOpen go as one 64-bit word built from their
                       // little-endian memory order: u32, bins, detector, u16.
                       clWriter.U32(stCarrier.ulOpen);
                       clWriter.U8(stCarrier.ucBinsPerPoint);
                       clWriter.U8(stCarrier.ucDetector);
                       clWriter.U16(stCarrier.usOpen);
                       clWriter.U64s(stCarrier.aullOpen, 2);
                       return true;
                     });
}

uint32_t Record_Decode_RecordCfg9(StructMonitorRecordCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < RECORDCFG_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, RECORDCFG_PAYLOAD);
  ReadRecordCfgHead(clReader, stRecord);
  if (stRecord.RecordCfgType != RecordCfgType_Stop)
    return RECORD_RESULT_BAD_TYPE;
  StructRecordCfgStop &stStop = stRecord.stStop;
  stStop.ulStopRecordCfgNr = clReader.U32();
  stStop.ulOpen = clReader.U32();
  clReader.U64s(stStop.aullOpen, 5);
  return Consumed(clReader);
}

uint32_t Record_Decode_RecordCfg10(StructMonitorRecordCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < RECORDCFG_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, RECORDCFG_PAYLOAD);
  ReadRecordCfgHead(clReader, stRecord);
  if (!IsRangeSubKind(stRecord.RecordCfgType))
    return RECORD_RESULT_BAD_TYPE;
  if (IsCentreSubKind(stRecord.RecordCfgType))
  {
    StructRecordCfgCentre &stCentre = stRecord.stCentre;
    stCentre.llFreqCentre = clReader.I64();
    stCentre.ullSpan = clReader.U64();
    stCentre.ulDuration = clReader.U32();
    stCentre.ulMeasureTime = clReader.U32();
    stCentre.usPoints = clReader.U16();
    stCentre.ucDetector = clReader.U8();
    stCentre.ucOpen = clReader.U8();
    stCentre.usOpen = clReader.U16();
    stCentre.usResolution = clReader.U16();
    clReader.U64s(stCentre.aullOpen, 2);
  }
  else
  {
    StructRecordCfgRange &stRange = stRecord.stRange;
    stRange.llFreqStart = clReader.I64();
    stRange.llFreqStop = clReader.I64();
    stRange.ulDuration = clReader.U32();
    stRange.ulMeasureTime = clReader.U32();
    stRange.usPoints = clReader.U16();
    stRange.ucDetector = clReader.U8();
    stRange.ucBinsPerPoint = clReader.U8();
    stRange.ulOpen = clReader.U32();
    clReader.U64s(stRange.aullOpen, 2);
  }
  return Consumed(clReader);
}

uint32_t Record_Decode_RecordCfg11(StructMonitorRecordCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < RECORDCFG_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, RECORDCFG_PAYLOAD);
  ReadRecordCfgHead(clReader, stRecord);
  if (!IsCarrierSubKind(stRecord.RecordCfgType))
    return RECORD_RESULT_BAD_TYPE;
  StructRecordCfgCarrier &stCarrier = stRecord.stCarrier;
  stCarrier.llFrequency = clReader.I64();
  stCarrier.ulDuration = clReader.U32();
  stCarrier.ulBandwidth = clReader.U32();
  stCarrier.ullOpen = clReader.U64();
  stCarrier.ulOpen = clReader.U32();
  stCarrier.ucBinsPerPoint = clReader.U8();
  stCarrier.ucDetector = clReader.U8();
  stCarrier.usOpen = clReader.U16();
  clReader.U64s(stCarrier.aullOpen, 2);
  return Consumed(clReader);
}

// ---- record assignment -----------------------------------------------------------

uint32_t Record_Encode_AssignRecord24(const StructMonitorAssignRecord &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeFrame(24, pBuffer, ulCapacity, ASSIGNRECORD_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       if (!IsValidSchedule(stRecord.ucRunType, stRecord.tPeriod))
                         return false;
                       clWriter.U32(stRecord.ulVersion);
                       clWriter.U32(stRecord.AssignRecordNr);
                       clWriter.I64(stRecord.AddTime);
                       clWriter.U32(stRecord.LocationNr);
                       clWriter.U32(stRecord.RecordCfgNr);
                       clWriter.U32(stRecord.SdrNr);
                       clWriter.U8(stRecord.SdrReceiver);
                       clWriter.U8(stRecord.SdrStream);
                       clWriter.I16(stRecord.SdrGain);
                       clWriter.U8(stRecord.ucRunType);
                       clWriter.U8(stRecord.ucPriority);
                       clWriter.Bytes(stRecord.aucOpen, sizeof(stRecord.aucOpen));
                       clWriter.I64(stRecord.tPeriodOffset);
                       clWriter.I64(stRecord.tPeriod);
                       clWriter.U64(stRecord.ullVisibleStatus);
                       clWriter.U64(stRecord.ullOpen);
                       clWriter.I16(stRecord.sAttenuator);
                       clWriter.I16(stRecord.sLevelOffset);
                       clWriter.U16(stRecord.usOpen1);
                       clWriter.U16(stRecord.usOpen2);
                       clWriter.U64s(stRecord.aullOpen, 5);
                       return true;
                     });
}

uint32_t Record_Decode_AssignRecord24(StructMonitorAssignRecord &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < ASSIGNRECORD_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ASSIGNRECORD_PAYLOAD);
  stRecord.ulVersion = clReader.U32();
  stRecord.AssignRecordNr = clReader.U32();
  stRecord.AddTime = clReader.I64();
  stRecord.LocationNr = clReader.U32();
  stRecord.RecordCfgNr = clReader.U32();
  stRecord.SdrNr = clReader.U32();
  stRecord.SdrReceiver = clReader.U8();
  stRecord.SdrStream = clReader.U8();
  stRecord.SdrGain = clReader.I16();
  stRecord.ucRunType = clReader.U8();
  stRecord.ucPriority = clReader.U8();
  clReader.Bytes(stRecord.aucOpen, sizeof(stRecord.aucOpen));
  stRecord.tPeriodOffset = clReader.I64();
  stRecord.tPeriod = clReader.I64();
  stRecord.ullVisibleStatus = clReader.U64();
  stRecord.ullOpen = clReader.U64();
  stRecord.sAttenuator = clReader.I16();
  stRecord.sLevelOffset = clReader.I16();
  stRecord.usOpen1 = clReader.U16();
  stRecord.usOpen2 = clReader.U16();
  clReader.U64s(stRecord.aullOpen, 5);
  if (!IsValidSchedule(stRecord.ucRunType, stRecord.tPeriod))
    return RECORD_RESULT_BAD_TYPE;
  return Consumed(clReader);
}

// ---- event assignment ------------------------------------------------------------

uint32_t Record_Encode_AssignEvent25(const StructMonitorAssignEvent &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  const uint32_t ulText = uint32_t(strnlen(stRecord.szText, MONITOR_TEXT_VARIABLE));
  return EncodeFrame(25, pBuffer, ulCapacity, ASSIGNEVENT_FIXED + 3 + ulText,
                     [&](CRecordWriter &clWriter)
                     {
                       if (stRecord.ucTriggerMode > AssignTrigger_Periodic)
                         return false;
                       clWriter.U32(stRecord.ulVersion);
                       clWriter.U32(stRecord.AssignEventNr);
                       clWriter.I64(stRecord.AddTime);
                       clWriter.U32(stRecord.LocationNr);
                       clWriter.U32(stRecord.EventCfgNr);
                       clWriter.U32(stRecord.SdrNr);
                       clWriter.U32(stRecord.AssignRecordNr);
                       clWriter.U8(stRecord.ucTriggerMode);
                       const UnionAssignTrigger &uTrigger = stRecord.uTrigger;
                       switch (stRecord.ucTriggerMode)
                       {
                       case AssignTrigger_Window:
                         clWriter.U32(uTrigger.stWindow.ulWindow);
                         clWriter.U32(uTrigger.stWindow.ulCount);
                         clWriter.U64(uTrigger.stWindow.ullOpen);
                         break;
                       case AssignTrigger_Periodic:
                         clWriter.U64(uTrigger.stPeriodic.ullOffset);
                         clWriter.U32(uTrigger.stPeriodic.ulPeriod);
                         clWriter.U32(uTrigger.stPeriodic.ulCount);
                         break;
                       default:
                         clWriter.U64s(uTrigger.aullOpen, 2);
                         break;
                       }
                       clWriter.U64(stRecord.ullOpen);
                       clWriter.U64s(stRecord.aullOpen, 8);
                       clWriter.U16(uint16_t(ulText + 3));
                       clWriter.Bytes(stRecord.szText, ulText);
                       clWriter.U8(0);
                       return true;
                     });
}

uint32_t Record_Decode_AssignEvent25(StructMonitorAssignEvent &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < ASSIGNEVENT_FIXED + 2)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulLength);
  stRecord.ulVersion = clReader.U32();
  stRecord.AssignEventNr = clReader.U32();
  stRecord.AddTime = clReader.I64();
  stRecord.LocationNr = clReader.U32();
  stRecord.EventCfgNr = clReader.U32();
  stRecord.SdrNr = clReader.U32();
  stRecord.AssignRecordNr = clReader.U32();
  stRecord.ucTriggerMode = clReader.U8();
  if (stRecord.ucTriggerMode > AssignTrigger_Periodic)
    return RECORD_RESULT_NEED_MORE;
  UnionAssignTrigger &uTrigger = stRecord.uTrigger;
  switch (stRecord.ucTriggerMode)
  {
  case AssignTrigger_Window:
    uTrigger.stWindow.ulWindow = clReader.U32();
    uTrigger.stWindow.ulCount = clReader.U32();
    uTrigger.stWindow.ullOpen = clReader.U64();
    break;
  case AssignTrigger_Periodic:
    uTrigger.stPeriodic.ullOffset = clReader.U64();
    uTrigger.stPeriodic.ulPeriod = clReader.U32();
    uTrigger.stPeriodic.ulCount = clReader.U32();
    break;
  default:
    clReader.U64s(uTrigger.aullOpen, 2);
    break;
  }
  stRecord.ullOpen = clReader.U64();
  clReader.U64s(stRecord.aullOpen, 8);
  // L counts the two length bytes and the closing zero byte as well.
  const uint32_t ulFieldLength = std::max<uint32_t>(clReader.U16(), 3);
  if (ulLength < ASSIGNEVENT_FIXED + ulFieldLength)
    return RECORD_RESULT_NEED_MORE;
  const uint32_t ulCopy = std::min<uint32_t>(ulFieldLength - 3, MONITOR_TEXT_VARIABLE - 1);
  std::memset(stRecord.szText, 0, sizeof(stRecord.szText));
  clReader.Bytes(stRecord.szText, ulCopy);
  clReader.Seek(ASSIGNEVENT_FIXED + ulFieldLength);
  return Consumed(clReader);
}
