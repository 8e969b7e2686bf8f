// Receiver information: frame type 44 (written) and the older type 23 (read
// and upgraded to version 2). The tables travel column by column: the first
// field of every entry, then the second field of every entry, and so on.
#include "RecordCodecInternal.h"

#include <cstring>

using namespace RecordCodec;

namespace
{
constexpr uint32_t SDRINFO44_PAYLOAD = 2086;
constexpr uint32_t SDRINFO23_PAYLOAD = 609;

// One description of the wire layout serves both directions: Io is
// CRecordWriter (Record const) or CRecordReader (Record mutable), and the
// helpers below move one value either way.
inline void Move(CRecordWriter &clIo, const uint8_t &ucValue)
{
  clIo.U8(ucValue);
}
inline void Move(CRecordReader &clIo, uint8_t &ucValue)
{
  ucValue = clIo.U8();
}
inline void Move(CRecordWriter &clIo, const uint16_t &usValue)
{
  clIo.U16(usValue);
}
inline void Move(CRecordReader &clIo, uint16_t &usValue)
{
  usValue = clIo.U16();
}
inline void Move(CRecordWriter &clIo, const int16_t &sValue)
{
  clIo.I16(sValue);
}
inline void Move(CRecordReader &clIo, int16_t &sValue)
{
  sValue = clIo.I16();
}
inline void Move(CRecordWriter &clIo, const uint32_t &ulValue)
{
  clIo.U32(ulValue);
}
inline void Move(CRecordReader &clIo, uint32_t &ulValue)
{
  ulValue = clIo.U32();
}
inline void Move(CRecordWriter &clIo, const uint64_t &ullValue)
{
  clIo.U64(ullValue);
}
inline void Move(CRecordReader &clIo, uint64_t &ullValue)
{
  ullValue = clIo.U64();
}
inline void MoveRaw(CRecordWriter &clIo, const float &fValue)
{
  clIo.FloatLe(fValue);
}
inline void MoveRaw(CRecordReader &clIo, float &fValue)
{
  fValue = clIo.FloatLe();
}
template <size_t N> void MoveText(CRecordWriter &clIo, const char (&szText)[N])
{
  clIo.Text(szText, N);
}
template <size_t N> void MoveText(CRecordReader &clIo, char (&szText)[N])
{
  clIo.Text(szText, N);
}
template <typename Io, typename T, size_t N> void MoveAll(Io &clIo, T (&aValues)[N])
{
  for (auto &value : aValues)
    Move(clIo, value);
}

// The whole type-44 payload, for Record = StructMonitorSdrInfo or its const.
template <typename Io, typename Record> void SdrInfo44(Io &clIo, Record &st)
{
  auto each = [&clIo](auto &aEntries, auto pfnField)
  {
    for (auto &stEntry : aEntries)
      pfnField(stEntry);
  };
  Move(clIo, st.ulVersion);
  Move(clIo, st.SdrNr);
  MoveText(clIo, st.SdrHw);
  MoveText(clIo, st.SdrInfo);
  MoveText(clIo, st.SdrSer);
  Move(clIo, st.usStateFlags);
  Move(clIo, st.ucPresenceFlags);
  MoveAll(clIo, st.aucParam);

  each(st.aExtra, [&](auto &e) { Move(clIo, e.usFlags); });
  each(st.aExtra, [&](auto &e) { Move(clIo, e.ulValue); });
  each(st.aExtra, [&](auto &e) { MoveAll(clIo, e.aulValues); });
  each(st.aExtra, [&](auto &e) { MoveAll(clIo, e.aulOpen); });

  each(st.aRange, [&](auto &e) { Move(clIo, e.usFlags); });
  each(st.aRange, [&](auto &e) { Move(clIo, e.ulStartKHz); });
  each(st.aRange, [&](auto &e) { Move(clIo, e.ulStopKHz); });
  each(st.aRange, [&](auto &e) { Move(clIo, e.ulStepHz); });
  each(st.aRange, [&](auto &e) { Move(clIo, e.ulGapStartKHz); });
  each(st.aRange, [&](auto &e) { Move(clIo, e.ulGapStopKHz); });
  each(st.aRange, [&](auto &e) { MoveAll(clIo, e.aulOpen); });

  each(st.aGain, [&](auto &e) { Move(clIo, e.usFlags); });
  each(st.aGain, [&](auto &e) { Move(clIo, e.ucParam1); });
  each(st.aGain,
       [&](auto &e)
       {
         Move(clIo, e.ucParam2);
         Move(clIo, e.ucParam3);
       });
  each(st.aGain, [&](auto &e) { Move(clIo, e.sMin); });
  each(st.aGain, [&](auto &e) { Move(clIo, e.sMax); });
  each(st.aGain, [&](auto &e) { Move(clIo, e.sStep); });
  each(st.aGain, [&](auto &e) { MoveAll(clIo, e.aulOpen); });

  each(st.aAttenuator, [&](auto &e) { Move(clIo, e.usFlags); });
  each(st.aAttenuator, [&](auto &e) { Move(clIo, e.ucAttenuation); });
  each(st.aAttenuator, [&](auto &e) { MoveAll(clIo, e.aulOpen); });

  each(st.aSampleRate, [&](auto &e) { Move(clIo, e.usFlags); });
  each(st.aSampleRate, [&](auto &e) { Move(clIo, e.ulRate1); });
  each(st.aSampleRate, [&](auto &e) { Move(clIo, e.ulRate2); });
  each(st.aSampleRate, [&](auto &e) { Move(clIo, e.ulRate3); });
  each(st.aSampleRate, [&](auto &e) { MoveAll(clIo, e.aulOpen); });

  each(st.aFftRow, [&](auto &e) { Move(clIo, e.usFlags); });
  each(st.aFftRow, [&](auto &e) { Move(clIo, e.usRetuneMs); });
  each(st.aFftRow, [&](auto &e) { Move(clIo, e.ucBlockMs); });
  each(st.aFftRow, [&](auto &e) { MoveRaw(clIo, e.fSampleRate); });
  each(st.aFftRow, [&](auto &e) { MoveRaw(clIo, e.fMaxSpan); });
  each(st.aFftRow,
       [&](auto &e)
       {
         for (auto &fResolution : e.afResolution)
           MoveRaw(clIo, fResolution);
       });
  each(st.aFftRow, [&](auto &e) { MoveAll(clIo, e.aulOpen); });

  MoveAll(clIo, st.aullOpen);
}
} // namespace

uint32_t Record_Encode_SdrInfo44(const StructMonitorSdrInfo &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeFrame(44, pBuffer, ulCapacity, SDRINFO44_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       SdrInfo44(clWriter, stRecord);
                       return true;
                     });
}

uint32_t Record_Decode_SdrInfo44(StructMonitorSdrInfo &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < SDRINFO44_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, SDRINFO44_PAYLOAD);
  SdrInfo44(clReader, stRecord);
  return Consumed(clReader);
}

uint32_t Record_Decode_SdrInfo23(StructMonitorSdrInfo &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < SDRINFO23_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, SDRINFO23_PAYLOAD);
  std::memset(&stRecord, 0, sizeof(stRecord));
  stRecord.ulVersion = 2;
  clReader.Seek(4);
  stRecord.SdrNr = clReader.U32();
  clReader.Text(stRecord.SdrHw, MONITOR_TEXT_SHORT);
  clReader.Text(stRecord.SdrInfo, MONITOR_TEXT_INFO);
  clReader.Text(stRecord.SdrSer, MONITOR_TEXT_SHORT);
  const uint16_t usRetune = clReader.U16();   // 232
  const uint8_t ucBlockMs = clReader.U8();    // 234
  stRecord.ucPresenceFlags = clReader.U8();   // 235
  const uint8_t ucGainParam2 = clReader.U8(); // 236
  const uint8_t ucGainParam3 = clReader.U8(); // 237
  clReader.Skip(1);
  const uint8_t ucOptions = clReader.U8(); // 239
  // Option bits 3..6 become the state bits 0..3.
  stRecord.usStateFlags = uint16_t((ucOptions >> 3) & 0x0F);

  StructSdrInfoRange &stRange = stRecord.aRange[0];
  stRange.usFlags = SDRINFO_ENTRY_NO_HDR | SDRINFO_ENTRY_PRESENT;
  stRange.ulStartKHz = clReader.U32(); // 240
  stRange.ulStopKHz = clReader.U32();  // 244
  stRange.ulStepHz = 1;
  stRecord.aucParam[0] = clReader.U8();                        // 248
  stRecord.aucParam[1] = stRecord.aucParam[2] = clReader.U8(); // 249

  clReader.Seek(252);
  const int16_t sGainMin = clReader.I16();
  const int16_t sGainMax = clReader.I16();
  if (sGainMin != INT16_MIN || sGainMax != INT16_MIN)
  {
    StructSdrInfoGain &stGain = stRecord.aGain[0];
    stGain.usFlags = 0x4005;
    stGain.sMin = sGainMin;
    stGain.sMax = sGainMax;
    stGain.sStep = 1;
    clReader.Seek(288);
    stGain.ucParam1 = clReader.U8();
    stGain.ucParam2 = ucGainParam2;
    stGain.ucParam3 = ucGainParam3;
  }

  uint16_t usRowFlags = (ucOptions & 0x01) ? 0x4021 : 0x4001;
  if (ucOptions & 0x02)
    usRowFlags |= SDRINFO_FFT_JOIN_STEPS;
  for (uint32_t i = 0; i < SDRINFO_FFTROW_COUNT; ++i)
  {
    clReader.Seek(385 + 4 * i);
    const float fSpan = clReader.FloatLe();
    if (fSpan == 0.0f)
      break;
    StructSdrInfoFftRow &stRow = stRecord.aFftRow[i];
    stRow.usFlags = usRowFlags;
    stRow.usRetuneMs = usRetune;
    stRow.ucBlockMs = ucBlockMs;
    stRow.fMaxSpan = fSpan;
    clReader.Seek(417 + 16 * i);
    for (float &fResolution : stRow.afResolution)
      fResolution = float(clReader.I16());
  }

  clReader.Seek(545);
  stRange.ulGapStartKHz = clReader.U32();
  stRange.ulGapStopKHz = clReader.U32();
  return clReader.Ok() ? SDRINFO23_PAYLOAD : RECORD_RESULT_NEED_MORE;
}
