// Event records: frame types 31 (kind 8) and 32 (kind 9, debug), one layout.
#include "RecordCodecInternal.h"

#include <algorithm>
#include <cstring>

using namespace RecordCodec;

namespace
{
constexpr uint32_t EVENT_FIXED = 104; // then the length field L, text and zero byte

uint32_t EncodeEvent(uint8_t ucFrameType, const StructMonitorEvent &st, uint8_t *pBuffer, uint32_t ulCapacity)
{
  const uint32_t ulText = uint32_t(strnlen(st.szEventText, MONITOR_TEXT_VARIABLE));
  return EncodeFrame(ucFrameType, pBuffer, ulCapacity, EVENT_FIXED + 3 + ulText,
                     [&](CRecordWriter &clWriter)
                     {
                       clWriter.U32(st.ulVersion);
                       clWriter.Zeros(8);
                       clWriter.U32(st.ulEventType);
                       clWriter.U32(st.ulEventPriority);
                       clWriter.U32(st.ulAssignEventNr);
                       clWriter.U32(st.ulEventCfgNr);
                       clWriter.U64(st.ullEventMagic);
                       clWriter.I64(st.tEventStart);
                       clWriter.I64(st.tEventEnd);
                       clWriter.U32(st.ulEventRepeat);
                       clWriter.U32(st.ulEventValue1);
                       clWriter.U32(st.ulEventValue2);
                       clWriter.I64(st.tEventFirstTrigger);
                       clWriter.ReversedWords(st.aullEventData, 4);
                       clWriter.U16(uint16_t(ulText + 3));
                       clWriter.Bytes(st.szEventText, ulText);
                       clWriter.U8(0);
                       return true;
                     });
}
} // namespace

uint32_t Record_Encode_EventData31(const StructMonitorEvent &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeEvent(31, stRecord, pBuffer, ulCapacity);
}

uint32_t Record_Encode_EventDebug32(const StructMonitorEvent &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeEvent(32, stRecord, pBuffer, ulCapacity);
}

uint32_t Record_Decode_EventData(StructMonitorEvent &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < EVENT_FIXED + 3)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulLength);
  stRecord.ulVersion = clReader.U32();
  clReader.Skip(8);
  stRecord.ulEventType = clReader.U32();
  stRecord.ulEventPriority = clReader.U32();
  stRecord.ulAssignEventNr = clReader.U32();
  stRecord.ulEventCfgNr = clReader.U32();
  stRecord.ullEventMagic = clReader.U64();
  stRecord.tEventStart = clReader.I64();
  stRecord.tEventEnd = clReader.I64();
  stRecord.ulEventRepeat = clReader.U32();
  stRecord.ulEventValue1 = clReader.U32();
  stRecord.ulEventValue2 = clReader.U32();
  stRecord.tEventFirstTrigger = clReader.I64();
  clReader.ReversedWords(stRecord.aullEventData, 4);
  // L counts the two length bytes and the closing zero byte as well.
  const uint32_t ulFieldLength = std::max<uint32_t>(clReader.U16(), 3);
  if (ulLength < EVENT_FIXED + ulFieldLength)
    return RECORD_RESULT_NEED_MORE;
  // A longer text is cut to what the field holds, the rest skipped.
  const uint32_t ulCopy = std::min<uint32_t>(ulFieldLength - 3, MONITOR_TEXT_VARIABLE - 1);
  std::memset(stRecord.szEventText, 0, sizeof(stRecord.szEventText));
  clReader.Bytes(stRecord.szEventText, ulCopy);
  clReader.Seek(EVENT_FIXED + ulFieldLength);
  return Consumed(clReader);
}
