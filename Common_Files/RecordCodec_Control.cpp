// Block markers (type 38), file segments (39) and commands (40).
#include "RecordCodecInternal.h"

using namespace RecordCodec;

namespace
{
constexpr uint32_t BLOCK_PAYLOAD = 12;
constexpr uint32_t FILE_FIXED = 15;
constexpr uint32_t CMD_PAYLOAD = 133;
} // namespace

uint32_t Record_Encode_Block38(const StructMonitorBlock &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeFrame(38, pBuffer, ulCapacity, BLOCK_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       clWriter.U32(stRecord.ulVersion);
                       clWriter.U8(stRecord.ucStart);
                       clWriter.U8(stRecord.ucBlockType);
                       clWriter.U16(stRecord.usSets);
                       clWriter.U32(stRecord.ulTime);
                       return true;
                     });
}

uint32_t Record_Decode_Block38(StructMonitorBlock &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < BLOCK_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, BLOCK_PAYLOAD);
  stRecord.ulVersion = clReader.U32();
  stRecord.ucStart = clReader.U8();
  stRecord.ucBlockType = clReader.U8();
  stRecord.usSets = clReader.U16();
  stRecord.ulTime = clReader.U32();
  return Consumed(clReader);
}

uint32_t Record_Encode_File39(const StructMonitorFile &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  if (stRecord.usDataSize > MONITOR_FILE_SEGMENT_SIZE)
    return RECORD_RESULT_NEED_MORE;
  return EncodeFrame(39, pBuffer, ulCapacity, FILE_FIXED + stRecord.usDataSize,
                     [&](CRecordWriter &clWriter)
                     {
                       clWriter.U32(stRecord.ulVersion);
                       clWriter.U8(stRecord.ucFileType);
                       clWriter.U32(stRecord.ulCrc);
                       clWriter.U16(stRecord.usSegmentIndex);
                       clWriter.U16(stRecord.usSegmentCount);
                       clWriter.U16(stRecord.usDataSize);
                       clWriter.Bytes(stRecord.aucData, stRecord.usDataSize);
                       return true;
                     });
}

uint32_t Record_Decode_File39(StructMonitorFile &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < FILE_FIXED)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulLength);
  stRecord.ulVersion = clReader.U32();
  stRecord.ucFileType = clReader.U8();
  stRecord.ulCrc = clReader.U32();
  stRecord.usSegmentIndex = clReader.U16();
  stRecord.usSegmentCount = clReader.U16();
  stRecord.usDataSize = clReader.U16();
  // A segment never carries more than its data array holds.
  if (stRecord.usDataSize > MONITOR_FILE_SEGMENT_SIZE)
    return RECORD_RESULT_BAD_TYPE;
  if (ulLength < FILE_FIXED + stRecord.usDataSize)
    return RECORD_RESULT_NEED_MORE;
  clReader.Bytes(stRecord.aucData, stRecord.usDataSize);
  return Consumed(clReader);
}

uint32_t Record_Encode_Cmd40(const StructMonitorCmd &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeFrame(40, pBuffer, ulCapacity, CMD_PAYLOAD,
                     [&](CRecordWriter &clWriter)
                     {
                       clWriter.U32(stRecord.ulVersion);
                       clWriter.U8(stRecord.ucCommand);
                       clWriter.ReversedWords(stRecord.aullArgument, 16);
                       return true;
                     });
}

uint32_t Record_Decode_Cmd40(StructMonitorCmd &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < CMD_PAYLOAD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, CMD_PAYLOAD);
  stRecord.ulVersion = clReader.U32();
  stRecord.ucCommand = clReader.U8();
  clReader.ReversedWords(stRecord.aullArgument, 16);
  return Consumed(clReader);
}
