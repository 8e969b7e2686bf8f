// Measurement-file imports through the document: the end of an import reaches
// the database view and the tool box; a document destroyed while an import
// runs stops it before its database goes, leaving no half-stored file.
#include "../OndavisRecord/ImportTestSupport.h"
#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "SqlStoreTestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <sys/stat.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_import_cpp
{

using namespace SqlStoreTest;

namespace
{
class DocImportTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
  }

  // An hourly file of location 7 with iCount measurements, one a second.
  QString WriteFile(const QString &clstrName, quint64 ullMagic, int iCount)
  {
    File clFile = {Header(ullMagic, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    for (int i = 0; i < iCount; ++i)
      clFile.push_back(Measurement(tJune + i * 1000, 12));
    return WriteRecords(m_clDir.filePath(clstrName), clFile);
  }

  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
};
} // namespace

TEST_F(DocImportTest, TheEndOfAnImportShowsItsReport)
{
  const QString clstrFile = WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 0xA1, 20);
  QSignalSpy clToolBox(m_pDoc.get(), &COndavisDoc::Signal_ToolBox_Set);
  QSignalSpy clUpdate(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
  COndavisLoadThread *pclThread = m_pDoc->Raw_Create_LoadThread(1);
  pclThread->StartThread({clstrFile});
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clToolBox.count() > 0; }, 120000));
  EXPECT_EQ(clToolBox.first().first().toInt(), 1);
  EXPECT_GE(clUpdate.count(), 1);
  const QString clstrReport = pclThread->ReportText();
  ASSERT_FALSE(clstrReport.isEmpty());
  EXPECT_EQ(m_pDoc->Data()->astView[0].clstrText, clstrReport);
  EXPECT_EQ(m_pDoc->Raw_Find_LoadThread(1), pclThread);
  EXPECT_EQ(Sqlite3_Lines(m_pDoc->TempDatabaseName(), QStringLiteral("SELECT count(*) FROM File_Table;")),
            QStringList{QStringLiteral("1")});
}

TEST_F(DocImportTest, DestroyingTheDocumentStopsARunningImportFirst)
{
  const QString clstrFile = WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 0xB1, 60000);
  const QString clstrDatabase = m_pDoc->TempDatabaseName();
  COndavisLoadThread *pclThread = m_pDoc->Raw_Create_LoadThread(1);
  QSignalSpy clProgress(pclThread, &COndavisLoadThread::Signal_StatusBar_progressBar);
  pclThread->StartThread({clstrFile});
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clProgress.count() > 0; }, 120000));
  m_pDoc.reset();
  // The file was stopped part-way: nothing of it is stored, and the database
  // is whole.
  EXPECT_EQ(Sqlite3_Lines(clstrDatabase, QStringLiteral("PRAGMA integrity_check;")), QStringList{QStringLiteral("ok")});
  EXPECT_EQ(Sqlite3_Lines(clstrDatabase, QStringLiteral("SELECT count(*) FROM File_Table;")),
            QStringList{QStringLiteral("0")});
}

namespace
{
enum EnumDatabaseChange
{
  Change_Close,
  Change_Create,
  Change_Open,
};
} // namespace

// Closing, creating or opening a database while an import runs stops the
// import and waits for it: no worker is left, the first database holds
// nothing of the interrupted file and is whole, the next one receives
// nothing, and the report names the file that was not stored.
TEST_F(DocImportTest, DatabaseChangesStopARunningImportFirst)
{
  const QString clstrFile = WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 0xC1, 60000);
  const QString clstrOther = m_clDir.filePath(QStringLiteral("other.mfdb"));
  ASSERT_EQ(m_pDoc->Raw_Sql_Create(clstrOther), QString());

  const struct
  {
    const char *pszName;
    EnumDatabaseChange eChange;
  } aCases[] = {{"close", Change_Close}, {"create", Change_Create}, {"open", Change_Open}};
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrFirst = m_clDir.filePath(QStringLiteral("first-%1.mfdb").arg(stCase.pszName));
    const QString clstrNext = stCase.eChange == Change_Create
                                  ? m_clDir.filePath(QStringLiteral("next-%1.mfdb").arg(stCase.pszName))
                                  : clstrOther;
    ASSERT_EQ(m_pDoc->Raw_Sql_Create(clstrFirst), QString());
    COndavisLoadThread *pclThread = m_pDoc->Raw_Create_LoadThread(1);
    QSignalSpy clProgress(pclThread, &COndavisLoadThread::Signal_StatusBar_progressBar);
    pclThread->StartThread({clstrFile});
    ASSERT_TRUE(DocTest::WaitFor([&]() { return clProgress.count() > 0; }, 120000));

    switch (stCase.eChange)
    {
    case Change_Close:
      m_pDoc->Raw_Sql_Close();
      EXPECT_FALSE(m_pDoc->Raw_Sql_IsOpen());
      break;
    case Change_Create:
      EXPECT_EQ(m_pDoc->Raw_Sql_Create(clstrNext), QString());
      break;
    case Change_Open:
      EXPECT_EQ(m_pDoc->Raw_Sql_Open(clstrNext), QString());
      break;
    }
    EXPECT_FALSE(pclThread->isRunning());
    EXPECT_TRUE(pclThread->ReportText().contains(QStringLiteral("Import stopped, not stored: ") + clstrFile))
        << pclThread->ReportText().toStdString();
    EXPECT_EQ(Sqlite3_Lines(clstrFirst, QStringLiteral("PRAGMA integrity_check;")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(Sqlite3_Lines(clstrFirst, QStringLiteral("SELECT count(*) FROM File_Table;")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(ImportTest::StoredMeasurements(clstrFirst), 0);
    if (stCase.eChange != Change_Close)
    {
      // The import's session now serves the next database: it got nothing.
      QCoreApplication::processEvents();
      EXPECT_EQ(Sqlite3_Lines(clstrNext, QStringLiteral("SELECT count(*) FROM File_Table;")),
                QStringList{QStringLiteral("0")});
      EXPECT_EQ(ImportTest::StoredMeasurements(clstrNext), 0);
    }
  }
}

// Opening refuses a database that lacks any one of its ten fixed tables,
// names the file and the table, opens nothing and leaves the file as it was
// (no index added, nothing written).
TEST_F(DocImportTest, AnOpenRefusesADatabaseLackingAFixedTable)
{
  const QString clstrImport = WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 0xD1, 5);
  const QString clstrModel = m_clDir.filePath(QStringLiteral("model.mfdb"));
  ASSERT_EQ(m_pDoc->Raw_Sql_Create(clstrModel), QString());
  COndavisLoadThread *pclThread = m_pDoc->Raw_Create_LoadThread(1);
  QSignalSpy clToolBox(m_pDoc.get(), &COndavisDoc::Signal_ToolBox_Set);
  pclThread->StartThread({clstrImport});
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clToolBox.count() > 0; }, 120000));
  m_pDoc->Raw_Sql_Close();
  // Indexes an open would add to a location that lacks them.
  const QStringList clIndexes = Sqlite3_Lines(
      clstrModel,
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT GLOB 'sqlite_autoindex_*';"));
  ASSERT_FALSE(clIndexes.isEmpty());
  QString clstrDropIndexes;
  for (const QString &clstrIndex : clIndexes)
    clstrDropIndexes += QStringLiteral("DROP INDEX %1;").arg(clstrIndex);

  const char *const apszTables[] = {"Location_Table",     "RecordCfg_Table",        "EventCfg_Table",    "Device_Table",
                                    "Sdr_Table",          "AssignRecord_Table",     "AssignEvent_Table", "File_Table",
                                    "GeneralEvent_Table", "GeneralEventDebug_Table"};
  for (const char *pszTable : apszTables)
  {
    const QString clstrTable = QString::fromLatin1(pszTable);
    SCOPED_TRACE(pszTable);
    const QString clstrFile = m_clDir.filePath(QStringLiteral("lacks-%1.mfdb").arg(clstrTable));
    ASSERT_TRUE(QFile::copy(clstrModel, clstrFile));
    Sqlite3_Lines(clstrFile, clstrDropIndexes + QStringLiteral("DROP TABLE %1;").arg(clstrTable));
    QFile clBefore(clstrFile);
    ASSERT_TRUE(clBefore.open(QIODevice::ReadOnly));
    const QByteArray clBytes = clBefore.readAll();
    clBefore.close();

    const QString clstrResult = m_pDoc->Raw_Sql_Open(clstrFile);
    EXPECT_TRUE(clstrResult.startsWith(QStringLiteral("Can not open SQL-DB: "))) << clstrResult.toStdString();
    EXPECT_TRUE(clstrResult.contains(clstrFile)) << clstrResult.toStdString();
    EXPECT_TRUE(clstrResult.contains(QStringLiteral("missing: ") + clstrTable)) << clstrResult.toStdString();
    EXPECT_FALSE(m_pDoc->Raw_Sql_IsOpen());
    EXPECT_TRUE(m_pDoc->Data()->clSqlLocationList.isEmpty());
    QFile clAfter(clstrFile);
    ASSERT_TRUE(clAfter.open(QIODevice::ReadOnly));
    EXPECT_TRUE(clAfter.readAll() == clBytes);
  }
  // The whole database still opens.
  EXPECT_EQ(m_pDoc->Raw_Sql_Open(clstrModel), QString());
  EXPECT_TRUE(m_pDoc->Raw_Sql_IsOpen());
}

// While an import runs the status bar tells how far it is (file n of m,
// measurements stored); when it ends, what it stored, skipped as already
// stored and found damaged, for the main window and the command line.
TEST_F(DocImportTest, AnImportShowsItsProgressAndItsResult)
{
  const QString clstrFirst = WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 0xE1, 3000);
  const QString clstrSecond = WriteFile(QStringLiteral("2024-06-20_11.00_Roof.mf"), 0xE2, 30);
  // A third file damaged in its middle: what can be read of it is stored.
  const QString clstrCut = WriteFile(QStringLiteral("2024-06-20_12.00_Roof.mf"), 0xE3, 400);
  {
    QFile clFile(clstrCut);
    ASSERT_TRUE(clFile.open(QIODevice::ReadWrite));
    QByteArray clBytes = clFile.readAll();
    for (qsizetype i = clBytes.size() / 2; i < clBytes.size() / 2 + 64; ++i)
      clBytes[i] = char(clBytes[i] ^ 0x5A);
    ASSERT_TRUE(clFile.seek(0));
    ASSERT_EQ(clFile.write(clBytes), clBytes.size());
  }
  QSignalSpy clMessages(m_pDoc.get(), qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage));
  QSignalSpy clResult(m_pDoc.get(), &COndavisDoc::Signal_LoadThread_Result);
  COndavisLoadThread *pclThread = m_pDoc->Raw_Create_LoadThread(1);
  pclThread->StartThread({clstrFirst, clstrSecond, clstrFirst, clstrCut});
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clResult.count() > 0; }, 120000));

  const COndavisLoadThread::StructProgress stDone = pclThread->Progress();
  EXPECT_EQ(stDone.iFiles, 4);
  EXPECT_EQ(stDone.iFilesDone, 4);
  EXPECT_EQ(stDone.iStored, 2);
  EXPECT_EQ(stDone.iSkipped, 1);
  EXPECT_EQ(stDone.iDamaged, 1);
  EXPECT_GT(stDone.ullMeasurements, 3030u) << pclThread->ReportText().toStdString();
  EXPECT_LT(stDone.ullMeasurements, 3430u);
  EXPECT_EQ(qlonglong(stDone.ullMeasurements), ImportTest::StoredMeasurements(m_pDoc->TempDatabaseName()));
  const QString clstrResult =
      QStringLiteral("Import ended: files stored: 2 of 4, 1 skipped as already stored, 1 damaged; measurements "
                     "stored: %1")
          .arg(stDone.ullMeasurements);
  ASSERT_EQ(clResult.count(), 1);
  EXPECT_EQ(clResult.first().first().toString(), clstrResult);

  QStringList clstrlTexts;
  for (const QList<QVariant> &clArguments : std::as_const(clMessages))
    clstrlTexts.append(clArguments.first().toString());
  const QRegularExpression clProgress(QStringLiteral("^Importing file [1-4] of 4: measurements stored: \\d+$"));
  EXPECT_TRUE(std::any_of(clstrlTexts.cbegin(), clstrlTexts.cend(),
                          [&](const QString &clstrText) { return clProgress.match(clstrText).hasMatch(); }))
      << clstrlTexts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(clstrlTexts.contains(clstrResult)) << clstrlTexts.join(QLatin1Char('|')).toStdString();
}

// A FIFO (or any other file that is not a regular one) named for an import
// is refused without being opened: opening it would wait for a writer for
// ever. The files after it are imported.
TEST_F(DocImportTest, AnImportOpensOnlyRegularFiles)
{
  const QString clstrFifo = m_clDir.filePath(QStringLiteral("2024-06-20_09.00_Roof.mf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(clstrFifo).constData(), 0600), 0);
  const QString clstrGood = WriteFile(QStringLiteral("2024-06-20_10.00_Roof.mf"), 0xF1, 10);
  QSignalSpy clMessages(m_pDoc.get(), qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage));
  QSignalSpy clResult(m_pDoc.get(), &COndavisDoc::Signal_LoadThread_Result);
  COndavisLoadThread *pclThread = m_pDoc->Raw_Create_LoadThread(1);
  pclThread->StartThread({clstrFifo, m_clDir.path(), clstrGood});
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clResult.count() > 0; }, 60000)) << "the import hangs";
  QStringList clstrlTexts;
  for (const QList<QVariant> &clArguments : std::as_const(clMessages))
    clstrlTexts.append(clArguments.first().toString());
  for (const QString &clstrRefused : {clstrFifo, m_clDir.path()})
    EXPECT_TRUE(clstrlTexts.contains(QStringLiteral("Can not load: %1 is not a regular file").arg(clstrRefused)))
        << clstrlTexts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(pclThread->Progress().iStored, 1);
  EXPECT_EQ(pclThread->Progress().iDamaged, 2);
  EXPECT_EQ(ImportTest::StoredMeasurements(m_pDoc->TempDatabaseName()), 10);
}
} // namespace test_doc_import_cpp
