// Helpers shared by the record stream (measurement and configuration file)
// tests: record sequences, whole-file reads and raw file surgery.
#pragma once

#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "RecordTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace FileTest
{
using RecordTest::Bytes;
using RecordPtr = std::unique_ptr<StructMonitorFileFormat>;

// A fixed time instead of the clock, so that records built twice are equal. MakeMixedRecords
// counts its times from here.
constexpr int64_t HEADER_TIME = 1700000000000;

inline StructMonitorHeader MakeHeader(int64_t tCreateTime = HEADER_TIME)
{
  // Zeroed first, so fields not set below have a defined value and two headers compare equal.
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.FileMagic = 0x0123456789ABCDEFull;
  stHeader.LocationNr = 0x11223344u;
  RecordTest::SetText(stHeader.LocationName, "Rooftop");
  stHeader.DeviceNr = 0x55667788u;
  RecordTest::SetText(stHeader.DeviceSer, "SN-4711");
  RecordTest::SetText(stHeader.szProgram, "OndavisRecord 1.0");
  stHeader.tCreateTime = tCreateTime;
  return stHeader;
}

inline RecordPtr MakeHeaderRecord(int64_t tCreateTime = HEADER_TIME)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  // The kind names the part of the record that is filled, so each builder here sets both together.
  pRecord->eKind = MonitorFileFormat_Header;
  pRecord->stHeader = MakeHeader(tCreateTime);
  return pRecord;
}

inline RecordPtr MakeRecordCfg(uint32_t ulNr, int64_t tCfgTime)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_RecordCfg;
  StructMonitorRecordCfg &st = pRecord->stRecordCfg;
  st.ulVersion = 1;
  st.RecordCfgNr = ulNr;
  RecordTest::SetText(st.szName, "FM band");
  st.tCfgTime = tCfgTime;
  st.RecordCfgType = RecordCfgType_Spectrum;
  st.stRange.llFreqStart = 87500000;
  st.stRange.llFreqStop = 108000000;
  st.stRange.ulMeasureTime = 1000;
  st.stRange.usPoints = 4096;
  return pRecord;
}

inline RecordPtr MakeAssignRecord(uint32_t ulNr, int64_t tAddTime)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_AssignRecord;
  StructMonitorAssignRecord &st = pRecord->stAssignRecord;
  st.ulVersion = 1;
  st.AssignRecordNr = ulNr;
  st.AddTime = tAddTime;
  // Refers to a recording configuration by number, the same 17 as in MakeMeasurement. Neither
  // function creates it; a test that needs the link adds MakeRecordCfg(17, ...).
  st.RecordCfgNr = 17;
  st.ucRunType = AssignRunType_Loop;
  return pRecord;
}

inline RecordPtr MakeAssignEvent(uint32_t ulNr, int64_t tAddTime)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_AssignEvent;
  StructMonitorAssignEvent &st = pRecord->stAssignEvent;
  st.ulVersion = 1;
  st.AssignEventNr = ulNr;
  st.AddTime = tAddTime;
  RecordTest::SetText(st.szText, "level above limit");
  return pRecord;
}

inline RecordPtr MakeEventCfg(uint32_t ulNr)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_EventCfg;
  StructMonitorEventCfg &st = pRecord->stEventCfg;
  // Version 2, where the neighbouring builders write 1.
  st.ulVersion = 2;
  st.EventCfgNr = ulNr;
  RecordTest::SetText(st.szName, "Power");
  st.EventCfgType = EventCfgType_Power;
  st.stLevel.ullFreqStart = 88000000;
  st.stLevel.ullFreqStop = 89000000;
  st.stLevel.lLowerLimit = -90;
  st.stLevel.lUpperLimit = -20;
  return pRecord;
}

// A measurement as the recorder builds one: a spectrum of ulValues levels
// (noise around -95 dBm with a few carriers, in hundredths as on the wire),
// or a carrier or table part for the other sub-kinds.
inline RecordPtr MakeMeasurement(uint8_t ucSubKind, int64_t tMeasureTime, uint32_t ulValues = 4096, uint32_t ulSeed = 1)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_Measurement;
  StructMonitorMeasurement &st = pRecord->stMeasurement;
  st.ulVersion = MEASUREMENT_VERSION;
  st.tMeasureTime = tMeasureTime;
  st.ulDuration = 1000;
  st.ulRecordCfgNr = 17;
  st.ulSdrNr = 3;
  st.ulAssignRecordNr = 5;
  st.sSdrGain = 20;
  st.cTemperature = 31;
  st.ullFreqStart = 87500000;
  st.ullFreqStop = 108000000;
  // Stays the spectrum type for the other sub-kinds too; only ucSubKind tells the parts apart.
  st.ulRecordCfgType = RecordCfgType_Spectrum;
  st.fExtraLevel = MONITOR_LEVEL_MISSING;
  st.sAttenuator = -32768;
  st.ucSubKind = ucSubKind;
  // Seeded by the caller, so the same arguments give the same levels again.
  std::mt19937 clRandom(ulSeed);
  std::normal_distribution<float> clNoise(-95.0f, 1.5f);
  // Raises three stretches out of the noise. For 4096 values the period is 4096 / 7 + 1 = 586 and
  // a stretch is 4096 / 40 + 1 = 103 values long. The odd sevenths 1, 3 and 5 qualify, which gives
  // 586 to 688, 1758 to 1860 and 2930 to 3032. ulCount must not be 0; the loops below call this
  // only for an index under the count.
  auto Level = [&](uint32_t i, uint32_t ulCount)
  {
    float fLevel = clNoise(clRandom);
    if ((i * 7 / ulCount) % 2 == 1 && (i % (ulCount / 7 + 1)) < ulCount / 40 + 1)
      fLevel += 40.0f; // a carrier
    // For example -94.987 becomes -94.99, so the level already lies on a wire step before it is
    // encoded.
    return std::round(fLevel * 100.0f) / 100.0f;
  };
  // The range test relies on the spectrum sub-kinds having consecutive values.
  if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumFind)
  {
    StructMeasurementSpectrum &stPart = st.stSpectrum;
    stPart.usSegmentCount = 1;
    stPart.usSegmentIndex = 1;
    stPart.ullSegmentStart = st.ullFreqStart;
    stPart.ullSegmentStop = st.ullFreqStop;
    stPart.ulFlags = MEASUREMENT_FLAG_DBM;
    stPart.fNoiseLevel = -95.0f;
    // Not limited here, unlike the carrier part, so the caller keeps ulValues within afValues.
    // MakeMixedRecords passes 1 to 4096.
    stPart.ulValueCount = ulValues;
    for (uint32_t i = 0; i < ulValues; ++i)
      stPart.afValues[i] = Level(i, ulValues);
    if (ucSubKind == MeasurementSubKind_SpectrumFind)
    {
      // These frequencies are fixed at 88000000, 89000000 and 90000000 and do not follow the
      // stretches raised by Level.
      stPart.ulCarrierCount = 3;
      for (uint32_t i = 0; i < 3; ++i)
      {
        stPart.aCarriers[i].ucKind = MeasurementSubKind_Carrier;
        stPart.aCarriers[i].ullFrequency = 88000000 + 1000000ull * i;
      }
    }
  }
  else if (ucSubKind == MeasurementSubKind_Carrier)
  {
    StructMeasurementCarrierPart &stPart = st.stCarrier;
    stPart.ullSegmentStart = 88000000;
    stPart.ullSegmentStop = 88200000;
    stPart.ulBandwidth = 200000;
    stPart.ulValueCount = std::min<uint32_t>(ulValues, MEASUREMENT_CARRIER_VALUES);
    // Runs over the whole array and not just the count, so that unused places read as missing and
    // not as a level.
    for (uint32_t i = 0; i < MEASUREMENT_CARRIER_VALUES; ++i)
      stPart.afValues[i] = i < stPart.ulValueCount ? Level(i, stPart.ulValueCount) : MONITOR_LEVEL_MISSING;
    stPart.fNoiseLevel = -95.0f;
    stPart.lCarrierLevel = 30;
    stPart.lLowerLevel = -80;
    stPart.lUpperLevel = -60;
  }
  // A sub-kind outside both branches gets the common fields only; its part stays as NewRecord made
  // it.
  return pRecord;
}

inline RecordPtr MakeEvent(bool bDebug, int64_t tStart, int64_t tEnd)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  // Both kinds use the same part and differ only in this tag.
  pRecord->eKind = bDebug ? MonitorFileFormat_Event_Debug : MonitorFileFormat_Event;
  StructMonitorEvent &st = pRecord->stEvent;
  st.ulVersion = 1;
  // The character code of '1', not the number 1.
  st.ulEventType = '1';
  st.ulAssignEventNr = 4;
  st.ulEventCfgNr = 2;
  st.tEventStart = tStart;
  st.tEventEnd = tEnd;
  st.tEventFirstTrigger = tStart;
  st.ulEventRepeat = 3;
  RecordTest::SetText(st.szEventText, "Power above -60 dBm");
  return pRecord;
}

inline RecordPtr MakeCmd(uint32_t ulSeed)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_Cmd;
  pRecord->stCmd.ulVersion = 1;
  pRecord->stCmd.ucCommand = MONITOR_CMD_CLEAR_ERROR;
  // Fills every argument, so a byte lost or moved on the way shows up in a comparison.
  RecordTest::FillRandom(pRecord->stCmd.aullArgument, sizeof(pRecord->stCmd.aullArgument), ulSeed);
  return pRecord;
}

inline RecordPtr MakeBlockMarker(bool bStart, uint16_t usSets)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_Block;
  pRecord->stBlock.ulVersion = 1;
  pRecord->stBlock.ucStart = bStart ? 1 : 0;
  pRecord->stBlock.ucBlockType = 1;
  pRecord->stBlock.usSets = usSets;
  pRecord->stBlock.ulTime = 12345;
  return pRecord;
}

// How well a file segment's data compresses.
enum class EnumData
{
  Text,   // repetitive: zstd packs it to a small fraction
  Nibble, // random over 16 symbols: about half
  Random, // does not compress
};

inline RecordPtr MakeFileSegment(uint16_t usIndex, uint16_t usSize, EnumData eData, uint32_t ulSeed)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_File;
  StructMonitorFile &st = pRecord->stFile;
  st.ulVersion = 1;
  st.ucFileType = MonitorFileType_LocationSettings;
  // A fixed value, not computed from the data below, so a test must not check the content against
  // it.
  st.ulCrc = 0xCAFEBABEu;
  st.usSegmentIndex = usIndex;
  // Also fixed: it does not follow the number of segments a test writes.
  st.usSegmentCount = 9999;
  st.usDataSize = usSize;
  std::mt19937 clRandom(ulSeed);
  // usSize must not exceed the size of aucData, as nothing here limits it.
  for (uint16_t i = 0; i < usSize; ++i)
  {
    switch (eData)
    {
    case EnumData::Text:
      // The text has 35 characters, so the remainder stays off its terminating zero. The index
      // shifts the start, so neighbouring segments differ: segment 2 begins with "ocation]".
      st.aucData[i] = uint8_t("[Location]\nName=Rooftop\nPort=50394\n"[(i + usIndex) % 35]);
      break;
    case EnumData::Nibble:
      // The letters A to P carry four bits in each byte, hence about half the size when packed.
      st.aucData[i] = uint8_t('A' + clRandom() % 16);
      break;
    case EnumData::Random:
      st.aucData[i] = uint8_t(clRandom());
      break;
    }
  }
  return pRecord;
}

// A mix of every kind the stream carries, in a fixed order for a seed.
inline std::vector<RecordPtr> MakeMixedRecords(size_t nCount, uint32_t ulSeed, EnumData eData = EnumData::Text)
{
  std::vector<RecordPtr> clRecords;
  std::mt19937 clRandom(ulSeed);
  for (size_t i = 0; i < nCount; ++i)
  {
    // One draw for each record, even for kinds that ignore it, so a change to one kind leaves the
    // values of the others alone.
    const uint32_t ulValue = clRandom();
    const int64_t tTime = HEADER_TIME + 1000 * int64_t(i);
    // The kinds repeat every eight records, with remainders 4 and 5 both giving file segments: i =
    // 13 leaves 5. Assign events and event configurations are not in the cycle.
    switch (i % 8)
    {
    case 6:
      // Adding 1 keeps the sub-kind within 1 to 8 and the spectrum from being empty. A draw of
      // 4096 gives sub-kind 1 with a single value.
      clRecords.push_back(MakeMeasurement(uint8_t(1 + ulValue % 8), tTime, 1 + ulValue % 4096, ulValue));
      break;
    case 7:
      clRecords.push_back(MakeEvent((ulValue & 1) != 0, tTime - 500, tTime));
      break;
    case 0:
      clRecords.push_back(MakeRecordCfg(uint32_t(i), HEADER_TIME + int64_t(i)));
      break;
    case 1:
      clRecords.push_back(MakeAssignRecord(uint32_t(i), HEADER_TIME + int64_t(i)));
      break;
    case 2:
      clRecords.push_back(MakeCmd(ulValue));
      break;
    case 3:
      // A random bit picks start or end, so the markers need not come in pairs.
      clRecords.push_back(MakeBlockMarker((ulValue & 1) != 0, uint16_t(i)));
      break;
    default:
      clRecords.push_back(MakeFileSegment(uint16_t(i), uint16_t(1 + ulValue % 4096), eData, ulValue));
      break;
    }
  }
  return clRecords;
}

// The wire form of a record: what "identical" means for records read back.
inline Bytes Frame(const StructMonitorFileFormat &stRecord)
{
  return RecordTest::Encode(stRecord);
}

inline std::vector<Bytes> Frames(const std::vector<RecordPtr> &clRecords)
{
  std::vector<Bytes> clFrames;
  // Keeps the order, so index i here is record i, which is how Without addresses frames.
  for (const RecordPtr &pRecord : clRecords)
    clFrames.push_back(Frame(*pRecord));
  return clFrames;
}

// Writes a file: header, then every record (each must succeed).
inline void WriteFile(const QString &clstrPath, const std::vector<RecordPtr> &clRecords, uint32_t ulFlags,
                      int iLevel = 0, CCardevoFileFormat *pclStream = nullptr)
{
  // Declared outside the if, so that the stream lives until the function ends. A caller that wants
  // to look at the stream afterwards passes its own.
  std::unique_ptr<CCardevoFileFormat> pclOwn;
  if (!pclStream)
  {
    pclOwn = std::make_unique<CCardevoFileFormat>();
    pclStream = pclOwn.get();
  }
  const StructMonitorHeader stHeader = MakeHeader();
  // An empty string means success. A failed ASSERT leaves only this function; the calling test
  // goes on unless it checks for fatal failures itself.
  ASSERT_EQ(pclStream->Open_Write(clstrPath, &stHeader, ulFlags), QString());
  if (iLevel > 0)
  {
    // Set between opening and the first record, so it covers every record. Level 0 leaves the
    // stream's own setting in place.
    ASSERT_EQ(pclStream->Set_Write_Option(CARDEVO_OPTION_COMPRESSION, iLevel), QString());
  }
  for (const RecordPtr &pRecord : clRecords)
  {
    QString clstrError;
    ASSERT_EQ(pclStream->Write_Object(*pRecord, &clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
  }
  QString clstrError;
  ASSERT_EQ(pclStream->Close_Write(&clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
}

// A stream whose read side's own status bits can be seen (Get_Read_Status
// always has bits 0 and 1 set while the side is open).
template <typename Base> class CPeek : public Base
{
public:
  // The this-> is required: Base depends on the template parameter, so its members are not found
  // by their bare names.
  uint64_t ReadBits() const { return this->m_stReadState.ullStatus; }
  bool ReadFileOpen() const { return this->m_stReadState.pclFile && this->m_stReadState.pclFile->isOpen(); }
  const StructCardevoStreamState &WriteState() const { return this->m_stWriteState; }
  bool OldFrames() const { return this->m_bOldMeasurementFrames; }
};

struct StructReadAll
{
  QString clstrOpenError;
  StructMonitorHeader stHeader{};
  std::vector<Bytes> clFrames; // every delivered record, re-encoded
  // The frame each record was read from, as the stream held it; empty for
  // a record without one.
  std::vector<Bytes> clReadFrames;
  std::vector<EnumMonitorFileFormat> clKinds;
  // Keeps 0xFF when the open failed and nothing was read, as dProgress keeps -2.0.
  uint8_t ucLastResult = 0xFF;
  QString clstrLastText;
  uint64_t ullBits = 0; // the read side's status bits
  double dProgress = -2.0;
};

// Opens the file and reads until the stream gives something other than 0.
template <typename Base>
inline StructReadAll ReadAll(CPeek<Base> &clStream, const QString &clstrPath, uint32_t ulFlags = 0)
{
  StructReadAll stAll;
  stAll.clstrOpenError = clStream.Open_Read(clstrPath, &stAll.stHeader, ulFlags);
  if (!stAll.clstrOpenError.isEmpty())
    return stAll;
  RecordPtr pRecord = RecordTest::NewRecord();
  for (;;)
  {
    stAll.ucLastResult = clStream.Read_Next(*pRecord, &stAll.clstrLastText);
    // The end of the file and an error both stop the loop; the caller tells them apart by
    // ucLastResult and the text.
    if (stAll.ucLastResult != MONITOR_STREAM_OK)
      break;
    stAll.clKinds.push_back(pRecord->eKind);
    // The one record object is reused for every read, so it has to be encoded before the next
    // Read_Next overwrites it.
    stAll.clFrames.push_back(Frame(*pRecord));
    const uint8_t *pucFrame = nullptr;
    uint32_t ulLength = 0;
    const bool bFrame = clStream.Get_Read_Frame(pucFrame, ulLength);
    EXPECT_EQ(bFrame, pucFrame != nullptr);
    // The frame memory belongs to the stream, so the bytes are copied out before the next read.
    stAll.clReadFrames.push_back(bFrame ? Bytes(pucFrame, pucFrame + ulLength) : Bytes());
  }
  {
    // Nothing delivered, no frame.
    const uint8_t *pucFrame = nullptr;
    // Starts at 1 so that the check below proves the call itself set it to 0.
    uint32_t ulLength = 1;
    EXPECT_FALSE(clStream.Get_Read_Frame(pucFrame, ulLength));
    EXPECT_EQ(ulLength, 0u);
  }
  // Has to be asked while the read side is still open, since 3 stands for the two open bits. Own
  // bits of 8, for example, must give 11.
  EXPECT_EQ(clStream.Get_Read_Status(), 3u | uint32_t(clStream.ReadBits()));
  stAll.ullBits = clStream.ReadBits();
  stAll.dProgress = clStream.Get_Read_Progress();
  return stAll;
}

inline StructReadAll ReadAll(const QString &clstrPath, uint32_t ulFlags = 0)
{
  CPeek<CCardevoFileFormat> clStream;
  return ReadAll(clStream, clstrPath, ulFlags);
}

inline QByteArray Load(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  // EXPECT and not ASSERT, because the function returns a value. After a failed open the result is
  // an empty array.
  EXPECT_TRUE(clFile.open(QIODevice::ReadOnly)) << clstrPath.toStdString();
  return clFile.readAll();
}

inline void Save(const QString &clstrPath, const QByteArray &clData)
{
  QFile clFile(clstrPath);
  // Truncating matters when the new data is shorter; otherwise the old tail would remain behind
  // it.
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) << clstrPath.toStdString();
  ASSERT_EQ(clFile.write(clData), clData.size());
}

inline void Append(const QString &clstrPath, const QByteArray &clData)
{
  QFile clFile(clstrPath);
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Append));
  ASSERT_EQ(clFile.write(clData), clData.size());
}

inline uint32_t Be32(const QByteArray &clData, qsizetype nOffset)
{
  // Read as unsigned bytes, since a plain char of 0x80 or more could turn negative and spoil the
  // sum. The bytes 00 00 01 2C give 300. The caller makes sure that four bytes follow nOffset.
  const auto *p = reinterpret_cast<const uint8_t *>(clData.constData() + nOffset);
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// One frame of a file's top level (blocks are not opened).
struct StructFrameAt
{
  // Counted from the start of the file, magic included, so it can be passed straight to
  // FixFrameCrc.
  qsizetype nOffset;
  uint32_t ulLength; // total, header included
  uint8_t ucType;
  uint8_t ucFlags;
};

// The frames behind the magic of a clean file.
inline std::vector<StructFrameAt> TopFrames(const QByteArray &clData)
{
  std::vector<StructFrameAt> clFrames;
  qsizetype nPos = CARDEVO_MAGIC_LENGTH;
  // A frame header takes 10 bytes: four of length, one of type, one of flags and four of CRC.
  while (nPos + 10 <= clData.size())
  {
    const uint32_t ulLength = Be32(clData, nPos);
    // A length under 11 leaves no payload. Stopping there also keeps a length of 0 from looping
    // forever. nPos then stays on the bad frame and the check at the end reports it.
    if (ulLength < 11 || nPos + qsizetype(ulLength) > clData.size())
      break;
    clFrames.push_back({nPos, ulLength, uint8_t(clData[nPos + 4]), uint8_t(clData[nPos + 5])});
    nPos += ulLength;
  }
  EXPECT_EQ(nPos, clData.size()) << "the file does not end on a frame boundary";
  return clFrames;
}

// Recomputes the CRC of the frame at nOffset after a test changed its payload.
inline void FixFrameCrc(QByteArray &clData, qsizetype nOffset)
{
  // Taken from the frame itself, so it must still be right and at least 10; a smaller value would
  // wrap around in the subtraction below.
  const uint32_t ulLength = Be32(clData, nOffset);
  const uint32_t ulCrc =
      Record_Crc32(reinterpret_cast<const uint8_t *>(clData.constData()) + nOffset + 10, ulLength - 10);
  // Most significant byte first, shifts 24, 16, 8 and 0 into bytes 6 to 9. The CRC covers the
  // payload only, so these writes do not change it.
  for (int i = 0; i < 4; ++i)
    clData[nOffset + 6 + i] = char(uint8_t(ulCrc >> (24 - 8 * i)));
}

inline QByteArray ToQByteArray(const Bytes &clBytes)
{
  // This constructor copies the bytes, so the result outlives clBytes. RawFrame relies on that for
  // its local frame.
  return QByteArray(reinterpret_cast<const char *>(clBytes.data()), qsizetype(clBytes.size()));
}

// A frame with a valid CRC of any type and payload.
inline QByteArray RawFrame(uint8_t ucType, uint8_t ucFlags, const QByteArray &clPayload)
{
  // An empty payload gives a bare header of 10 bytes, which TopFrames does not accept as a frame.
  Bytes clFrame(10 + size_t(clPayload.size()));
  // The payload goes in before the header is written, because the header's CRC is computed over
  // it.
  std::memcpy(clFrame.data() + 10, clPayload.constData(), size_t(clPayload.size()));
  Record_Write_FrameHeader(ucType, ucFlags, clFrame.data(), uint32_t(clPayload.size()));
  return ToQByteArray(clFrame);
}

// The frames expected back after dropping the given indices.
inline std::vector<Bytes> Without(const std::vector<Bytes> &clFrames, std::vector<size_t> clDropped)
{
  std::vector<Bytes> clKept;
  // The indices refer to the full list, not to what is left: dropping 1 and 2 of five frames keeps
  // 0, 3 and 4. Repeated or too large indices have no effect.
  for (size_t i = 0; i < clFrames.size(); ++i)
    if (std::find(clDropped.begin(), clDropped.end(), i) == clDropped.end())
      clKept.push_back(clFrames[i]);
  return clKept;
}
} // namespace FileTest
