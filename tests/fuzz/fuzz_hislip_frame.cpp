// Fuzz target of the ThinkRF channel framing: the input is read as a stream of
// HiSLIP messages, and again as a stream of VITA-49 packets, the way the
// device thread walks its receive buffer. A frame must never claim more bytes
// than are there, nor fewer than its header.
#include "HiSlipFrame.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
  size_t nPos = 0;
  for (;;)
  {
    HiSlip::StructHiSlipHeader sHeader;
    const HiSlip::EnumHiSlipDecode eResult = HiSlip::Decode(pData + nPos, nSize - nPos, HiSlip::MaxPayload, sHeader);
    if (eResult != HiSlip::Decode_Complete)
      break;
    if (sHeader.ullLength > HiSlip::MaxPayload || HiSlip::HeaderSize + sHeader.ullLength > nSize - nPos)
      std::abort();
    nPos += HiSlip::HeaderSize + size_t(sHeader.ullLength);
  }

  nPos = 0;
  for (;;)
  {
    uint32_t uiBytes = 0;
    uint32_t uiStreamId = 0;
    const Vrt::EnumVrtFrame eResult = Vrt::Frame(pData + nPos, nSize - nPos, uiBytes, uiStreamId);
    if (eResult != Vrt::Frame_Packet && eResult != Vrt::Frame_Skip)
      break;
    if (uiBytes < 8 || uiBytes % 4 != 0 || uiBytes > nSize - nPos)
      std::abort();
    nPos += uiBytes;
  }
  return 0;
}
