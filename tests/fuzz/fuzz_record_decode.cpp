// Fuzz target of the frame decoder: the whole input as one frame, and its
// payload decoded behind a parsed header whatever its CRC (so mutations reach
// every per-kind decoder). A decoded record must encode into a frame that
// decodes again to the same length.
#include "RecordCodec.h"

#include <cstdlib>
#include <cstring>

namespace
{
void CheckReencode(const StructMonitorFileFormat &stRecord)
{
  static uint8_t s_aucFrame[RECORD_FRAME_MAX_ENCODED];
  static StructMonitorFileFormat s_stAgain;
  const uint32_t ulLength = Record_Encode_ByKind(stRecord, s_aucFrame, sizeof(s_aucFrame));
  if (!Record_Result_IsOk(ulLength))
    return;
  if (Record_Decode_Frame(s_stAgain, s_aucFrame, ulLength) != ulLength)
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
  static StructMonitorFileFormat s_stRecord;
  const uint32_t ulSize = nSize > 0x1000000 ? 0x1000000 : uint32_t(nSize);

  std::memset(&s_stRecord, 0, sizeof(s_stRecord));
  uint32_t ulResult = Record_Decode_Frame(s_stRecord, pData, ulSize);
  if (Record_Result_IsOk(ulResult))
  {
    if (ulResult > ulSize)
      std::abort();
    CheckReencode(s_stRecord);
  }

  StructFrameHeader stHeader;
  if (Record_Parse_FrameHeader(stHeader, pData, ulSize) == RECORD_FRAME_HEADER_SIZE)
  {
    const uint32_t ulPayload = ulSize - RECORD_FRAME_HEADER_SIZE < stHeader.ulPayloadLength
                                   ? ulSize - RECORD_FRAME_HEADER_SIZE
                                   : stHeader.ulPayloadLength;
    std::memset(&s_stRecord, 0, sizeof(s_stRecord));
    ulResult = Record_Decode_Payload(s_stRecord, stHeader.ucFrameType, pData + RECORD_FRAME_HEADER_SIZE, ulPayload);
    if (Record_Result_IsOk(ulResult))
    {
      if (ulResult > ulPayload)
        std::abort();
      CheckReencode(s_stRecord);
    }
  }
  return 0;
}
