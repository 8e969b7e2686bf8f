// A measurement file written by the file writer, read back record by record
// and stored as the import thread stores it.
#include "CCardevoFileFormat.h"
#include "SqlStoreTestSupport.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_import_file_cpp
{

using namespace SqlStoreTest;

namespace
{
constexpr qint64 tHour = SqlHour_MSecs;

class SqlImportFile : public SqlStore
{
protected:
  // Writes the records behind the header into a file, with block compression
  // as the recorder writes its result files.
  QString Write(const QString &clstrName, const File &clFile)
  {
    const QString clstrPath = m_clDir.filePath(clstrName);
    CCardevoFileFormat clWriter;
    EXPECT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, CARDEVO_FLAG_BLOCKS).toStdString(), "");
    for (size_t i = 1; i < clFile.size(); ++i)
    {
      QString clstrError;
      EXPECT_EQ(clWriter.Write_Object(*clFile[i], &clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
    }
    EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
    return clstrPath;
  }

  // Reads a file to its end as the import thread does; empty when stored.
  std::string ImportPath(const QString &clstrPath, StructSqlImportFile &stState)
  {
    CCardevoFileFormat clReader;
    auto pHeader = NewRecord(MonitorFileFormat_Header);
    const QString clstrOpen = clReader.Open_Read(clstrPath, &pHeader->stHeader, 0);
    if (!clstrOpen.isEmpty())
      return clstrOpen.toStdString();
    File clRecords{pHeader};
    for (;;)
    {
      auto pRecord = NewRecord(MonitorFileFormat_None);
      const uint8_t ucResult = clReader.Read_Next(*pRecord);
      if (ucResult != MONITOR_STREAM_OK)
      {
        EXPECT_EQ(ucResult, MONITOR_STREAM_END);
        break;
      }
      clRecords.push_back(pRecord);
    }
    return Import(clRecords, stState);
  }
};

TEST_F(SqlImportFile, WrittenFileIsStoredOnceWhenImportedAgain)
{
  File clFile = {Header(0xC0FFEE, 7, tJune), RecordCfg(5), SdrInfo(0x77), EventCfg(9), AssignRecord(12, 7, 5, 0x77),
                 AssignEvent(31, 7, 9, 12)};
  for (int i = 0; i < 120; ++i)
    clFile.push_back(Measurement(tJune + i * 60000, 12, 5, 0x77, i % 7 == 6 ? MeasurementSubKind_Carrier : 1));
  clFile.push_back(Event(tJune + 100, tJune + 2 * tHour + 7));
  clFile.push_back(Event(tJune + 200, tJune + 3 * tHour, true));
  const QString clstrPath = Write(QStringLiteral("2024-06-20_10.00_Roof.mf"), clFile);

  ASSERT_EQ(ImportPath(clstrPath, m_stState), "");
  EXPECT_EQ(Rows("SELECT FileNr, FileMagic, FileName, FileLoadFlags, FileCreateTime, FileEndTime FROM File_Table;"),
            QStringList{QStringLiteral("1|12648430|%1|1|%2|%3").arg(clstrPath).arg(tJune).arg(tJune + 2 * tHour + 7)});
  EXPECT_EQ(Rows("SELECT count(*), min(MeasureCounter), max(MeasureCounter), min(MeasureTime), max(MeasureTime) "
                 "FROM Measurement_7_Table;"),
            QStringList{QStringLiteral("120|1|120|%1|%2").arg(tJune).arg(tJune + 119 * 60000)});
  EXPECT_EQ(Rows("SELECT MeasureHour - 1718877600000 FROM Measurement_7_Hour_Table ORDER BY 1;"),
            (QStringList{"0", "3600000"}));
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune).arg(tJune + 119 * 60000)});
  EXPECT_EQ(Count("GeneralEvent_Table"), "1");
  EXPECT_EQ(Count("GeneralEventDebug_Table"), "1");

  // Every stored measurement is the frame of the record that was written.
  const QStringList clFrames = Rows("SELECT hex(MeasureData) FROM Measurement_7_Table ORDER BY MeasureTime;");
  ASSERT_EQ(clFrames.size(), 120);
  for (int i = 0; i < 120; ++i)
    EXPECT_EQ(clFrames[i].toLatin1(), Frame(*clFile[6 + i]).toHex().toUpper()) << i;

  // Read again, the file adds nothing: every measurement and event is known
  // as one of the stored copy's and passed over.
  StructSqlImportFile stAgain;
  EXPECT_EQ(ImportPath(clstrPath, stAgain), "");
  EXPECT_TRUE(stAgain.bCompleting);
  EXPECT_EQ(stAgain.ullSkipped, 122u);
  EXPECT_EQ(Count("Measurement_7_Table"), "120");
  EXPECT_EQ(Count("GeneralEvent_Table"), "1");
  EXPECT_EQ(Count("GeneralEventDebug_Table"), "1");
  EXPECT_EQ(Count("File_Table"), "1");
}
} // namespace
} // namespace test_sql_import_file_cpp
