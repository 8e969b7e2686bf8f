// Record codec: one record <-> one frame. Frames make up measurement files,
// device configuration files, the TCP link's byte stream and every record
// BLOB of the database.
//
// Encoding a record:
//   StructMonitorFileFormat stRecord{};          // kind byte + record
//   stRecord.eKind = MonitorFileFormat_Cmd;
//   stRecord.stCmd.ulVersion = 1; ...
//   uint8_t aucFrame[RECORD_FRAME_MAX_ENCODED];  // large enough for any record
//   const uint32_t ulLen = Record_Encode_ByKind(stRecord, aucFrame, sizeof(aucFrame));
//   if (!Record_Result_IsOk(ulLen)) ...          // 0: buffer too small or record refused
//
// Decoding one frame (a BLOB, or the front of a byte buffer):
//   StructMonitorFileFormat stRecord;
//   const uint32_t ulUsed = Record_Decode_Frame(stRecord, pBytes, ulAvailable);
//   Record_Result_IsOk(ulUsed): stRecord holds the record, ulUsed bytes were consumed.
//   0: more bytes needed (or the payload is too short for its kind);
//   RECORD_RESULT_BAD_LENGTH / BAD_CRC / BAD_TYPE: damaged or unknown frame.
//   Only a CRC failure or a failure in the header is guaranteed to leave
//   stRecord untouched; after any failure its contents are undefined.
//
// A stream reader with its own frame loop uses Record_Parse_FrameHeader,
// Record_Crc32 and Record_Decode_Payload, which share the frame-type table
// with Record_Decode_Frame; a writer of block frames (type 0, flags 1) uses
// Record_Write_FrameHeader. The shortened 8-bit measurement frames are
// written with Record_Encode_Measurement26/27/28 directly.
//
// Record types: MonitorRecords*.h. RecordBytes.h and RecordCodecInternal.h
// belong to the codec's own sources.
//
// Frame: 10-byte header (big-endian u32 total length 11..0xFFFFFF, u8 frame
// type, u8 flags, big-endian u32 CRC-32/JAMCRC of the payload), then the
// payload. Results of every function here are RECORD_RESULT codes: exactly
// 1..0xFFFFFF is success (bytes written or consumed).
//
// All functions are reentrant and allocate nothing.
#pragma once

#include "MonitorRecords.h"

#include <cstddef>
#include <cstdint>

// ---- results ----------------------------------------------------------------

constexpr uint32_t RECORD_RESULT_NEED_MORE = 0; // also: buffer too small, record refused by an encoder
constexpr uint32_t RECORD_RESULT_MAX_OK = 0xFFFFFF;
constexpr uint32_t RECORD_RESULT_BAD_LENGTH = 0x1000000; // total length outside 11..0xFFFFFF
constexpr uint32_t RECORD_RESULT_BAD_CRC = 0x1000001;
// Unknown frame type or kind, a selector that does not fit the frame type, or
// a count from the bytes that exceeds what the record can hold.
constexpr uint32_t RECORD_RESULT_BAD_TYPE = 0x1000002;

inline bool Record_Result_IsOk(uint32_t ulResult)
{
  return ulResult >= 1 && ulResult <= RECORD_RESULT_MAX_OK;
}

// ---- frame header -----------------------------------------------------------

constexpr uint32_t RECORD_FRAME_HEADER_SIZE = 10;
constexpr uint32_t RECORD_FRAME_MAX_LENGTH = 0xFFFFFF;
constexpr uint8_t RECORD_FRAME_TYPE_BLOCK = 0;       // container of nested frames (files)
constexpr uint8_t RECORD_FRAME_TYPE_EXTENDED = 0xFF; // reserved, 11-byte header
constexpr uint8_t RECORD_FRAME_FLAG_ZSTD = 0x01;     // block frame payload is one zstd frame
// The longest frame Record_Encode_ByKind can produce (a type-42 measurement
// with 4096 levels and 48 carriers).
constexpr uint32_t RECORD_FRAME_MAX_ENCODED = 11906;

struct StructFrameHeader
{
  uint32_t ulPayloadLength; // total length - header size
  uint8_t ucFrameType;
  uint8_t ucExtension; // type 0xFF only
  uint8_t ucFlags;
  uint32_t ulCrc;
};

// CRC-32/JAMCRC (reflected 0xEDB88320, initial 0xFFFFFFFF, no final
// inversion): the complement of the common CRC-32. Record_Crc32_Update
// continues a running value (start with 0xFFFFFFFF) over joined pieces.
uint32_t Record_Crc32_Update(uint32_t ulCrc, const void *pData, size_t nCount);
// The plain one-lookup-per-byte form: the reference the fast path is tested against.
uint32_t Record_Crc32_Update_Bytewise(uint32_t ulCrc, const void *pData, size_t nCount);
inline uint32_t Record_Crc32(const void *pData, size_t nCount)
{
  return Record_Crc32_Update(0xFFFFFFFFu, pData, nCount);
}

// Writes the 10 header bytes in front of a payload that already stands at
// pFrame + 10 (total length = ulPayloadLength + 10).
void Record_Write_FrameHeader(uint8_t ucFrameType, uint8_t ucFlags, uint8_t *pFrame, uint32_t ulPayloadLength);

// 10 for a header of a known type (0, 8..45); 0 with fewer than 10 bytes (11
// for type 0xFF); RECORD_RESULT_BAD_LENGTH; RECORD_RESULT_BAD_TYPE for 0xFF
// and unknown types (the header is filled all the same).
uint32_t Record_Parse_FrameHeader(StructFrameHeader &stHeader, const uint8_t *pBytes, uint32_t ulAvailable);

// ---- entry points -----------------------------------------------------------

// Encodes any record into one complete frame at the start of pBuffer and
// returns the frame length. Measurements always go as the 16-bit forms.
uint32_t Record_Encode_ByKind(const StructMonitorFileFormat &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);

// Whether pFrame (ulLength bytes), the whole frame stRecord was decoded from,
// is the form Record_Encode_ByKind writes for that record: same frame type,
// flags and payload layout. Such a frame can be kept in place of encoding the
// record again, which would cost time and, for levels and noise, the last
// hundredth of a dB the float round trip does not always give back. Answers
// measurements only; false for every other kind and for the forms an encode
// converts (8-bit levels, payload versions before the current one).
bool Record_Frame_IsEncodedForm(const StructMonitorFileFormat &stRecord, const uint8_t *pFrame, uint32_t ulLength);

// Decodes one frame from the start of pBytes; returns the frame length.
uint32_t Record_Decode_Frame(StructMonitorFileFormat &stRecord, const uint8_t *pBytes, uint32_t ulAvailable);

// The record kind a frame type decodes to; MonitorFileFormat_None for the
// block frame (0) and every type without a record kind.
EnumMonitorFileFormat Record_FrameType_Kind(uint8_t ucFrameType);

// Decodes the payload of a frame whose header was parsed and CRC checked:
// sets the kind and runs the frame type's decoder. Returns the payload bytes
// consumed, 0 when the payload is too short, RECORD_RESULT_BAD_TYPE for a type
// without a kind or a payload the decoder refuses.
uint32_t Record_Decode_Payload(StructMonitorFileFormat &stRecord, uint8_t ucFrameType, const uint8_t *pPayload,
                               uint32_t ulPayloadLength);

// Record_Decode_Payload for a reader that keeps the frame itself (pFrame, the
// whole checked frame of ulFrameLength bytes): a measurement whose frame
// Record_Frame_IsEncodedForm accepts is decoded without its levels, which
// stay as they were in stRecord; every other frame is decoded whole. Same
// checks and results as Record_Decode_Payload.
uint32_t Record_Decode_Payload_FrameKept(StructMonitorFileFormat &stRecord, uint8_t ucFrameType, const uint8_t *pFrame,
                                         uint32_t ulFrameLength);

// ---- per-kind encoders: (record, buffer, capacity) -> frame length ----------
// 0 when the buffer cannot hold the frame or the record is refused.

uint32_t Record_Encode_Header(const StructMonitorHeader &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_RecordCfg9(const StructMonitorRecordCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_RecordCfg10(const StructMonitorRecordCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_RecordCfg11(const StructMonitorRecordCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg12(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg13(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg14(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg15(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg16(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg17(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg18(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg19(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg20(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg21(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg22(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventCfg45(const StructMonitorEventCfg &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_AssignRecord24(const StructMonitorAssignRecord &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_AssignEvent25(const StructMonitorAssignEvent &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_SdrInfo44(const StructMonitorSdrInfo &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
// Measurements: the caller's frame type decides the layout; Record_Encode_ByKind
// uses 41, 42, 43, 29, 30 by sub-kind. Every encoder writes version >= 3.
uint32_t Record_Encode_Measurement41(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Measurement26(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Measurement42(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Measurement27(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Measurement43(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Measurement28(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Measurement29(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Measurement30(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventData31(const StructMonitorEvent &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_EventDebug32(const StructMonitorEvent &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Block38(const StructMonitorBlock &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_File39(const StructMonitorFile &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);
uint32_t Record_Encode_Cmd40(const StructMonitorCmd &stRecord, uint8_t *pBuffer, uint32_t ulCapacity);

// ---- per-kind decoders: (out record, payload, payload length) -> consumed ---
// 0 when the payload is too short; RECORD_RESULT_BAD_TYPE for a selector or
// count the record cannot take.

uint32_t Record_Decode_Header8(StructMonitorHeader &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_RecordCfg9(StructMonitorRecordCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_RecordCfg10(StructMonitorRecordCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_RecordCfg11(StructMonitorRecordCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg12(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg13(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg14(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg16(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg18(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg19(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg21(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_EventCfg45(StructMonitorEventCfg &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_AssignRecord24(StructMonitorAssignRecord &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_AssignEvent25(StructMonitorAssignEvent &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_SdrInfo44(StructMonitorSdrInfo &stRecord, const uint8_t *pPayload, uint32_t ulLength);
// Type 23: the older receiver record, returned as a version-2 record.
uint32_t Record_Decode_SdrInfo23(StructMonitorSdrInfo &stRecord, const uint8_t *pPayload, uint32_t ulLength);
// Measurements: _V3 for payload versions >= 3, _V2 for versions 1 and 2.
// Record_Decode_Payload picks one by the first four payload bytes.
uint32_t Record_Decode_Measurement41_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement41_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement26_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement26_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement42_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement42_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement27_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement27_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement43_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement43_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement28_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
// A 41, 42 or 43 payload of version 3 or later as its _V3 decoder reads it,
// with the same checks and result, but its levels not converted (the value
// arrays are left as they are).
uint32_t Record_Decode_Measurement_NoLevels(StructMonitorMeasurement &stRecord, uint8_t ucFrameType,
                                            const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement28_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement29_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement29_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement30_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Measurement30_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength);
// Both event frame types; the caller sets the kind.
uint32_t Record_Decode_EventData(StructMonitorEvent &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Block38(StructMonitorBlock &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_File39(StructMonitorFile &stRecord, const uint8_t *pPayload, uint32_t ulLength);
uint32_t Record_Decode_Cmd40(StructMonitorCmd &stRecord, const uint8_t *pPayload, uint32_t ulLength);

// ---- equality of configuration records ---------------------------------------

// Name (all 128 bytes), sub-kind, number and the sub-kind's parameters; not
// the version or the time. Sub-kinds 0, 1 and above 8 are never equal.
bool Record_Compare_RecordCfg(const StructMonitorRecordCfg &stA, const StructMonitorRecordCfg &stB);

constexpr unsigned RECORD_COMPARE_SKIP_NUMBER = 0x01; // EventCfg: number; AssignEvent: number and AddTime
constexpr unsigned RECORD_COMPARE_SKIP_NAME = 0x02;   // EventCfg: name
constexpr unsigned RECORD_COMPARE_SKIP_LINKS = 0x02;  // AssignEvent: location, event cfg, receiver, assignment

bool Record_Compare_EventCfg(const StructMonitorEventCfg &stA, const StructMonitorEventCfg &stB, unsigned uiFlags);
bool Record_Compare_AssignEvent(const StructMonitorAssignEvent &stA, const StructMonitorAssignEvent &stB,
                                unsigned uiFlags);

// The number that identifies a record among those of its kind: the
// configuration's, receiver's or assignment's own number, a measurement's
// assignment number; 0 for other kinds.
uint32_t Record_Key(const StructMonitorFileFormat &stRecord);
