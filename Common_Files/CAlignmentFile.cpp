#include "CAlignmentFile.h"

#include "RecordBytes.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Smallest bytes a receiver and a dataset record take in a file: counts that
// promise more than the file holds are refused before anything is allocated.
constexpr qsizetype MinReceiverBytes = 3 + ALIGN_RECEIVER_PAYLOAD + 1;
constexpr qsizetype MinDatasetBytes = 2 + 4;
constexpr quint32 DatasetHeadBytes = 10;

bool TakeBytes(CAlignmentFile::StructStream &stStream, void *pOut, qsizetype iCount)
{
  if (stStream.bFailed || iCount < 0 || iCount > stStream.Left())
  {
    stStream.bFailed = true;
    return false;
  }
  std::memcpy(pOut, stStream.pData->constData() + stStream.iPos, size_t(iCount));
  stStream.iPos += iCount;
  return true;
}

bool TakeU8(CAlignmentFile::StructStream &stStream, quint8 &ucValue)
{
  return TakeBytes(stStream, &ucValue, 1);
}

bool TakeU16Le(CAlignmentFile::StructStream &stStream, quint16 &usValue)
{
  quint8 aucBytes[2];
  if (!TakeBytes(stStream, aucBytes, 2))
    return false;
  usValue = quint16(aucBytes[0] | (aucBytes[1] << 8));
  return true;
}

void PutLe(QByteArray &clOut, quint32 ulValue, int iBytes)
{
  for (int i = 0; i < iBytes; ++i)
    clOut.append(char(quint8(ulValue >> (8 * i))));
}

bool WriteAll(QIODevice &clStream, const QByteArray &clBytes)
{
  return clStream.write(clBytes) == clBytes.size();
}
} // namespace

CAlignmentFile::CAlignmentFile()
{
  std::memset(m_aucRecord, 0, sizeof(m_aucRecord));
}

CAlignmentFile::CAlignmentFile(quint8 ucSdrType) : CAlignmentFile()
{
  m_ucSdrType = ucSdrType;
}

CAlignmentFile::~CAlignmentFile()
{
  ClearList(m_stPrimary);
  ClearList(m_stSecondary);
}

quint8 CAlignmentFile::DatasetsOfType(quint8 ucSdrType)
{
  switch (ucSdrType)
  {
  case SdrType_LimeMini:
    return 6;
  case SdrType_LimeUsb:
    return 12;
  case SdrType_RtlSdr:
    return 1;
  case SdrType_AirSpy:
    return 4;
  default:
    return 0;
  }
}

// ---- checksums -----------------------------------------------------------------

quint8 CAlignmentFile::Crc8(const quint8 *pucData, size_t nCount)
{
  quint8 ucCrc = 0;
  for (size_t i = 0; i < nCount; ++i)
  {
    ucCrc ^= pucData[i];
    for (int k = 0; k < 8; ++k)
      ucCrc = (ucCrc & 0x80) ? quint8((ucCrc << 1) ^ 0x07) : quint8(ucCrc << 1);
  }
  return ucCrc;
}

quint32 CAlignmentFile::Crc32(const quint8 *pucData, size_t nCount)
{
  quint32 ulCrc = 0;
  for (size_t i = 0; i < nCount; ++i)
  {
    ulCrc ^= quint32(pucData[i]) << 24;
    for (int k = 0; k < 8; ++k)
      ulCrc = (ulCrc & 0x80000000u) ? (ulCrc << 1) ^ 0x04C11DB7u : (ulCrc << 1);
  }
  return ulCrc;
}

bool CAlignmentFile::Crc8Check(const quint8 *pucData, quint32 ulBits, quint8 ucStored)
{
  // Equal or nothing: a computed 0 is no pass, so zeroed data is caught.
  return Crc8(pucData, ulBits / 8) == ucStored;
}

// ---- tables --------------------------------------------------------------------

bool CAlignmentFile::AllocateTables(StructAlignTable &stTable, quint8 ucSdrType)
{
  const quint8 ucCount = DatasetsOfType(ucSdrType);
  stTable.pDatasets = nullptr;
  stTable.ucCapacity = 0;
  stTable.ucAllocated = ucCount;
  if (ucCount == 0)
    return true;
  stTable.pDatasets = new (std::nothrow) StructAlignDataset[ucCount]();
  if (!stTable.pDatasets)
    return false;
  for (quint8 i = 0; i < ucCount; ++i)
  {
    stTable.pDatasets[i].ucDataType = DataType_Dataset;
    stTable.pDatasets[i].ucSdrType = ucSdrType;
  }
  stTable.ucCapacity = ucCount;
  return true;
}

int CAlignmentFile::AppendDevice(StructAlignTableList &stList, StructAlignTable *&pstTable)
{
  pstTable = nullptr;
  const quint64 ullPerDevice = quint64(DatasetsOfType(m_ucSdrType)) * sizeof(StructAlignDataset);
  if (quint64(stList.usCount) + 1 > 0xFFFF || (quint64(stList.usCount) + 1) * ullPerDevice > ALIGN_MAX_TABLE_BYTES)
    return AlignError_Internal;
  auto *pstNode = new (std::nothrow) StructAlignNode{nullptr, nullptr};
  auto *pstNew = new (std::nothrow) StructAlignTable();
  if (!pstNode || !pstNew || !AllocateTables(*pstNew, m_ucSdrType))
  {
    delete pstNode;
    delete pstNew;
    return AlignError_Internal;
  }
  pstNew->ucDataType = DataType_AlignTable;
  pstNew->ucSdrType = m_ucSdrType;
  pstNew->ucVersion = ALIGN_VERSION;
  pstNode->pTable = pstNew;
  if (stList.pTail)
    stList.pTail->pNext = pstNode;
  else
    stList.pHead = pstNode;
  stList.pTail = pstNode;
  ++stList.usCount;
  pstTable = pstNew;
  return AlignError_Ok;
}

void CAlignmentFile::ClearList(StructAlignTableList &stList)
{
  StructAlignNode *pstNode = stList.pHead;
  while (pstNode)
  {
    StructAlignNode *pstNext = pstNode->pNext;
    if (pstNode->pTable)
      delete[] pstNode->pTable->pDatasets;
    delete pstNode->pTable;
    delete pstNode;
    pstNode = pstNext;
  }
  stList = StructAlignTableList();
}

// ---- reading -------------------------------------------------------------------

int CAlignmentFile::Read(const char *pszFileName, StructAlignTableList &stList)
{
  return raw_loadListFromFile(pszFileName, stList, true);
}

int CAlignmentFile::raw_loadListFromFile(const char *pszFileName, StructAlignTableList &stList, bool bTakeSdrType)
{
  QFile clFile(QString::fromLocal8Bit(pszFileName ? pszFileName : ""));
  if (!clFile.open(QIODevice::ReadOnly))
    return AlignError_File;
  // A table is small (an upload is at most 1 MiB); reading it whole lets
  // every count be compared with the bytes really present.
  const QByteArray clData = clFile.readAll();
  const bool bReadFailed = clFile.error() != QFileDevice::NoError;
  clFile.close();
  ClearList(stList);
  if (bReadFailed)
    return AlignError_File;

  StructStream stStream{&clData, 0, false};
  quint8 ucSdrType = 0;
  quint16 usCount = 0;
  int iResult = raw_readHeaderRecord(stStream, ucSdrType, usCount);
  if (iResult != AlignError_Ok)
    return iResult;
  if (bTakeSdrType)
    m_ucSdrType = ucSdrType;
  else if (ucSdrType != m_ucSdrType)
    return AlignError_TableSdrType;
  if (qsizetype(usCount) * MinReceiverBytes > stStream.Left())
    return AlignError_Internal; // the file ends before its announced receivers

  for (quint16 i = 0; i < usCount && iResult == AlignError_Ok; ++i)
  {
    StructAlignTable *pstTable = nullptr;
    iResult = ReadDeviceRecord(stStream, pstTable, stList);
    for (quint8 k = 0; iResult == AlignError_Ok && k < pstTable->ucPresent; ++k)
      iResult = ReadDataset(stStream, pstTable->pDatasets[k]);
  }
  if (iResult != AlignError_Ok)
    ClearList(stList);
  return iResult;
}

int CAlignmentFile::Raw_ReadFramedRecord(StructStream &stStream, bool bDevice)
{
  m_sRecordLength = 0;
  m_sReadIndex = 0;
  if (stStream.bFailed)
    return AlignError_File;
  quint8 ucVersion = 0; // a byte that is not there counts as 0
  if (stStream.Left() > 0)
    TakeU8(stStream, ucVersion);
  if (ucVersion != ALIGN_VERSION)
  {
    if (bDevice)
      std::fputs("[ERROR] fileversion and header version not equal!\n", stdout);
    return AlignError_Version;
  }
  quint16 usLength = 0;
  if (!TakeU16Le(stStream, usLength))
    return AlignError_File;
  if (usLength >= ALIGN_RECORD_BUFFER)
    return AlignError_Internal;
  quint8 ucCrc = 0;
  if (!TakeBytes(stStream, m_aucRecord, usLength) || !TakeU8(stStream, ucCrc))
    return AlignError_File;
  if (!Crc8Check(m_aucRecord, quint32(usLength) * 8, ucCrc))
    return AlignError_Crc;
  m_sRecordLength = qint16(usLength);
  return AlignError_Ok;
}

int CAlignmentFile::raw_readHeaderRecord(StructStream &stStream, quint8 &ucSdrType, quint16 &usCount)
{
  ucSdrType = 0;
  usCount = 0;
  const int iResult = Raw_ReadFramedRecord(stStream, false);
  if (iResult != AlignError_Ok)
    return iResult;
  if (m_sRecordLength < 3)
    return AlignError_Internal;
  ucSdrType = m_aucRecord[0];
  usCount = quint16((m_aucRecord[1] << 8) | m_aucRecord[2]);
  m_sRecordLength = 0;
  m_sReadIndex = 0;
  return AlignError_Ok;
}

int CAlignmentFile::ReadDeviceRecord(StructStream &stStream, StructAlignTable *&pstTable, StructAlignTableList &stList)
{
  pstTable = nullptr;
  int iResult = Raw_ReadFramedRecord(stStream, true);
  if (iResult != AlignError_Ok)
    return iResult;
  if (m_sRecordLength < qint16(ALIGN_RECEIVER_PAYLOAD))
    return AlignError_Internal;
  CRecordReader clReader(m_aucRecord, quint32(m_sRecordLength));
  const quint8 ucVersion = clReader.U8();
  char acName[ALIGN_NAME];
  clReader.Bytes(acName, ALIGN_NAME);
  const qint64 llTime = clReader.I64();
  const quint8 ucAllocated = clReader.U8();
  const quint8 ucPresent = clReader.U8();
  m_sRecordLength = 0;
  m_sReadIndex = 0;
  // Datasets beyond the type's array, or more than the file can still hold,
  // are refused before the table is allocated.
  if (ucPresent > DatasetsOfType(m_ucSdrType) || qsizetype(ucPresent) * MinDatasetBytes > stStream.Left())
    return AlignError_Internal;

  iResult = AppendDevice(stList, pstTable);
  if (iResult != AlignError_Ok)
    return iResult;
  pstTable->ucVersion = ucVersion;
  std::memcpy(pstTable->acName, acName, ALIGN_NAME);
  pstTable->llAlignTime = llTime;
  pstTable->ucAllocated = ucAllocated;
  pstTable->ucPresent = ucPresent;
  return AlignError_Ok;
}

int CAlignmentFile::ReadDataset(StructStream &stStream, StructAlignDataset &stDataset)
{
  m_sRecordLength = 0;
  m_sReadIndex = 0;
  if (stStream.bFailed)
    return AlignError_File;
  quint16 usLength = 0;
  if (!TakeU16Le(stStream, usLength))
    return AlignError_File;
  if (usLength > ALIGN_MAX_DATASET_LENGTH)
    return AlignError_Internal;
  quint8 aucCrc[4];
  if (!TakeBytes(stStream, m_aucRecord, usLength) || !TakeBytes(stStream, aucCrc, 4))
    return AlignError_File;
  const quint32 ulStored =
      quint32(aucCrc[0]) | (quint32(aucCrc[1]) << 8) | (quint32(aucCrc[2]) << 16) | (quint32(aucCrc[3]) << 24);
  if (usLength != 0 && Crc32(m_aucRecord, usLength) != ulStored)
    return AlignError_Crc;
  m_sRecordLength = qint16(usLength);
  const int iResult = Raw_ParseDataset(stDataset);
  m_sRecordLength = 0;
  m_sReadIndex = 0;
  return iResult;
}

// Decodes the record buffer into the dataset; every count is bounded by the
// arrays and by the payload, so nothing outside either is touched.
int CAlignmentFile::Raw_ParseDataset(StructAlignDataset &stDataset) const
{
  if (m_sRecordLength == 0)
    return AlignError_Ok; // an empty payload leaves the zeroed dataset
  CRecordReader clReader(m_aucRecord, quint32(m_sRecordLength));
  clReader.Bytes(stDataset.aucPath, 4);
  stDataset.sGainMin = clReader.I16();
  stDataset.sGainMax = clReader.I16();
  const quint16 usFrequencies = clReader.U16();
  if (!clReader.Ok() || usFrequencies > ALIGN_FREQUENCIES)
    return AlignError_Internal;
  stDataset.usFrequencies = usFrequencies;
  for (quint16 f = 0; f < usFrequencies; ++f)
  {
    StructAlignFrequency &stFrequency = stDataset.astFrequencies[f];
    stFrequency.ullFrequency = clReader.U64();
    stFrequency.ucReserved = clReader.U8();
    stFrequency.ucRates = clReader.U8();
    if (!clReader.Ok() || stFrequency.ucRates > ALIGN_RATES)
      return AlignError_Internal;
    for (quint8 r = 0; r < stFrequency.ucRates; ++r)
    {
      StructAlignRate &stRate = stFrequency.astRates[r];
      stRate.ullSampleRate = clReader.U64();
      stRate.ucPoints = clReader.U8();
      stRate.lValue = clReader.I32();
      if (!clReader.Ok() || stRate.ucPoints > ALIGN_POINTS)
        return AlignError_Internal;
      for (quint8 p = 0; p < stRate.ucPoints; ++p)
      {
        StructAlignPoint &stPoint = stRate.astPoints[p];
        stPoint.sGain = clReader.I16();
        stPoint.sValue = clReader.I16();
        stPoint.sReference = clReader.I16();
        stPoint.sCorrection = clReader.I16();
      }
      if (!clReader.Ok())
        return AlignError_Internal;
    }
  }
  return AlignError_Ok;
}

// ---- writing -------------------------------------------------------------------

int CAlignmentFile::raw_saveListToFile(const char *pszFileName)
{
  if (!m_stPrimary.pHead || !m_stPrimary.pHead->pTable)
    return AlignError_EmptyList;
  // Written aside and renamed at the end: a failed save keeps the old table.
  QSaveFile clFile(QString::fromLocal8Bit(pszFileName ? pszFileName : ""));
  if (!clFile.open(QIODevice::WriteOnly))
    return AlignError_File;

  std::memset(m_aucRecord, 0, sizeof(m_aucRecord));
  quint8 aucHeader[3] = {m_ucSdrType, quint8(m_stPrimary.usCount >> 8), quint8(m_stPrimary.usCount)};
  QByteArray clRecord;
  clRecord.append(char(m_ucVersion));
  PutLe(clRecord, 3, 2);
  clRecord.append(reinterpret_cast<const char *>(aucHeader), 3);
  clRecord.append(char(Crc8(aucHeader, 3)));
  if (!WriteAll(clFile, clRecord))
  {
    clFile.cancelWriting();
    return AlignError_File;
  }

  for (const StructAlignNode *pstNode = m_stPrimary.pHead; pstNode; pstNode = pstNode->pNext)
  {
    if (!pstNode->pTable)
      continue;
    const StructAlignTable &stTable = *pstNode->pTable;
    int iResult = raw_writeDeviceRecord(stTable, clFile);
    for (quint8 k = 0; iResult == AlignError_Ok && k < stTable.ucPresent; ++k)
      iResult = (k < stTable.ucCapacity) ? raw_writeDataset(stTable.pDatasets[k], clFile) : int(AlignError_Internal);
    if (iResult != AlignError_Ok)
    {
      clFile.cancelWriting();
      return iResult;
    }
  }
  return clFile.commit() ? AlignError_Ok : AlignError_File;
}

int CAlignmentFile::raw_writeDeviceRecord(const StructAlignTable &stTable, QIODevice &clStream)
{
  m_sRecordLength = 0;
  CRecordWriter clWriter(m_aucRecord, ALIGN_RECEIVER_PAYLOAD);
  clWriter.U8(stTable.ucVersion);
  for (unsigned i = 0; i < ALIGN_NAME; ++i)
    clWriter.U8(quint8(stTable.acName[i]));
  clWriter.I64(stTable.llAlignTime);
  clWriter.U8(stTable.ucAllocated);
  clWriter.U8(stTable.ucPresent);
  Q_ASSERT(clWriter.Ok() && clWriter.Pos() == ALIGN_RECEIVER_PAYLOAD);

  QByteArray clRecord;
  clRecord.append(char(stTable.ucVersion));
  PutLe(clRecord, ALIGN_RECEIVER_PAYLOAD, 2);
  clRecord.append(reinterpret_cast<const char *>(m_aucRecord), ALIGN_RECEIVER_PAYLOAD);
  clRecord.append(char(Crc8(m_aucRecord, ALIGN_RECEIVER_PAYLOAD)));
  m_sRecordLength = 0;
  m_sReadIndex = 0;
  return WriteAll(clStream, clRecord) ? int(AlignError_Ok) : int(AlignError_File);
}

QByteArray CAlignmentFile::Raw_EncodeDataset(const StructAlignDataset &stDataset) const
{
  QByteArray clPayload;
  const auto U8 = [&clPayload](quint8 ucValue) { clPayload.append(char(ucValue)); };
  const auto BE = [&clPayload](quint64 ullValue, int iBytes)
  {
    for (int i = iBytes - 1; i >= 0; --i)
      clPayload.append(char(quint8(ullValue >> (8 * i))));
  };
  for (quint8 ucByte : stDataset.aucPath)
    U8(ucByte);
  BE(quint16(stDataset.sGainMin), 2);
  BE(quint16(stDataset.sGainMax), 2);
  const quint16 usFrequencies = qMin<quint16>(stDataset.usFrequencies, ALIGN_FREQUENCIES);
  BE(usFrequencies, 2);
  for (quint16 f = 0; f < usFrequencies; ++f)
  {
    const StructAlignFrequency &stFrequency = stDataset.astFrequencies[f];
    const quint8 ucRates = qMin<quint8>(stFrequency.ucRates, ALIGN_RATES);
    BE(stFrequency.ullFrequency, 8);
    U8(stFrequency.ucReserved);
    U8(ucRates);
    for (quint8 r = 0; r < ucRates; ++r)
    {
      const StructAlignRate &stRate = stFrequency.astRates[r];
      const quint8 ucPoints = qMin<quint8>(stRate.ucPoints, ALIGN_POINTS);
      BE(stRate.ullSampleRate, 8);
      U8(ucPoints);
      BE(quint32(stRate.lValue), 4);
      for (quint8 p = 0; p < ucPoints; ++p)
      {
        const StructAlignPoint &stPoint = stRate.astPoints[p];
        BE(quint16(stPoint.sGain), 2);
        BE(quint16(stPoint.sValue), 2);
        BE(quint16(stPoint.sReference), 2);
        BE(quint16(stPoint.sCorrection), 2);
      }
    }
  }
  Q_ASSERT(clPayload.size() >= qsizetype(DatasetHeadBytes));
  return clPayload;
}

int CAlignmentFile::raw_writeDataset(const StructAlignDataset &stDataset, QIODevice &clStream)
{
  const QByteArray clPayload = Raw_EncodeDataset(stDataset);
  // One record holds at most 0x3FFF bytes; a larger dataset cannot be stored
  // without being cut, which would change the corrections.
  if (clPayload.size() > ALIGN_MAX_DATASET_LENGTH)
    return AlignError_Internal;
  QByteArray clRecord;
  PutLe(clRecord, quint32(clPayload.size()), 2);
  clRecord.append(clPayload);
  PutLe(clRecord, Crc32(reinterpret_cast<const quint8 *>(clPayload.constData()), size_t(clPayload.size())), 4);
  m_sRecordLength = 0;
  m_sReadIndex = 0;
  return WriteAll(clStream, clRecord) ? int(AlignError_Ok) : int(AlignError_File);
}
