// Framing of the ThinkRF receiver's three channels, free of sockets and Qt:
// the 16-byte HiSLIP (IVI-6.1) message header of the synchronous and
// asynchronous channels and of the data channel's handshake, and the VITA-49
// packet framing of the data channel once its stream runs.
//
// Both readers take bytes from the network and check every length before they
// read; the payload length a peer announces is bounded before anything waits
// for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace HiSlip
{
constexpr size_t HeaderSize = 16;
// "HS" as a big-endian 16-bit word.
constexpr uint16_t Prologue = 0x4853;
// Largest payload accepted from a receiver. SCPI replies of this driver are
// short; a larger announced length is garbled framing, not a reply to wait for.
constexpr uint64_t MaxPayload = 1024 * 1024;

// Message types of IVI-6.1 that this driver sends or handles.
enum EnumHiSlipMessage : uint8_t
{
  Msg_Initialize = 0,
  Msg_InitializeResponse = 1,
  Msg_FatalError = 2,
  Msg_Error = 3,
  Msg_Data = 6,
  Msg_DataEnd = 7,
  Msg_Trigger = 12,
  Msg_Interrupted = 13,
  Msg_AsyncInitialize = 17,
  Msg_AsyncInitializeResponse = 18,
  // ThinkRF's data channel: request with the session id, response starts the stream.
  Msg_VendorDataRequest = 128,
  Msg_VendorDataResponse = 129,
};

struct StructHiSlipHeader
{
  uint16_t usPrologue = 0;
  uint8_t ucType = 0;
  uint8_t ucControl = 0;
  uint32_t uiParameter = 0;
  uint64_t ullLength = 0; // payload bytes after the header
};

enum EnumHiSlipDecode
{
  Decode_NeedMore,    // fewer than 16 bytes, or the payload is not complete yet
  Decode_Complete,    // header and payload are there: HeaderSize + ullLength bytes
  Decode_BadPrologue, // not a HiSLIP message
  Decode_TooLarge,    // announced payload above the limit
};

// Decodes the header at pData (nSize bytes available) into sHeader; the
// header is written whenever 16 bytes are there.
EnumHiSlipDecode Decode(const uint8_t *pData, size_t nSize, uint64_t ullMaxPayload, StructHiSlipHeader &sHeader);
// Writes a 16-byte header for a payload of ullLength bytes.
void EncodeHeader(uint8_t *pOut, uint8_t ucType, uint8_t ucControl, uint32_t uiParameter, uint64_t ullLength);
} // namespace HiSlip

namespace Vrt
{
// Stream identifiers of the receiver's packet stream.
enum EnumVrtStream : uint32_t
{
  Stream_ReceiverContext = 0x90000001,
  Stream_DigitizerContext = 0x90000002,
  Stream_IfData = 0x90000003,
  Stream_ExtensionContext = 0x90000004,
};

// Packet types (header bits 31..28).
enum EnumVrtPacketType : uint32_t
{
  Type_IfDataWithStream = 1,
  Type_Context = 4,
  Type_ExtensionContext = 5,
};

enum EnumVrtFrame
{
  Frame_NeedMore,  // the packet is not complete yet
  Frame_Packet,    // a packet of a stream the driver reads: uiPacketBytes, uiStreamId
  Frame_Skip,      // a known stream the driver does not read: drop uiPacketBytes
  Frame_Reconnect, // unknown stream, wrong type or impossible size: the stream is lost
};

// Frames the packet at pData (nSize bytes available). uiPacketBytes and
// uiStreamId are written for Frame_Packet and Frame_Skip.
EnumVrtFrame Frame(const uint8_t *pData, size_t nSize, uint32_t &uiPacketBytes, uint32_t &uiStreamId);
} // namespace Vrt
