// Measurement-file imports through the document: the end of an import reaches
// the database view and the tool box; a document destroyed while an import
// runs stops it before its database goes, leaving no half-stored file.
#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "SqlStoreTestSupport.h"

#include <QSignalSpy>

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
    const QString clstrPath = m_clDir.filePath(clstrName);
    CCardevoFileFormat clWriter;
    EXPECT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, CARDEVO_FLAG_BLOCKS), QString());
    for (size_t i = 1; i < clFile.size(); ++i)
      EXPECT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
    EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
    return clstrPath;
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
