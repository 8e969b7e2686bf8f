// Golden files: those under decode/ open and deliver the number of records
// their name ends with; those under refuse/ do not open.
#include "FileTestSupport.h"

#include <QRegularExpression>

// This file's own names: test programs compile several test files as one unit.
namespace test_file_golden_cpp
{

using namespace FileTest;

namespace
{
QString GoldenFolder(const char *pszSub)
{
  return QStringLiteral(ONDAVIS_SOURCE_DIR "/tests/Common_Files/golden/files/") + QString::fromLatin1(pszSub);
}

QStringList Files(const char *pszSub)
{
  QStringList clFiles = QDir(GoldenFolder(pszSub)).entryList(QDir::Files, QDir::Name);
  for (QString &clstrFile : clFiles)
    clstrFile = GoldenFolder(pszSub) + QLatin1Char('/') + clstrFile;
  return clFiles;
}
} // namespace

TEST(FileGolden, DecodeFilesDeliverTheirRecords)
{
  const QStringList clFiles = Files("decode");
  ASSERT_GE(clFiles.size(), 8);
  const QRegularExpression clCount(QStringLiteral("_(\\d+)\\.(mf|zyncfg)$"));
  for (const QString &clstrFile : clFiles)
  {
    SCOPED_TRACE(clstrFile.toStdString());
    const QRegularExpressionMatch clMatch = clCount.match(clstrFile);
    ASSERT_TRUE(clMatch.hasMatch());
    StructReadAll stAll;
    if (clMatch.captured(2) == QLatin1String("zyncfg"))
    {
      CPeek<CCardevoConfig> clReader;
      stAll = ReadAll(clReader, clstrFile);
    }
    else
      stAll = ReadAll(clstrFile);
    ASSERT_EQ(stAll.clstrOpenError, QString());
    EXPECT_EQ(stAll.clFrames.size(), clMatch.captured(1).toULongLong());
    EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
  }
}

TEST(FileGolden, RefuseFilesDoNotOpen)
{
  const QStringList clFiles = Files("refuse");
  ASSERT_GE(clFiles.size(), 5);
  for (const QString &clstrFile : clFiles)
  {
    SCOPED_TRACE(clstrFile.toStdString());
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    const QString clstrError = clReader.Open_Read(clstrFile, &stHeader, 0);
    EXPECT_TRUE(clstrError.startsWith(QStringLiteral("Can not open File: "))) << clstrError.toStdString();
    EXPECT_EQ(clReader.Get_Read_Status(), 0u);
  }
}
} // namespace test_file_golden_cpp
