// Shared steps of the per-kind encoders and decoders (codec sources only).
#pragma once

#include "RecordBytes.h"
#include "RecordCodec.h"

namespace RecordCodec
{
// Frames one payload: checks the capacity, lets pfnWrite fill the payload at
// offset 10 and writes the header. pfnWrite returns false to refuse the record.
// The payload must come out exactly ulPayloadLength bytes long.
template <typename WriteFn>
uint32_t EncodeFrame(uint8_t ucFrameType, uint8_t *pBuffer, uint32_t ulCapacity, uint32_t ulPayloadLength,
                     WriteFn pfnWrite)
{
  if (ulPayloadLength > RECORD_FRAME_MAX_LENGTH - RECORD_FRAME_HEADER_SIZE || ulCapacity < RECORD_FRAME_HEADER_SIZE ||
      ulCapacity - RECORD_FRAME_HEADER_SIZE < ulPayloadLength)
    return RECORD_RESULT_NEED_MORE;
  CRecordWriter clWriter(pBuffer + RECORD_FRAME_HEADER_SIZE, ulPayloadLength);
  if (!pfnWrite(clWriter))
    return RECORD_RESULT_NEED_MORE;
  if (!clWriter.Ok() || clWriter.Pos() != ulPayloadLength)
    return RECORD_RESULT_NEED_MORE;
  Record_Write_FrameHeader(ucFrameType, 0, pBuffer, ulPayloadLength);
  return ulPayloadLength + RECORD_FRAME_HEADER_SIZE;
}

// A decoder's result once its reads are done: the bytes consumed, or 0 should
// a read have run short (the length checks before it make that impossible).
inline uint32_t Consumed(const CRecordReader &clReader)
{
  return clReader.Ok() ? clReader.Pos() : RECORD_RESULT_NEED_MORE;
}
} // namespace RecordCodec
