// Event configurations: frame types 12 to 22 and 45, one parameter layout
// per event character after a common head.
#include "RecordCodecInternal.h"

#include <algorithm>

using namespace RecordCodec;

namespace
{
constexpr uint32_t EVENTCFG_HEAD = 137;
constexpr uint32_t PAYLOAD_T = 182;
constexpr uint32_t PAYLOAD_G = 173;
constexpr uint32_t PAYLOAD_N = 197;
constexpr uint32_t PAYLOAD_S = 217;
constexpr uint32_t PAYLOAD_E = 186; // also P
constexpr uint32_t PAYLOAD_B = 182;
constexpr uint32_t PAYLOAD_L_FIXED = 236;

void WriteHead(CRecordWriter &clWriter, const StructMonitorEventCfg &stRecord)
{
  clWriter.U32(stRecord.ulVersion);
  clWriter.U32(stRecord.EventCfgNr);
  clWriter.Text(stRecord.szName, MONITOR_TEXT_NAME);
  clWriter.U8(stRecord.EventCfgType);
}

void ReadHead(CRecordReader &clReader, StructMonitorEventCfg &stRecord)
{
  stRecord.ulVersion = clReader.U32();
  stRecord.EventCfgNr = clReader.U32();
  clReader.Text(stRecord.szName, MONITOR_TEXT_NAME);
  stRecord.EventCfgType = clReader.U8();
}

// One encoder per layout; the frame type is the caller's choice.
uint32_t EncodeTemperature(uint8_t ucType, const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCap)
{
  return EncodeFrame(ucType, pBuffer, ulCap, PAYLOAD_T,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructEventCfgTemperature &st = stRecord.stTemperature;
                       WriteHead(clWriter, stRecord);
                       clWriter.U8(st.ucOpen);
                       clWriter.I32(st.lLowerLimit);
                       clWriter.I32(st.lUpperLimit);
                       clWriter.U32(st.ulMinDuration);
                       clWriter.U64s(st.aullOpen, 4);
                       return true;
                     });
}

uint32_t EncodeGps(uint8_t ucType, const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCap)
{
  return EncodeFrame(ucType, pBuffer, ulCap, PAYLOAD_G,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructEventCfgGps &st = stRecord.stGps;
                       WriteHead(clWriter, stRecord);
                       clWriter.U32(st.ulMinDuration);
                       clWriter.U64s(st.aullOpen, 4);
                       return true;
                     });
}

uint32_t EncodeLevel(uint8_t ucType, const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCap)
{
  return EncodeFrame(ucType, pBuffer, ulCap, PAYLOAD_N,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructEventCfgLevel &st = stRecord.stLevel;
                       WriteHead(clWriter, stRecord);
                       clWriter.U64(st.ullFreqStart);
                       clWriter.U64(st.ullFreqStop);
                       clWriter.I32(st.lLowerLimit);
                       clWriter.I32(st.lUpperLimit);
                       clWriter.U32(st.ulMinDuration);
                       clWriter.U64s(st.aullOpen, 4);
                       return true;
                     });
}

uint32_t EncodeSnr(uint8_t ucType, const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCap)
{
  return EncodeFrame(ucType, pBuffer, ulCap, PAYLOAD_S,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructEventCfgSnr &st = stRecord.stSnr;
                       WriteHead(clWriter, stRecord);
                       clWriter.U64(st.ullOpen1);
                       clWriter.U64(st.ullOpen2);
                       clWriter.U64(st.ullChannelCentre);
                       clWriter.I32(st.lChannelBandwidth);
                       clWriter.I32(st.lLowerLimit);
                       clWriter.I32(st.lUpperLimit);
                       clWriter.I32(st.lLeftDistance);
                       clWriter.I32(st.lRightDistance);
                       clWriter.U32(st.ulMinDuration);
                       clWriter.U64s(st.aullOpen, 4);
                       return true;
                     });
}

uint32_t EncodeError(uint8_t ucType, const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCap)
{
  return EncodeFrame(ucType, pBuffer, ulCap, PAYLOAD_E,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructEventCfgError &st = stRecord.stError;
                       WriteHead(clWriter, stRecord);
                       clWriter.U8(st.ucOpen);
                       clWriter.U32(st.ulValue);
                       clWriter.U64(st.ullOpen);
                       clWriter.U32(st.ulOpen);
                       clWriter.U64s(st.aullOpen, 4);
                       return true;
                     });
}

uint32_t EncodePhase(uint8_t ucType, const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCap)
{
  return EncodeFrame(ucType, pBuffer, ulCap, PAYLOAD_E,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructEventCfgPhase &st = stRecord.stPhase;
                       WriteHead(clWriter, stRecord);
                       clWriter.U8(st.ucOpen);
                       clWriter.U32(st.ulOpen1);
                       clWriter.U64(st.ullOpen);
                       clWriter.U32(st.ulOpen2);
                       clWriter.U64s(st.aullOpen, 4);
                       return true;
                     });
}

uint32_t EncodeBitError(uint8_t ucType, const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCap)
{
  return EncodeFrame(ucType, pBuffer, ulCap, PAYLOAD_B,
                     [&](CRecordWriter &clWriter)
                     {
                       const StructEventCfgBitError &st = stRecord.stBitError;
                       WriteHead(clWriter, stRecord);
                       clWriter.U8(st.ucOpen);
                       clWriter.U32(st.ulValue);
                       clWriter.U64s(st.aullOpen, 5);
                       return true;
                     });
}

// Decoders: each checks its layout's length, never the event character.
template <typename ReadFn>
uint32_t DecodeLayout(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength, uint32_t ulPayload,
                      ReadFn pfnRead)
{
  if (ulLength < ulPayload)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulPayload);
  ReadHead(clReader, stRecord);
  pfnRead(clReader);
  return Consumed(clReader);
}
} // namespace

uint32_t Record_Encode_EventCfg12(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeTemperature(12, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg13(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeGps(13, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg14(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeLevel(14, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg15(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeLevel(15, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg16(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeSnr(16, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg17(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeLevel(17, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg18(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeError(18, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg19(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodePhase(19, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg20(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeError(20, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg21(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeBitError(21, stRecord, pBuffer, ulCapacity);
}
uint32_t Record_Encode_EventCfg22(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeBitError(22, stRecord, pBuffer, ulCapacity);
}

uint32_t Record_Encode_EventCfg45(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  const StructEventCfgTolerance &st = stRecord.stTolerance;
  if (st.usUpperCount > EVENTCFG_TOLERANCE_POINTS || st.usLowerCount > EVENTCFG_TOLERANCE_POINTS)
    return RECORD_RESULT_NEED_MORE;
  const uint32_t ulPayload = PAYLOAD_L_FIXED + 4u * (st.usUpperCount + st.usLowerCount);
  return EncodeFrame(45, pBuffer, ulCapacity, ulPayload,
                     [&](CRecordWriter &clWriter)
                     {
                       WriteHead(clWriter, stRecord);
                       clWriter.U8(st.bOpen);
                       clWriter.U8(st.bUpperActive);
                       clWriter.I16(RecordLevel::ToI16(st.fUpperTolLevel, false, true));
                       clWriter.FloatLe(st.fUpperTolFreq);
                       clWriter.FloatLe(st.fUpperMisalign);
                       clWriter.U8(st.bLowerActive);
                       clWriter.I16(RecordLevel::ToI16(st.fLowerTolLevel, false, true));
                       clWriter.FloatLe(st.fLowerTolFreq);
                       clWriter.FloatLe(st.fLowerMisalign);
                       clWriter.FloatLe(st.fFftResolution);
                       clWriter.U64s(st.aullOpen, 8);
                       clWriter.U16(st.usOpen1);
                       clWriter.U16(st.usOpen2);
                       clWriter.U16(st.usUpperCount);
                       clWriter.U16(st.usLowerCount);
                       for (uint16_t i = 0; i < st.usUpperCount; ++i)
                         clWriter.I16(RecordLevel::ToI16(st.afUpperLevel[i], false, true));
                       for (uint16_t i = 0; i < st.usUpperCount; ++i)
                         clWriter.U16(st.ausUpperPos[i]);
                       for (uint16_t i = 0; i < st.usLowerCount; ++i)
                         clWriter.I16(RecordLevel::ToI16(st.afLowerLevel[i], false, true));
                       for (uint16_t i = 0; i < st.usLowerCount; ++i)
                         clWriter.U16(st.ausLowerPos[i]);
                       return true;
                     });
}

uint32_t Record_Encode_EventCfg(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  switch (stRecord.EventCfgType)
  {
  case EventCfgType_Temperature:
    return Record_Encode_EventCfg12(stRecord, pBuffer, ulCapacity);
  case EventCfgType_GpsLost:
    return Record_Encode_EventCfg13(stRecord, pBuffer, ulCapacity);
  case EventCfgType_Noise:
    return Record_Encode_EventCfg14(stRecord, pBuffer, ulCapacity);
  case EventCfgType_Power:
    return Record_Encode_EventCfg15(stRecord, pBuffer, ulCapacity);
  case EventCfgType_Snr:
    return Record_Encode_EventCfg16(stRecord, pBuffer, ulCapacity);
  case EventCfgType_Peaks:
    return Record_Encode_EventCfg17(stRecord, pBuffer, ulCapacity);
  case EventCfgType_AmplitudeError:
    return Record_Encode_EventCfg18(stRecord, pBuffer, ulCapacity);
  case EventCfgType_PhaseError:
    return Record_Encode_EventCfg19(stRecord, pBuffer, ulCapacity);
  case EventCfgType_RmsError:
    return Record_Encode_EventCfg20(stRecord, pBuffer, ulCapacity);
  case EventCfgType_BitError:
    return Record_Encode_EventCfg21(stRecord, pBuffer, ulCapacity);
  case EventCfgType_BlockError:
    return Record_Encode_EventCfg22(stRecord, pBuffer, ulCapacity);
  case EventCfgType_SpectrumTolerance:
    return Record_Encode_EventCfg45(stRecord, pBuffer, ulCapacity);
  default:
    return RECORD_RESULT_NEED_MORE;
  }
}

uint32_t Record_Decode_EventCfg12(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeLayout(stRecord, pPayload, ulLength, PAYLOAD_T,
                      [&](CRecordReader &clReader)
                      {
                        StructEventCfgTemperature &st = stRecord.stTemperature;
                        st.ucOpen = clReader.U8();
                        st.lLowerLimit = clReader.I32();
                        st.lUpperLimit = clReader.I32();
                        st.ulMinDuration = clReader.U32();
                        clReader.U64s(st.aullOpen, 4);
                      });
}

uint32_t Record_Decode_EventCfg13(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeLayout(stRecord, pPayload, ulLength, PAYLOAD_G,
                      [&](CRecordReader &clReader)
                      {
                        StructEventCfgGps &st = stRecord.stGps;
                        st.ulMinDuration = clReader.U32();
                        clReader.U64s(st.aullOpen, 4);
                      });
}

uint32_t Record_Decode_EventCfg14(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeLayout(stRecord, pPayload, ulLength, PAYLOAD_N,
                      [&](CRecordReader &clReader)
                      {
                        StructEventCfgLevel &st = stRecord.stLevel;
                        st.ullFreqStart = clReader.U64();
                        st.ullFreqStop = clReader.U64();
                        st.lLowerLimit = clReader.I32();
                        st.lUpperLimit = clReader.I32();
                        st.ulMinDuration = clReader.U32();
                        clReader.U64s(st.aullOpen, 4);
                      });
}

uint32_t Record_Decode_EventCfg16(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeLayout(stRecord, pPayload, ulLength, PAYLOAD_S,
                      [&](CRecordReader &clReader)
                      {
                        StructEventCfgSnr &st = stRecord.stSnr;
                        st.ullOpen1 = clReader.U64();
                        st.ullOpen2 = clReader.U64();
                        st.ullChannelCentre = clReader.U64();
                        st.lChannelBandwidth = clReader.I32();
                        st.lLowerLimit = clReader.I32();
                        st.lUpperLimit = clReader.I32();
                        st.lLeftDistance = clReader.I32();
                        st.lRightDistance = clReader.I32();
                        st.ulMinDuration = clReader.U32();
                        clReader.U64s(st.aullOpen, 4);
                      });
}

uint32_t Record_Decode_EventCfg18(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeLayout(stRecord, pPayload, ulLength, PAYLOAD_E,
                      [&](CRecordReader &clReader)
                      {
                        StructEventCfgError &st = stRecord.stError;
                        st.ucOpen = clReader.U8();
                        st.ulValue = clReader.U32();
                        st.ullOpen = clReader.U64();
                        st.ulOpen = clReader.U32();
                        clReader.U64s(st.aullOpen, 4);
                      });
}

uint32_t Record_Decode_EventCfg19(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeLayout(stRecord, pPayload, ulLength, PAYLOAD_E,
                      [&](CRecordReader &clReader)
                      {
                        StructEventCfgPhase &st = stRecord.stPhase;
                        st.ucOpen = clReader.U8();
                        st.ulOpen1 = clReader.U32();
                        st.ullOpen = clReader.U64();
                        st.ulOpen2 = clReader.U32();
                        clReader.U64s(st.aullOpen, 4);
                      });
}

uint32_t Record_Decode_EventCfg21(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeLayout(stRecord, pPayload, ulLength, PAYLOAD_B,
                      [&](CRecordReader &clReader)
                      {
                        StructEventCfgBitError &st = stRecord.stBitError;
                        st.ucOpen = clReader.U8();
                        st.ulValue = clReader.U32();
                        clReader.U64s(st.aullOpen, 5);
                      });
}

uint32_t Record_Decode_EventCfg45(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < PAYLOAD_L_FIXED)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulLength);
  ReadHead(clReader, stRecord);
  StructEventCfgTolerance &st = stRecord.stTolerance;
  st.bOpen = clReader.U8() ? 1 : 0;
  st.bUpperActive = clReader.U8() ? 1 : 0;
  st.fUpperTolLevel = RecordLevel::FromI16(clReader.I16(), false);
  st.fUpperTolFreq = clReader.FloatLe();
  st.fUpperMisalign = clReader.FloatLe();
  st.bLowerActive = clReader.U8() ? 1 : 0;
  st.fLowerTolLevel = RecordLevel::FromI16(clReader.I16(), false);
  st.fLowerTolFreq = clReader.FloatLe();
  st.fLowerMisalign = clReader.FloatLe();
  st.fFftResolution = clReader.FloatLe();
  clReader.U64s(st.aullOpen, 8);
  st.usOpen1 = clReader.U16();
  st.usOpen2 = clReader.U16();
  st.usUpperCount = clReader.U16();
  st.usLowerCount = clReader.U16();
  if (st.usUpperCount > EVENTCFG_TOLERANCE_POINTS || st.usLowerCount > EVENTCFG_TOLERANCE_POINTS)
    return RECORD_RESULT_NEED_MORE;
  const uint32_t ulPayload = PAYLOAD_L_FIXED + 4u * (st.usUpperCount + st.usLowerCount);
  if (ulLength < ulPayload)
    return RECORD_RESULT_NEED_MORE;
  for (uint16_t i = 0; i < st.usUpperCount; ++i)
    st.afUpperLevel[i] = RecordLevel::FromI16(clReader.I16(), false);
  for (uint16_t i = 0; i < st.usUpperCount; ++i)
    st.ausUpperPos[i] = clReader.U16();
  for (uint16_t i = 0; i < st.usLowerCount; ++i)
    st.afLowerLevel[i] = RecordLevel::FromI16(clReader.I16(), false);
  for (uint16_t i = 0; i < st.usLowerCount; ++i)
    st.ausLowerPos[i] = clReader.U16();
  return Consumed(clReader);
}
