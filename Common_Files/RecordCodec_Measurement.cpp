// Measurement records: frame types 41, 42, 43, 29, 30 and their older 8-bit
// forms 26, 27, 28, in the new payload layout (version 3 and above, the only
// one written) and the old one (versions 1 and 2, read only).
#include "RecordCodecInternal.h"
#include "RecordLevels.h"

#include <cstring>

using namespace RecordCodec;

namespace
{
constexpr uint32_t NEW_HEAD = 132;
constexpr uint32_t OLD_HEAD = 62;
constexpr uint32_t NEW_SPECTRUM_FIXED = 196;
constexpr uint32_t OLD_SPECTRUM_FIXED = 94;
constexpr uint32_t CARRIER_ENTRY = 73;

// How one frame type carries its levels.
struct StructLevelForm
{
  uint8_t ucFrameType;
  bool bByte8; // one byte per level (26, 27, 28), else 16-bit hundredths
  bool bRound; // byte8: round before limiting (27, 28), else truncate (26)
};
constexpr StructLevelForm FORM_41 = {41, false, false};
constexpr StructLevelForm FORM_42 = {42, false, false};
constexpr StructLevelForm FORM_43 = {43, false, false};
constexpr StructLevelForm FORM_26 = {26, true, false};
constexpr StructLevelForm FORM_27 = {27, true, true};
constexpr StructLevelForm FORM_28 = {28, true, true};

uint32_t ValueSize(const StructLevelForm &stForm)
{
  return stForm.bByte8 ? 1 : 2;
}

// Old 8-bit forms held whole dB in version 1 and level + 40 from version 2.
float ReadLevel(CRecordReader &clReader, const StructLevelForm &stForm, bool bOldWholeDb)
{
  if (!stForm.bByte8)
    return RecordLevel::FromI16(clReader.I16(), false);
  const int8_t cValue = clReader.I8();
  return bOldWholeDb ? float(cValue) : RecordLevel::FromByte8(cValue);
}

// A whole array of levels: the bytes of ToByte8 or ToI16 per value.
void WriteLevels(CRecordWriter &clWriter, const float *pfLevels, uint32_t ulCount, const StructLevelForm &stForm)
{
  uint8_t *p = clWriter.Reserve(ulCount * ValueSize(stForm));
  if (!p)
    return;
  if (stForm.bByte8)
    RecordLevel::EncodeByte8(pfLevels, ulCount, stForm.bRound, p);
  else
    RecordLevel::EncodeI16Be(pfLevels, ulCount, p);
}

// A whole array of levels: the same values as ReadLevel per value.
void ReadLevels(CRecordReader &clReader, float *pfLevels, uint32_t ulCount, const StructLevelForm &stForm,
                bool bOldWholeDb)
{
  const uint32_t ulBytes = ulCount * ValueSize(stForm);
  if (!clReader.Ok() || clReader.Size() - clReader.Pos() < ulBytes)
  {
    // Short input: value by value, which reads what is there as before.
    for (uint32_t i = 0; i < ulCount; ++i)
      pfLevels[i] = ReadLevel(clReader, stForm, bOldWholeDb);
    return;
  }
  const uint8_t *p = clReader.Span(ulBytes);
  if (stForm.bByte8)
    RecordLevel::DecodeByte8(p, ulCount, bOldWholeDb, pfLevels);
  else
    RecordLevel::DecodeI16Be(p, ulCount, pfLevels);
}

void WriteNoise(CRecordWriter &clWriter, float fNoise, const StructLevelForm &stForm)
{
  clWriter.I32(stForm.bByte8 ? RecordLevel::ToI32Whole(fNoise) : RecordLevel::ToI32Hundredths(fNoise));
}
float ReadNoise(CRecordReader &clReader, const StructLevelForm &stForm)
{
  const int32_t lValue = clReader.I32();
  return stForm.bByte8 ? RecordLevel::FromI32Whole(lValue) : RecordLevel::FromI32Hundredths(lValue);
}

void WriteHead(CRecordWriter &clWriter, const StructMonitorMeasurement &st)
{
  clWriter.U32(st.ulVersion < MEASUREMENT_VERSION ? MEASUREMENT_VERSION : st.ulVersion);
  clWriter.I64(st.tMeasureTime);
  clWriter.U32(st.ulDuration);
  clWriter.U32(st.ulRecordCfgNr);
  clWriter.U32(st.ulSdrNr);
  clWriter.U32(st.ulAssignRecordNr);
  clWriter.U8(st.ucSdrReceiver);
  clWriter.U8(st.ucSdrStream);
  clWriter.I16(st.sSdrGain);
  clWriter.U64(st.ullReserved);
  clWriter.I8(st.cTemperature);
  clWriter.U64(st.ullFreqStart);
  clWriter.U64(st.ullFreqStop);
  clWriter.U32(st.ulRecordCfgType);
  clWriter.U8(st.ucSubKind);
  clWriter.I16(RecordLevel::ToI16(st.fExtraLevel, true, false));
  clWriter.I16(st.sAttenuator);
  clWriter.I16(st.sLevelOffset);
  for (uint64_t ullSpare : st.aullSpare)
    clWriter.U64(ullSpare);
}

void ReadHead(CRecordReader &clReader, StructMonitorMeasurement &st)
{
  st.ulVersion = clReader.U32();
  st.tMeasureTime = clReader.I64();
  st.ulDuration = clReader.U32();
  st.ulRecordCfgNr = clReader.U32();
  st.ulSdrNr = clReader.U32();
  st.ulAssignRecordNr = clReader.U32();
  st.ucSdrReceiver = clReader.U8();
  st.ucSdrStream = clReader.U8();
  st.sSdrGain = clReader.I16();
  st.ullReserved = clReader.U64();
  st.cTemperature = clReader.I8();
  st.ullFreqStart = clReader.U64();
  st.ullFreqStop = clReader.U64();
  st.ulRecordCfgType = clReader.U32();
  st.ucSubKind = clReader.U8();
  st.fExtraLevel = RecordLevel::FromI16(clReader.I16(), true);
  st.sAttenuator = clReader.I16();
  st.sLevelOffset = clReader.I16();
  for (uint64_t &ullSpare : st.aullSpare)
    ullSpare = clReader.U64();
}

// The old head ends after the sub-kind; byte 40 is returned for the caller,
// which alone knows whether it is the temperature or the extra level.
int8_t ReadOldHead(CRecordReader &clReader, StructMonitorMeasurement &st)
{
  st.ulVersion = clReader.U32();
  st.tMeasureTime = clReader.I64();
  st.ulDuration = clReader.U32();
  st.ulRecordCfgNr = clReader.U32();
  st.ulSdrNr = clReader.U32();
  st.ulAssignRecordNr = clReader.U32();
  st.ucSdrReceiver = clReader.U8();
  st.ucSdrStream = clReader.U8();
  st.sSdrGain = clReader.I16();
  st.ullReserved = clReader.U64();
  const int8_t cByte40 = clReader.I8();
  st.ullFreqStart = clReader.U64();
  st.ullFreqStop = clReader.U64();
  st.ulRecordCfgType = clReader.U32();
  st.ucSubKind = clReader.U8();
  st.sAttenuator = INT16_MIN;
  st.sLevelOffset = 0;
  std::memset(st.aullSpare, 0, sizeof(st.aullSpare));
  st.cTemperature = cByte40;
  st.fExtraLevel = MONITOR_LEVEL_MISSING;
  return cByte40;
}

// ---- spectrum (41, 26, 42, 27) ---------------------------------------------------

uint32_t EncodeSpectrum(const StructMonitorMeasurement &st, const StructLevelForm &stForm, bool bCarriers,
                        uint8_t *pBuffer, uint32_t ulCapacity)
{
  const StructMeasurementSpectrum &stPart = st.stSpectrum;
  if (stPart.ulValueCount > MEASUREMENT_SPECTRUM_VALUES || (bCarriers && stPart.ulCarrierCount > MEASUREMENT_CARRIERS))
    return RECORD_RESULT_NEED_MORE;
  const uint32_t ulCarriers = bCarriers ? stPart.ulCarrierCount : 0;
  const uint32_t ulPayload =
      NEW_SPECTRUM_FIXED + stPart.ulValueCount * ValueSize(stForm) + (bCarriers ? 4 + CARRIER_ENTRY * ulCarriers : 0);
  return EncodeFrame(stForm.ucFrameType, pBuffer, ulCapacity, ulPayload,
                     [&](CRecordWriter &clWriter)
                     {
                       WriteHead(clWriter, st);
                       clWriter.U16(stPart.usSegmentCount);
                       clWriter.U16(stPart.usSegmentIndex);
                       clWriter.U64(stPart.ullSegmentStart);
                       clWriter.U64(stPart.ullSegmentStop);
                       clWriter.U32(stPart.ulFlags);
                       WriteNoise(clWriter, stPart.fNoiseLevel, stForm);
                       for (uint64_t ullSpare : stPart.aullSpare2)
                         clWriter.U64(ullSpare);
                       clWriter.U32(stPart.ulValueCount);
                       WriteLevels(clWriter, stPart.afValues, stPart.ulValueCount, stForm);
                       if (bCarriers)
                       {
                         clWriter.U32(ulCarriers);
                         for (uint32_t i = 0; i < ulCarriers; ++i)
                         {
                           const StructMeasureCarrier &stCarrier = stPart.aCarriers[i];
                           clWriter.U8(stCarrier.ucKind);
                           clWriter.U64(stCarrier.ullFrequency);
                           clWriter.Bytes(stCarrier.aucData1, sizeof(stCarrier.aucData1));
                           clWriter.Bytes(stCarrier.aucData2, sizeof(stCarrier.aucData2));
                         }
                       }
                       return true;
                     });
}

// Values and the carrier list behind the fixed part, in both layouts.
uint32_t DecodeSpectrumTail(CRecordReader &clReader, StructMeasurementSpectrum &stPart, const StructLevelForm &stForm,
                            bool bCarriers, bool bOldWholeDb, bool bLevels = true)
{
  stPart.ulValueCount = clReader.U32();
  if (stPart.ulValueCount > MEASUREMENT_SPECTRUM_VALUES)
    return RECORD_RESULT_BAD_TYPE;
  const uint32_t ulValuesEnd = clReader.Pos() + stPart.ulValueCount * ValueSize(stForm);
  if (clReader.Size() < ulValuesEnd + (bCarriers ? 4 : 0))
    return RECORD_RESULT_NEED_MORE;
  if (bLevels)
    ReadLevels(clReader, stPart.afValues, stPart.ulValueCount, stForm, bOldWholeDb);
  else
    clReader.Skip(stPart.ulValueCount * ValueSize(stForm));
  if (bCarriers)
  {
    stPart.ulCarrierCount = clReader.U32();
    if (stPart.ulCarrierCount > MEASUREMENT_CARRIERS)
      return RECORD_RESULT_BAD_TYPE;
    if (clReader.Size() - clReader.Pos() < CARRIER_ENTRY * stPart.ulCarrierCount)
      return RECORD_RESULT_NEED_MORE;
    for (uint32_t i = 0; i < stPart.ulCarrierCount; ++i)
    {
      StructMeasureCarrier &stCarrier = stPart.aCarriers[i];
      stCarrier.ucKind = clReader.U8();
      stCarrier.ullFrequency = clReader.U64();
      clReader.Bytes(stCarrier.aucData1, sizeof(stCarrier.aucData1));
      clReader.Bytes(stCarrier.aucData2, sizeof(stCarrier.aucData2));
    }
  }
  return Consumed(clReader);
}

uint32_t DecodeSpectrumV3(StructMonitorMeasurement &st, const uint8_t *pPayload, uint32_t ulLength,
                          const StructLevelForm &stForm, bool bCarriers, bool bLevels = true)
{
  if (ulLength < NEW_SPECTRUM_FIXED)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulLength);
  ReadHead(clReader, st);
  StructMeasurementSpectrum &stPart = st.stSpectrum;
  stPart.usSegmentCount = clReader.U16();
  stPart.usSegmentIndex = clReader.U16();
  stPart.ullSegmentStart = clReader.U64();
  stPart.ullSegmentStop = clReader.U64();
  stPart.ulFlags = clReader.U32();
  stPart.fNoiseLevel = ReadNoise(clReader, stForm);
  for (uint64_t &ullSpare : stPart.aullSpare2)
    ullSpare = clReader.U64();
  return DecodeSpectrumTail(clReader, stPart, stForm, bCarriers, false, bLevels);
}

uint32_t DecodeSpectrumV2(StructMonitorMeasurement &st, const uint8_t *pPayload, uint32_t ulLength,
                          const StructLevelForm &stForm, bool bCarriers)
{
  if (ulLength < OLD_SPECTRUM_FIXED)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulLength);
  const int8_t cByte40 = ReadOldHead(clReader, st);
  StructMeasurementSpectrum &stPart = st.stSpectrum;
  stPart.usSegmentCount = clReader.U16();
  stPart.usSegmentIndex = clReader.U16();
  stPart.ullSegmentStart = clReader.U64();
  stPart.ullSegmentStop = clReader.U64();
  stPart.ulFlags = clReader.U32();
  stPart.fNoiseLevel = ReadNoise(clReader, stForm);
  std::memset(stPart.aullSpare2, 0, sizeof(stPart.aullSpare2));
  if (stPart.ulFlags & MEASUREMENT_FLAG_OLD_EXTRA_LEVEL)
  {
    st.fExtraLevel = RecordLevel::FromByte8(cByte40);
    st.cTemperature = -128;
  }
  return DecodeSpectrumTail(clReader, stPart, stForm, bCarriers, st.ulVersion != 2);
}

// ---- carrier (43, 28) ------------------------------------------------------------

uint32_t CarrierPayload(const StructLevelForm &stForm, bool bOld)
{
  return (bOld ? 86 : 220) + MEASUREMENT_CARRIER_VALUES * ValueSize(stForm) + 16;
}

uint32_t EncodeCarrier(const StructMonitorMeasurement &st, const StructLevelForm &stForm, uint8_t *pBuffer,
                       uint32_t ulCapacity)
{
  const StructMeasurementCarrierPart &stPart = st.stCarrier;
  if (stPart.ulValueCount > MEASUREMENT_CARRIER_VALUES)
    return RECORD_RESULT_NEED_MORE;
  return EncodeFrame(stForm.ucFrameType, pBuffer, ulCapacity, CarrierPayload(stForm, false),
                     [&](CRecordWriter &clWriter)
                     {
                       WriteHead(clWriter, st);
                       clWriter.U64(stPart.ullSegmentStart);
                       clWriter.U64(stPart.ullSegmentStop);
                       clWriter.U32(stPart.ulBandwidth);
                       for (uint64_t ullSpare : stPart.aullSpare3)
                         clWriter.U64(ullSpare);
                       clWriter.U32(stPart.ulValueCount);
                       WriteLevels(clWriter, stPart.afValues, stPart.ulValueCount, stForm);
                       clWriter.Zeros((MEASUREMENT_CARRIER_VALUES - stPart.ulValueCount) * ValueSize(stForm));
                       WriteNoise(clWriter, stPart.fNoiseLevel, stForm);
                       clWriter.I32(stPart.lCarrierLevel);
                       clWriter.I32(stPart.lLowerLevel);
                       clWriter.I32(stPart.lUpperLevel);
                       return true;
                     });
}

// Value slots, noise and band levels, in both layouts.
uint32_t DecodeCarrierTail(CRecordReader &clReader, StructMeasurementCarrierPart &stPart, const StructLevelForm &stForm,
                           bool bOldWholeDb, bool bLevels = true)
{
  stPart.ulValueCount = clReader.U32();
  if (stPart.ulValueCount > MEASUREMENT_CARRIER_VALUES)
    return RECORD_RESULT_BAD_TYPE;
  const uint32_t ulSlots = clReader.Pos();
  if (bLevels)
  {
    ReadLevels(clReader, stPart.afValues, stPart.ulValueCount, stForm, bOldWholeDb);
    for (uint32_t i = stPart.ulValueCount; i < MEASUREMENT_CARRIER_VALUES; ++i)
      stPart.afValues[i] = MONITOR_LEVEL_MISSING;
  }
  clReader.Seek(ulSlots + MEASUREMENT_CARRIER_VALUES * ValueSize(stForm));
  stPart.fNoiseLevel = ReadNoise(clReader, stForm);
  stPart.lCarrierLevel = clReader.I32();
  stPart.lLowerLevel = clReader.I32();
  stPart.lUpperLevel = clReader.I32();
  return Consumed(clReader);
}

uint32_t DecodeCarrierV3(StructMonitorMeasurement &st, const uint8_t *pPayload, uint32_t ulLength,
                         const StructLevelForm &stForm, bool bLevels = true)
{
  const uint32_t ulPayload = CarrierPayload(stForm, false);
  if (ulLength < ulPayload)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulPayload);
  ReadHead(clReader, st);
  StructMeasurementCarrierPart &stPart = st.stCarrier;
  stPart.ullSegmentStart = clReader.U64();
  stPart.ullSegmentStop = clReader.U64();
  stPart.ulBandwidth = clReader.U32();
  for (uint64_t &ullSpare : stPart.aullSpare3)
    ullSpare = clReader.U64();
  return DecodeCarrierTail(clReader, stPart, stForm, false, bLevels);
}

uint32_t DecodeCarrierV2(StructMonitorMeasurement &st, const uint8_t *pPayload, uint32_t ulLength,
                         const StructLevelForm &stForm)
{
  const uint32_t ulPayload = CarrierPayload(stForm, true);
  if (ulLength < ulPayload)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, ulPayload);
  ReadOldHead(clReader, st);
  StructMeasurementCarrierPart &stPart = st.stCarrier;
  stPart.ullSegmentStart = clReader.U64();
  stPart.ullSegmentStop = clReader.U64();
  stPart.ulBandwidth = clReader.U32();
  std::memset(stPart.aullSpare3, 0, sizeof(stPart.aullSpare3));
  return DecodeCarrierTail(clReader, stPart, stForm, st.ulVersion != 2);
}

// ---- tables (29, 30) -------------------------------------------------------------

constexpr uint32_t CHANNEL_TABLE_NEW = 1794;
constexpr uint32_t CHANNEL_TABLE_OLD = 1405;
constexpr uint32_t WORD_TABLE_NEW = 664;
constexpr uint32_t WORD_TABLE_OLD = 82;
} // namespace

uint32_t Record_Encode_Measurement41(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeSpectrum(stRecord, FORM_41, false, pBuffer, ulCapacity);
}
uint32_t Record_Encode_Measurement26(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeSpectrum(stRecord, FORM_26, false, pBuffer, ulCapacity);
}
uint32_t Record_Encode_Measurement42(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeSpectrum(stRecord, FORM_42, true, pBuffer, ulCapacity);
}
uint32_t Record_Encode_Measurement27(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeSpectrum(stRecord, FORM_27, true, pBuffer, ulCapacity);
}
uint32_t Record_Encode_Measurement43(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeCarrier(stRecord, FORM_43, pBuffer, ulCapacity);
}
uint32_t Record_Encode_Measurement28(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  return EncodeCarrier(stRecord, FORM_28, pBuffer, ulCapacity);
}

uint32_t Record_Encode_Measurement29(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  const StructMeasurementChannelTable &stPart = stRecord.stChannelTable;
  return EncodeFrame(29, pBuffer, ulCapacity, CHANNEL_TABLE_NEW,
                     [&](CRecordWriter &clWriter)
                     {
                       WriteHead(clWriter, stRecord);
                       for (uint32_t ulValue : stPart.aulTable)
                         clWriter.U32(ulValue);
                       for (uint64_t ullValue : stPart.aullTable)
                         clWriter.U64(ullValue);
                       for (float fLevel : stPart.afChannelLevels)
                         clWriter.I16(RecordLevel::ToI16(fLevel, false, false));
                       for (uint16_t usValue : stPart.ausChannelValues1)
                         clWriter.U16(usValue);
                       for (uint16_t usValue : stPart.ausChannelValues2)
                         clWriter.U16(usValue);
                       return true;
                     });
}

uint32_t Record_Encode_Measurement30(const StructMonitorMeasurement &stRecord, uint8_t *pBuffer, uint32_t ulCapacity)
{
  const StructMeasurementWordTable &stPart = stRecord.stWordTable;
  return EncodeFrame(30, pBuffer, ulCapacity, WORD_TABLE_NEW,
                     [&](CRecordWriter &clWriter)
                     {
                       WriteHead(clWriter, stRecord);
                       for (uint32_t ulValue : stPart.aulTable)
                         clWriter.U32(ulValue);
                       for (uint64_t ullValue : stPart.aullTable)
                         clWriter.U64(ullValue);
                       return true;
                     });
}

uint32_t Record_Decode_Measurement_NoLevels(StructMonitorMeasurement &stRecord, uint8_t ucFrameType,
                                            const uint8_t *pPayload, uint32_t ulLength)
{
  switch (ucFrameType)
  {
  case 41:
    return DecodeSpectrumV3(stRecord, pPayload, ulLength, FORM_41, false, false);
  case 42:
    return DecodeSpectrumV3(stRecord, pPayload, ulLength, FORM_42, true, false);
  case 43:
    return DecodeCarrierV3(stRecord, pPayload, ulLength, FORM_43, false);
  default:
    return RECORD_RESULT_BAD_TYPE;
  }
}

uint32_t Record_Decode_Measurement41_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV3(stRecord, pPayload, ulLength, FORM_41, false);
}
uint32_t Record_Decode_Measurement26_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV3(stRecord, pPayload, ulLength, FORM_26, false);
}
uint32_t Record_Decode_Measurement42_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV3(stRecord, pPayload, ulLength, FORM_42, true);
}
uint32_t Record_Decode_Measurement27_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV3(stRecord, pPayload, ulLength, FORM_27, true);
}
uint32_t Record_Decode_Measurement43_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeCarrierV3(stRecord, pPayload, ulLength, FORM_43);
}
uint32_t Record_Decode_Measurement28_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeCarrierV3(stRecord, pPayload, ulLength, FORM_28);
}

uint32_t Record_Decode_Measurement29_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < CHANNEL_TABLE_NEW)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, CHANNEL_TABLE_NEW);
  ReadHead(clReader, stRecord);
  StructMeasurementChannelTable &stPart = stRecord.stChannelTable;
  for (uint32_t &ulValue : stPart.aulTable)
    ulValue = clReader.U32();
  for (uint64_t &ullValue : stPart.aullTable)
    ullValue = clReader.U64();
  for (float &fLevel : stPart.afChannelLevels)
    fLevel = RecordLevel::FromI16(clReader.I16(), false);
  for (uint16_t &usValue : stPart.ausChannelValues1)
    usValue = clReader.U16();
  for (uint16_t &usValue : stPart.ausChannelValues2)
    usValue = clReader.U16();
  return Consumed(clReader);
}

uint32_t Record_Decode_Measurement30_V3(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < WORD_TABLE_NEW)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, WORD_TABLE_NEW);
  ReadHead(clReader, stRecord);
  StructMeasurementWordTable &stPart = stRecord.stWordTable;
  for (uint32_t &ulValue : stPart.aulTable)
    ulValue = clReader.U32();
  for (uint64_t &ullValue : stPart.aullTable)
    ullValue = clReader.U64();
  return Consumed(clReader);
}

uint32_t Record_Decode_Measurement41_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV2(stRecord, pPayload, ulLength, FORM_41, false);
}
uint32_t Record_Decode_Measurement26_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV2(stRecord, pPayload, ulLength, FORM_26, false);
}
uint32_t Record_Decode_Measurement42_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV2(stRecord, pPayload, ulLength, FORM_42, true);
}
uint32_t Record_Decode_Measurement27_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeSpectrumV2(stRecord, pPayload, ulLength, FORM_27, true);
}
uint32_t Record_Decode_Measurement43_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeCarrierV2(stRecord, pPayload, ulLength, FORM_43);
}
uint32_t Record_Decode_Measurement28_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  return DecodeCarrierV2(stRecord, pPayload, ulLength, FORM_28);
}

uint32_t Record_Decode_Measurement29_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < CHANNEL_TABLE_OLD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, CHANNEL_TABLE_OLD);
  ReadOldHead(clReader, stRecord);
  StructMeasurementChannelTable &stPart = stRecord.stChannelTable;
  for (uint32_t &ulValue : stPart.aulTable)
    ulValue = clReader.U32();
  std::memset(stPart.aullTable, 0, sizeof(stPart.aullTable));
  for (float &fLevel : stPart.afChannelLevels)
    fLevel = float(clReader.I8()); // whole dB in both old versions
  for (uint16_t &usValue : stPart.ausChannelValues1)
    usValue = clReader.U16();
  for (uint16_t &usValue : stPart.ausChannelValues2)
    usValue = clReader.U16();
  return Consumed(clReader);
}

uint32_t Record_Decode_Measurement30_V2(StructMonitorMeasurement &stRecord, const uint8_t *pPayload, uint32_t ulLength)
{
  if (ulLength < WORD_TABLE_OLD)
    return RECORD_RESULT_NEED_MORE;
  CRecordReader clReader(pPayload, WORD_TABLE_OLD);
  ReadOldHead(clReader, stRecord);
  StructMeasurementWordTable &stPart = stRecord.stWordTable;
  for (uint32_t &ulValue : stPart.aulTable)
    ulValue = clReader.U32();
  std::memset(stPart.aullTable, 0, sizeof(stPart.aullTable));
  return Consumed(clReader);
}
