// Alignment tables (".ad"): receiver corrections of one SDR family. The
// control program writes them, the recorder checks an uploaded one before it
// replaces a driver's table, and the USB drivers read them. One object per
// load or save; it owns its lists and everything in them.
//
// File: a header record {u8 version 5, u16 length LE, payload {u8 SDR type,
// u16 receiver count BE}, u8 CRC-8}, then per receiver a receiver record
// {u8 version 5, u16 length LE, 139-byte payload, u8 CRC-8} followed by its
// dataset records {u16 length LE (at most 0x3FFF), payload, u32 CRC-32 LE}.
// Payload numbers are big-endian. No file magic.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class QIODevice;

enum EnumAlignSdrType : quint8
{
  SdrType_LimeMini = 1,
  SdrType_LimeUsb = 2,
  SdrType_RtlSdr = 3,
  SdrType_AirSpy = 4,
};

enum EnumAlignDataType : quint8
{
  DataType_AlignTable = 1,
  DataType_Dataset = 2,
};

// Result codes shared by the readers, the writer and the drivers' lookup.
enum EnumAlignError
{
  AlignError_Ok = 0,
  AlignError_Gain = 1,
  AlignError_Frequency = 2,
  AlignError_SampleRate = 3,
  AlignError_NoTable = 4,
  AlignError_NoDataset = 5,
  AlignError_ArraySize = 6,
  AlignError_DatasetNull = 7,
  AlignError_EntryNull = 8,
  AlignError_File = 9,
  AlignError_ParameterName = 10,
  AlignError_Internal = 11, // also every record that does not fit the tables
  AlignError_SdrType = 12,
  AlignError_Version = 13,
  AlignError_Crc = 14,
  AlignError_NoPowerLevels = 15,
  AlignError_NoNoiseLevels = 16,
  AlignError_TableDataType = 17,
  AlignError_TableSdrType = 18,
  AlignError_DatasetDataType = 19,
  AlignError_DatasetSdrType = 20,
  AlignError_CsvSize = 21,
  AlignError_EmptyList = 22,
};

constexpr quint8 ALIGN_VERSION = 5;
constexpr unsigned ALIGN_FREQUENCIES = 100;
constexpr unsigned ALIGN_RATES = 10;
constexpr unsigned ALIGN_POINTS = 50;
constexpr quint16 ALIGN_MAX_DATASET_LENGTH = 0x3FFF;
constexpr int ALIGN_RECORD_BUFFER = 16384; // header and receiver payloads must be shorter
constexpr quint16 ALIGN_RECEIVER_PAYLOAD = 139;
constexpr unsigned ALIGN_NAME = 128;
// Every receiver gets its fixed tables (up to 5 MB each); a file that lists
// more receivers than fit into this budget is refused rather than letting an
// upload exhaust the recorder's memory.
constexpr quint64 ALIGN_MAX_TABLE_BYTES = 256ull * 1024 * 1024;

struct StructAlignPoint
{
  qint16 sGain;
  qint16 sValue;      // carried unchanged
  qint16 sReference;  // hundredths of a dB
  qint16 sCorrection; // hundredths of a dB, added to every bin
};

struct StructAlignRate
{
  quint64 ullSampleRate; // Hz
  quint8 ucPoints;
  qint32 lValue; // carried unchanged
  StructAlignPoint astPoints[ALIGN_POINTS];
};

struct StructAlignFrequency
{
  quint64 ullFrequency; // Hz
  quint8 ucReserved;
  quint8 ucRates;
  StructAlignRate astRates[ALIGN_RATES];
};

struct StructAlignDataset
{
  quint8 ucDataType; // DataType_Dataset
  quint8 ucSdrType;
  quint8 aucPath[4];
  qint16 sGainMin;
  qint16 sGainMax;
  quint16 usFrequencies;
  StructAlignFrequency astFrequencies[ALIGN_FREQUENCIES];
};
static_assert(sizeof(StructAlignDataset) == 417616, "one dataset is one block of fixed size");

struct StructAlignTable
{
  quint8 ucDataType; // DataType_AlignTable
  quint8 ucSdrType;
  quint8 ucVersion;
  char acName[ALIGN_NAME]; // NUL-padded; 128 bytes have no NUL
  qint64 llAlignTime;      // seconds since 1970 UTC
  quint8 ucAllocated;      // as stored in the file
  quint8 ucPresent;        // dataset records in the file
  quint8 ucCapacity;       // datasets really allocated (never read from a file)
  StructAlignDataset *pDatasets;
};

struct StructAlignNode
{
  StructAlignTable *pTable;
  StructAlignNode *pNext;
};

struct StructAlignTableList
{
  quint16 usCount = 0;
  StructAlignNode *pHead = nullptr;
  StructAlignNode *pTail = nullptr;
};

class CAlignmentFile
{
public:
  // A read cursor over a whole file held in memory.
  struct StructStream
  {
    const QByteArray *pData;
    qsizetype iPos;
    bool bFailed;
    qsizetype Left() const { return pData->size() - iPos; }
  };

  CAlignmentFile();
  explicit CAlignmentFile(quint8 ucSdrType);
  ~CAlignmentFile();
  CAlignmentFile(const CAlignmentFile &) = delete;
  CAlignmentFile &operator=(const CAlignmentFile &) = delete;

  quint8 Version() const { return m_ucVersion; }
  quint8 SdrType() const { return m_ucSdrType; }
  void SetSdrType(quint8 ucSdrType) { m_ucSdrType = ucSdrType; }
  const QByteArray &FileName() const { return m_clFileName; }
  void SetFileName(const QByteArray &clName) { m_clFileName = clName; }
  StructAlignTableList &Primary() { return m_stPrimary; }
  StructAlignTableList &Secondary() { return m_stSecondary; }

  // Datasets per receiver of an SDR type: 6, 12, 1, 4, else 0.
  static quint8 DatasetsOfType(quint8 ucSdrType);

  // ---- reading ----
  // Reads a whole file into stList, taking the file's SDR type. On any
  // failure the list is left empty.
  int Read(const char *pszFileName, StructAlignTableList &stList);
  // With bTakeSdrType false the file must have this object's SDR type (18).
  int raw_loadListFromFile(const char *pszFileName, StructAlignTableList &stList, bool bTakeSdrType);
  int raw_readHeaderRecord(StructStream &stStream, quint8 &ucSdrType, quint16 &usCount);
  // On success a new table, filled from the record, is at the list's tail.
  int ReadDeviceRecord(StructStream &stStream, StructAlignTable *&pstTable, StructAlignTableList &stList);
  int ReadDataset(StructStream &stStream, StructAlignDataset &stDataset);

  // ---- tables ----
  // A zeroed table for this object's SDR type appended at the tail; 11 when
  // memory is short.
  int AppendDevice(StructAlignTableList &stList, StructAlignTable *&pstTable);
  static bool AllocateTables(StructAlignTable &stTable, quint8 ucSdrType);
  static void ClearList(StructAlignTableList &stList);

  // ---- merging ----
  // Appends to stDestination a copy of every stSource table whose name is one
  // of clNames (byte for byte), in source order; several tables of one name
  // are all appended. 11 when memory is short or a source table holds more
  // datasets than a table of this object's SDR type can take.
  int raw_mergeListByHwID(StructAlignTableList &stDestination, const StructAlignTableList &stSource,
                          const QList<QByteArray> &clNames);
  // Removes the first table named clName (byte for byte) from stList.
  static void raw_clearListElementByHwID(StructAlignTableList *pstList, const QByteArray &clName);
  // The name of a table: the bytes before the first NUL, at most 128.
  static QByteArray TableName(const StructAlignTable &stTable);
  // The translated text of a result code; "Error <code>" beyond the known ones.
  static QString Raw_AlignErrorText(int iCode);

  // ---- writing ----
  // Writes the primary list; 22 for an empty list (no file is touched).
  int raw_saveListToFile(const char *pszFileName);
  int raw_writeDeviceRecord(const StructAlignTable &stTable, QIODevice &clStream);
  int raw_writeDataset(const StructAlignDataset &stDataset, QIODevice &clStream);

  // ---- checksums over payload bytes ----
  // CRC-8/SMBUS: poly 0x07, init 0, MSB first, no final XOR.
  static quint8 Crc8(const quint8 *pucData, size_t nCount);
  // Poly 0x04C11DB7, init 0, MSB first, no reflection, no final XOR.
  static quint32 Crc32(const quint8 *pucData, size_t nCount);
  // true when the CRC-8 of the first ulBits / 8 bytes equals ucStored.
  static bool Crc8Check(const quint8 *pucData, quint32 ulBits, quint8 ucStored);

private:
  // Reads u8 version, u16 length and the payload into the record buffer;
  // bDevice selects the receiver record's message for a wrong version.
  int Raw_ReadFramedRecord(StructStream &stStream, bool bDevice);
  int Raw_ParseDataset(StructAlignDataset &stDataset) const;
  QByteArray Raw_EncodeDataset(const StructAlignDataset &stDataset) const;

  quint8 m_ucVersion = ALIGN_VERSION;
  quint8 m_ucSdrType = 0;
  QByteArray m_clFileName;
  quint8 m_aucRecord[ALIGN_RECORD_BUFFER + 4];
  qint16 m_sRecordLength = 0;
  qint16 m_sReadIndex = 0;
  StructAlignTableList m_stPrimary;
  StructAlignTableList m_stSecondary;
};
