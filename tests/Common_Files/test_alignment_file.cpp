// Alignment tables: the checksums, the writer's bytes, round trips, and
// files that must be refused with their code and an empty list.
#include "CAlignmentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_alignment_file_cpp
{

namespace
{
// ---- a table file built by hand, independent of the writer ----

void PutLe16(QByteArray &clOut, quint16 usValue)
{
  clOut.append(char(usValue & 0xFF));
  clOut.append(char(usValue >> 8));
}

void PutBe(QByteArray &clOut, quint64 ullValue, int iBytes)
{
  for (int i = iBytes - 1; i >= 0; --i)
    clOut.append(char(quint8(ullValue >> (8 * i))));
}

QByteArray Framed(quint8 ucVersion, const QByteArray &clPayload, int iCrcDelta = 0)
{
  QByteArray clOut;
  clOut.append(char(ucVersion));
  PutLe16(clOut, quint16(clPayload.size()));
  clOut.append(clPayload);
  const quint8 ucCrc =
      CAlignmentFile::Crc8(reinterpret_cast<const quint8 *>(clPayload.constData()), size_t(clPayload.size()));
  clOut.append(char(quint8(ucCrc + iCrcDelta)));
  return clOut;
}

QByteArray Header(quint8 ucType, quint16 usCount, quint8 ucVersion = 5, int iCrcDelta = 0)
{
  QByteArray clPayload;
  clPayload.append(char(ucType));
  PutBe(clPayload, usCount, 2);
  return Framed(ucVersion, clPayload, iCrcDelta);
}

QByteArray ReceiverPayload(const QByteArray &clName, qint64 llTime, quint8 ucAllocated, quint8 ucPresent)
{
  QByteArray clPayload;
  clPayload.append(char(5));
  clPayload.append(clName.left(128).leftJustified(128, '\0'));
  PutBe(clPayload, quint64(llTime), 8);
  clPayload.append(char(ucAllocated));
  clPayload.append(char(ucPresent));
  return clPayload;
}

QByteArray Receiver(const QByteArray &clName, qint64 llTime, quint8 ucAllocated, quint8 ucPresent, quint8 ucVersion = 5,
                    int iCrcDelta = 0)
{
  return Framed(ucVersion, ReceiverPayload(clName, llTime, ucAllocated, ucPresent), iCrcDelta);
}

QByteArray Dataset(const QByteArray &clPayload, qint64 llCrcDelta = 0)
{
  QByteArray clOut;
  PutLe16(clOut, quint16(clPayload.size()));
  clOut.append(clPayload);
  const quint32 ulCrc =
      CAlignmentFile::Crc32(reinterpret_cast<const quint8 *>(clPayload.constData()), size_t(clPayload.size()));
  const quint32 ulStored = quint32(qint64(ulCrc) + llCrcDelta);
  for (int i = 0; i < 4; ++i)
    clOut.append(char(quint8(ulStored >> (8 * i))));
  return clOut;
}

// A dataset payload: path {1,0,0,0}, gains -10..40, F entries of R rates of P points.
QByteArray DatasetPayload(int iFrequencies, int iRates, int iPoints)
{
  QByteArray clPayload;
  clPayload.append("\x01\x00\x00\x00", 4);
  PutBe(clPayload, quint16(qint16(-10)), 2);
  PutBe(clPayload, 40, 2);
  PutBe(clPayload, quint16(iFrequencies), 2);
  for (int f = 0; f < iFrequencies; ++f)
  {
    PutBe(clPayload, 100000000ull + quint64(f) * 1000000ull, 8);
    clPayload.append(char(0x5A));
    clPayload.append(char(iRates));
    for (int r = 0; r < iRates; ++r)
    {
      PutBe(clPayload, 2000000ull + quint64(r) * 1000000ull, 8);
      clPayload.append(char(iPoints));
      PutBe(clPayload, quint32(qint32(-7 - r)), 4);
      for (int p = 0; p < iPoints; ++p)
      {
        PutBe(clPayload, quint16(qint16(p * 5)), 2);
        PutBe(clPayload, quint16(qint16(-p)), 2);
        PutBe(clPayload, quint16(qint16(-9000 + f)), 2);
        PutBe(clPayload, quint16(qint16(150 - r - p)), 2);
      }
    }
  }
  return clPayload;
}

// A valid Airspy file: two receivers, the first with two of its four datasets.
QByteArray GoodFile()
{
  return Header(SdrType_AirSpy, 2) + Receiver("AIRSPY SN:01", 1700000000, 4, 2) + Dataset(DatasetPayload(3, 2, 4)) +
         Dataset(DatasetPayload(0, 0, 0)) + Receiver(QByteArray(128, 'N'), -5, 4, 0);
}

class AlignmentFileTest : public ::testing::Test
{
protected:
  QString Write(const QByteArray &clBytes, const QString &clstrName = QStringLiteral("table.ad"))
  {
    const QString clstrPath = m_clDir.filePath(clstrName);
    QFile clFile(clstrPath);
    EXPECT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(clFile.write(clBytes), clBytes.size());
    return clstrPath;
  }

  static QByteArray ReadAll(const QString &clstrPath)
  {
    QFile clFile(clstrPath);
    return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
  }

  static std::vector<const StructAlignTable *> Tables(const StructAlignTableList &stList)
  {
    std::vector<const StructAlignTable *> clTables;
    for (const StructAlignNode *p = stList.pHead; p; p = p->pNext)
      clTables.push_back(p->pTable);
    return clTables;
  }

  QTemporaryDir m_clDir;
};

TEST(AlignmentChecksums, PublishedCheckValues)
{
  const auto *pucDigits = reinterpret_cast<const quint8 *>("123456789");
  EXPECT_EQ(CAlignmentFile::Crc8(pucDigits, 9), 0xF4);
  EXPECT_EQ(CAlignmentFile::Crc32(pucDigits, 9), 0x89A1897Fu);
  EXPECT_TRUE(CAlignmentFile::Crc8Check(pucDigits, 72, 0xF4));
  EXPECT_FALSE(CAlignmentFile::Crc8Check(pucDigits, 72, 0xF5));
  // Zero bytes compute to 0: a wrong stored byte must still fail.
  const quint8 aucZeros[3] = {};
  EXPECT_FALSE(CAlignmentFile::Crc8Check(aucZeros, 24, 0x11));
}

TEST_F(AlignmentFileTest, ReadsEveryFieldOfAValidFile)
{
  CAlignmentFile clFile;
  StructAlignTableList stList;
  ASSERT_EQ(clFile.Read(qPrintable(Write(GoodFile() + QByteArray("trailing bytes are ignored"))), stList), 0);
  EXPECT_EQ(clFile.SdrType(), SdrType_AirSpy);
  const auto clTables = Tables(stList);
  ASSERT_EQ(clTables.size(), 2u);
  EXPECT_EQ(stList.usCount, 2);

  const StructAlignTable &stFirst = *clTables[0];
  EXPECT_EQ(QByteArray(stFirst.acName), QByteArray("AIRSPY SN:01"));
  EXPECT_EQ(stFirst.llAlignTime, 1700000000);
  EXPECT_EQ(stFirst.ucPresent, 2);
  EXPECT_EQ(stFirst.ucCapacity, 4);
  const StructAlignDataset &stSet = stFirst.pDatasets[0];
  EXPECT_EQ(stSet.ucDataType, DataType_Dataset);
  EXPECT_EQ(stSet.ucSdrType, SdrType_AirSpy);
  EXPECT_EQ(stSet.aucPath[0], 1);
  EXPECT_EQ(stSet.sGainMin, -10);
  EXPECT_EQ(stSet.sGainMax, 40);
  ASSERT_EQ(stSet.usFrequencies, 3);
  EXPECT_EQ(stSet.astFrequencies[2].ullFrequency, 102000000ull);
  EXPECT_EQ(stSet.astFrequencies[2].ucReserved, 0x5A);
  ASSERT_EQ(stSet.astFrequencies[2].ucRates, 2);
  const StructAlignRate &stRate = stSet.astFrequencies[2].astRates[1];
  EXPECT_EQ(stRate.ullSampleRate, 3000000ull);
  EXPECT_EQ(stRate.lValue, -8);
  ASSERT_EQ(stRate.ucPoints, 4);
  EXPECT_EQ(stRate.astPoints[3].sGain, 15);
  EXPECT_EQ(stRate.astPoints[3].sValue, -3);
  EXPECT_EQ(stRate.astPoints[3].sReference, -8998);
  EXPECT_EQ(stRate.astPoints[3].sCorrection, 146);
  EXPECT_EQ(stRate.astPoints[4].sGain, 0) << "places beyond the counts stay zero";
  EXPECT_EQ(stFirst.pDatasets[1].usFrequencies, 0);

  const StructAlignTable &stSecond = *clTables[1];
  EXPECT_EQ(QByteArray(stSecond.acName, 128), QByteArray(128, 'N'));
  EXPECT_EQ(stSecond.llAlignTime, -5);
  CAlignmentFile::ClearList(stList);
}

TEST_F(AlignmentFileTest, WriterGivesTheSameBytesAndSaveLoadSaveIsIdentical)
{
  const QString clstrSource = Write(GoodFile());
  CAlignmentFile clLoad;
  ASSERT_EQ(clLoad.raw_loadListFromFile(qPrintable(clstrSource), clLoad.Primary(), true), 0);
  const QString clstrSaved = m_clDir.filePath(QStringLiteral("saved.ad"));
  ASSERT_EQ(clLoad.raw_saveListToFile(qPrintable(clstrSaved)), 0);
  EXPECT_EQ(ReadAll(clstrSaved), GoodFile());

  CAlignmentFile clAgain;
  ASSERT_EQ(clAgain.raw_loadListFromFile(qPrintable(clstrSaved), clAgain.Primary(), true), 0);
  const QString clstrSecond = m_clDir.filePath(QStringLiteral("again.ad"));
  ASSERT_EQ(clAgain.raw_saveListToFile(qPrintable(clstrSecond)), 0);
  EXPECT_EQ(ReadAll(clstrSecond), ReadAll(clstrSaved));
}

TEST_F(AlignmentFileTest, BuiltTablesRoundTripAndAnEmptyListSavesNothing)
{
  CAlignmentFile clWriter(SdrType_RtlSdr);
  const QString clstrPath = Write("keep me");
  EXPECT_EQ(clWriter.raw_saveListToFile(qPrintable(clstrPath)), AlignError_EmptyList);
  EXPECT_EQ(ReadAll(clstrPath), QByteArray("keep me"));

  StructAlignTable *pstTable = nullptr;
  ASSERT_EQ(clWriter.AppendDevice(clWriter.Primary(), pstTable), 0);
  std::memcpy(pstTable->acName, "RTL 0001", 8);
  pstTable->llAlignTime = 1234;
  pstTable->ucPresent = 1;
  StructAlignDataset &stSet = pstTable->pDatasets[0];
  stSet.aucPath[0] = 3;
  stSet.usFrequencies = 100; // the most a dataset holds that still fits one record
  for (int f = 0; f < 100; ++f)
  {
    stSet.astFrequencies[f].ullFrequency = 24000000ull + quint64(f);
    stSet.astFrequencies[f].ucRates = 1;
    stSet.astFrequencies[f].astRates[0].ucPoints = 15;
    stSet.astFrequencies[f].astRates[0].astPoints[14].sCorrection = qint16(f);
  }
  ASSERT_EQ(clWriter.raw_saveListToFile(qPrintable(clstrPath)), 0);

  CAlignmentFile clReader;
  StructAlignTableList stList;
  ASSERT_EQ(clReader.Read(qPrintable(clstrPath), stList), 0);
  EXPECT_EQ(clReader.SdrType(), SdrType_RtlSdr);
  const auto clTables = Tables(stList);
  ASSERT_EQ(clTables.size(), 1u);
  EXPECT_EQ(clTables[0]->ucAllocated, 1);
  EXPECT_EQ(0, std::memcmp(&clTables[0]->pDatasets[0], &stSet, sizeof(StructAlignDataset)));
  CAlignmentFile::ClearList(stList);

  // One point more per entry no longer fits a record: refused, the old file kept.
  const QByteArray clBefore = ReadAll(clstrPath);
  for (int f = 0; f < 100; ++f)
    stSet.astFrequencies[f].astRates[0].ucPoints = 50;
  EXPECT_EQ(clWriter.raw_saveListToFile(qPrintable(clstrPath)), AlignError_Internal);
  EXPECT_EQ(ReadAll(clstrPath), clBefore);
}

TEST_F(AlignmentFileTest, FilesWithoutDatasetsAndOtherSdrTypes)
{
  struct Case
  {
    const char *pszName;
    QByteArray clBytes;
    quint8 ucType;
    size_t nTables;
  } const aCases[] = {
      {"no receivers", Header(SdrType_LimeUsb, 0), SdrType_LimeUsb, 0},
      {"unknown type, receivers without datasets", Header(9, 2) + Receiver("a", 1, 0, 0) + Receiver("b", 2, 0, 0), 9,
       2},
      {"empty dataset payload is not checksummed",
       Header(SdrType_RtlSdr, 1) + Receiver("r", 1, 1, 1) + Dataset(QByteArray(), 77), SdrType_RtlSdr, 1},
  };
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CAlignmentFile clFile;
    StructAlignTableList stList;
    EXPECT_EQ(clFile.Read(qPrintable(Write(stCase.clBytes)), stList), 0);
    EXPECT_EQ(clFile.SdrType(), stCase.ucType);
    EXPECT_EQ(Tables(stList).size(), stCase.nTables);
    CAlignmentFile::ClearList(stList);
  }
}

TEST_F(AlignmentFileTest, CorruptFilesAreRefusedWithTheirCodeAndLeaveNoTables)
{
  const QByteArray clHeader = Header(SdrType_AirSpy, 1);
  const QByteArray clReceiver = Receiver("R", 1, 4, 1);
  const QByteArray clSet = Dataset(DatasetPayload(2, 2, 2));
  QByteArray clHeaderShort;
  clHeaderShort.append(char(5));
  PutLe16(clHeaderShort, 2);
  clHeaderShort.append("\x04\x00", 2);
  clHeaderShort.append(char(CAlignmentFile::Crc8(reinterpret_cast<const quint8 *>("\x04\x00"), 2)));
  QByteArray clDatasetTooLong;
  PutLe16(clDatasetTooLong, 0x4000);
  clDatasetTooLong.append(QByteArray(0x4000 + 4, '\0'));
  const QByteArray clPartialEntry = DatasetPayload(2, 1, 1).left(10 + 10 + 13 + 8 + 5);

  struct Case
  {
    const char *pszName;
    QByteArray clBytes;
    int iCode;
  } const aCases[] = {
      {"empty file", QByteArray(), AlignError_Version},
      {"header version 4", Header(SdrType_AirSpy, 1, 4) + clReceiver + clSet, AlignError_Version},
      {"header CRC", Header(SdrType_AirSpy, 1, 5, 1) + clReceiver + clSet, AlignError_Crc},
      {"header shorter than its fields", clHeaderShort, AlignError_Internal},
      {"header cut in its length", clHeader.left(2), AlignError_File},
      {"receiver version 4", clHeader + Receiver("R", 1, 4, 1, 4) + clSet, AlignError_Version},
      {"receiver CRC", clHeader + Receiver("R", 1, 4, 1, 5, 3) + clSet, AlignError_Crc},
      {"receiver shorter than its fields", clHeader + Framed(5, ReceiverPayload("R", 1, 4, 1).left(138)) + clSet,
       AlignError_Internal},
      {"receiver cut", clHeader + clReceiver.left(100), AlignError_Internal},
      {"dataset CRC", clHeader + clReceiver + Dataset(DatasetPayload(2, 2, 2), 1), AlignError_Crc},
      {"dataset whose CRC computes to 0 with another stored", clHeader + clReceiver + Dataset(QByteArray(10, '\0'), 5),
       AlignError_Crc},
      {"dataset length 0x4000", clHeader + clReceiver + clDatasetTooLong, AlignError_Internal},
      {"dataset cut", clHeader + clReceiver + clSet.left(clSet.size() - 2), AlignError_File},
      {"dataset missing", clHeader + clReceiver, AlignError_Internal},
      {"101 frequencies", clHeader + clReceiver + Dataset(DatasetPayload(101, 0, 0)), AlignError_Internal},
      {"11 rates", clHeader + clReceiver + Dataset(DatasetPayload(1, 11, 0)), AlignError_Internal},
      {"51 points", clHeader + clReceiver + Dataset(DatasetPayload(1, 1, 51)), AlignError_Internal},
      {"entry ends inside the payload", clHeader + clReceiver + Dataset(clPartialEntry), AlignError_Internal},
      {"more datasets than the type holds", clHeader + Receiver("R", 1, 4, 5) + clSet + clSet + clSet + clSet + clSet,
       AlignError_Internal},
      {"datasets for a type that holds none", Header(7, 1) + Receiver("R", 1, 0, 1) + Dataset(QByteArray()),
       AlignError_Internal},
      {"second receiver broken after a good one",
       Header(SdrType_AirSpy, 2) + clReceiver + clSet + Receiver("S", 1, 4, 0, 5, 1), AlignError_Crc},
  };
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CAlignmentFile clFile;
    StructAlignTableList stList;
    EXPECT_EQ(clFile.Read(qPrintable(Write(stCase.clBytes)), stList), stCase.iCode);
    EXPECT_EQ(stList.pHead, nullptr);
    EXPECT_EQ(stList.usCount, 0);
  }

  CAlignmentFile clFile;
  StructAlignTableList stList;
  EXPECT_EQ(clFile.Read(qPrintable(m_clDir.filePath(QStringLiteral("missing.ad"))), stList), AlignError_File);
}

TEST_F(AlignmentFileTest, CountsBeyondTheBytesPresentAreRefusedBeforeAllocating)
{
  // 65535 LimeUsb receivers would need about 330 GB of tables; 255 datasets
  // per receiver would write far past a 12-dataset array.
  struct Case
  {
    const char *pszName;
    QByteArray clBytes;
    int iCode;
  } const aCases[] = {
      {"receiver count", Header(SdrType_LimeUsb, 65535) + Receiver("R", 1, 12, 0), AlignError_Internal},
      {"dataset count", Header(SdrType_LimeUsb, 1) + Receiver("R", 1, 12, 255), AlignError_Internal},
      {"dataset count within the type, not within the file",
       Header(SdrType_LimeUsb, 1) + Receiver("R", 1, 12, 12) + Dataset(QByteArray()), AlignError_Internal},
  };
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CAlignmentFile clFile;
    StructAlignTableList stList;
    EXPECT_EQ(clFile.Read(qPrintable(Write(stCase.clBytes)), stList), stCase.iCode);
    EXPECT_EQ(stList.pHead, nullptr);
  }
}

TEST_F(AlignmentFileTest, ReceiversBeyondTheTableBudgetAreRefused)
{
  // Receiver records are small (about 150 bytes) but each one gets its fixed
  // tables: a 1 MiB upload of bare LimeUsb receivers would ask for ~35 GB.
  const quint64 ullPerReceiver = 12ull * sizeof(StructAlignDataset);
  const int iFit = int(ALIGN_MAX_TABLE_BYTES / ullPerReceiver);
  for (const int iCount : {iFit, iFit + 1})
  {
    SCOPED_TRACE(iCount);
    QByteArray clBytes = Header(SdrType_LimeUsb, quint16(iCount));
    for (int i = 0; i < iCount; ++i)
      clBytes += Receiver(QByteArray::number(i), 1, 12, 0);
    CAlignmentFile clFile;
    StructAlignTableList stList;
    const int iResult = clFile.Read(qPrintable(Write(clBytes)), stList);
    if (iCount == iFit)
    {
      EXPECT_EQ(iResult, 0);
      EXPECT_EQ(Tables(stList).size(), size_t(iFit));
    }
    else
    {
      EXPECT_EQ(iResult, AlignError_Internal);
      EXPECT_EQ(stList.pHead, nullptr);
    }
    CAlignmentFile::ClearList(stList);
  }
}

TEST_F(AlignmentFileTest, LoadingAnotherSdrTypeWithoutTakingItIsRefused)
{
  CAlignmentFile clFile(SdrType_RtlSdr);
  ASSERT_EQ(clFile.raw_loadListFromFile(qPrintable(Write(GoodFile())), clFile.Secondary(), false),
            AlignError_TableSdrType);
  EXPECT_EQ(clFile.Secondary().pHead, nullptr);
  EXPECT_EQ(clFile.SdrType(), SdrType_RtlSdr);
}
} // namespace

namespace
{
TEST(AlignmentGoldenFiles, EveryGoldenTableReads)
{
  const QDir clFolder(QStringLiteral(ONDAVIS_SOURCE_DIR "/tests/Common_Files/golden/align"));
  const QStringList clstrlFiles = clFolder.entryList({QStringLiteral("*.ad")}, QDir::Files);
  ASSERT_FALSE(clstrlFiles.isEmpty());
  for (const QString &clstrName : clstrlFiles)
  {
    SCOPED_TRACE(clstrName.toStdString());
    CAlignmentFile clFile;
    StructAlignTableList stList;
    EXPECT_EQ(clFile.Read(QFile::encodeName(clFolder.filePath(clstrName)).constData(), stList), 0);
    EXPECT_NE(stList.pHead, nullptr);
    CAlignmentFile::ClearList(stList);
  }
}
} // namespace
} // namespace test_alignment_file_cpp
