// The temporary database a document creates at start: which name it takes,
// that a live viewer's database is never taken over, and that the database
// of a viewer that died is.
#include "DocTestSupport.h"
#include "platform/OndavisPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

// This file's own names: test programs compile several test files as one unit.
namespace test_temp_database_cpp
{

namespace
{
QString TempName(int n)
{
  const QString clstrFolder = OndavisPlatform::UserCacheFolder();
  return n == 0 ? clstrFolder + QStringLiteral("/ondavis_temp.zyndb")
                : QStringLiteral("%1/ondavis_temp_%2.zyndb").arg(clstrFolder).arg(n);
}

bool WriteFile(const QString &clstrPath, const QByteArray &clData)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::WriteOnly) && clFile.write(clData) == clData.size();
}

QByteArray ReadFile(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

// A lock file as a viewer leaves it when it dies: its process is gone.
void WriteStaleLock(const QString &clstrLockPath)
{
  QProcess clProcess;
  clProcess.start(QStringLiteral("true"), QStringList());
  ASSERT_TRUE(clProcess.waitForStarted());
  const qint64 iDeadPid = clProcess.processId();
  ASSERT_TRUE(clProcess.waitForFinished());
  {
    QLockFile clLock(clstrLockPath + QStringLiteral(".probe"));
    ASSERT_TRUE(clLock.tryLock(0));
    QByteArray clContent = ReadFile(clstrLockPath + QStringLiteral(".probe"));
    const qsizetype iEnd = clContent.indexOf('\n');
    ASSERT_GT(iEnd, 0);
    clContent.replace(0, iEnd, QByteArray::number(iDeadPid));
    ASSERT_TRUE(WriteFile(clstrLockPath, clContent));
  }
}

class TempDatabaseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    DocTest::ClearOwnSettings();
    ASSERT_FALSE(OndavisPlatform::UserCacheFolder().isEmpty());
    for (int n = 0; n <= 64; ++n)
    {
      QFile::remove(TempName(n));
      QFile::remove(TempName(n) + QStringLiteral(".lock"));
    }
  }
};
} // namespace

TEST_F(TempDatabaseTest, FreshStartCreatesTheBaseName)
{
  COndavisDoc clDoc;
  EXPECT_EQ(clDoc.TempDatabaseName(), TempName(0));
  EXPECT_TRUE(clDoc.Raw_Sql_IsOpen());
  EXPECT_TRUE(QFile::exists(TempName(0)));
}

TEST_F(TempDatabaseTest, LivesInTheCacheFolderNotTheRuntimeFolder)
{
  // The runtime folder is usually a small RAM disk; one imported hour fills
  // tens of MB.
  COndavisDoc clDoc;
  ASSERT_TRUE(clDoc.Raw_Sql_IsOpen());
  const QString clstrFolder = QFileInfo(clDoc.TempDatabaseName()).absolutePath();
  EXPECT_EQ(QDir(clstrFolder).canonicalPath(), QDir(OndavisPlatform::UserCacheFolder()).canonicalPath());
  EXPECT_TRUE(QDir(clstrFolder).canonicalPath().startsWith(QDir(qEnvironmentVariable("XDG_CACHE_HOME")).canonicalPath()));
  EXPECT_FALSE(QDir(clstrFolder).canonicalPath().startsWith(QDir(OndavisPlatform::UserTempFolder()).canonicalPath()));
  EXPECT_TRUE(QFileInfo::exists(clDoc.TempDatabaseName() + QStringLiteral(".lock")));
}

TEST_F(TempDatabaseTest, ADeadViewersDatabaseIsReplaced)
{
  // Its lock is stale and its file is garbage: both are taken over.
  WriteStaleLock(TempName(0) + QStringLiteral(".lock"));
  ASSERT_TRUE(WriteFile(TempName(0), QByteArray("not a database")));
  COndavisDoc clDoc;
  EXPECT_EQ(clDoc.TempDatabaseName(), TempName(0));
  EXPECT_TRUE(clDoc.Raw_Sql_IsOpen());
  EXPECT_NE(ReadFile(TempName(0)), QByteArray("not a database"));
}

TEST_F(TempDatabaseTest, ALiveViewersDatabaseIsLeftAlone)
{
  // Another viewer holds the base name: its file must survive our start.
  QLockFile clOther(TempName(0) + QStringLiteral(".lock"));
  ASSERT_TRUE(clOther.tryLock(0));
  ASSERT_TRUE(WriteFile(TempName(0), QByteArray("other viewer")));

  COndavisDoc clDoc;
  EXPECT_EQ(clDoc.TempDatabaseName(), TempName(1));
  EXPECT_TRUE(clDoc.Raw_Sql_IsOpen());
  EXPECT_EQ(ReadFile(TempName(0)), QByteArray("other viewer"));
}

TEST_F(TempDatabaseTest, AnUndeletableStaleFileIsSkipped)
{
  // A folder in the way cannot be deleted, not even by root.
  ASSERT_TRUE(QDir().mkpath(TempName(0) + QStringLiteral("/inside")));
  COndavisDoc clDoc;
  EXPECT_EQ(clDoc.TempDatabaseName(), TempName(1));
  EXPECT_TRUE(clDoc.Raw_Sql_IsOpen());
  EXPECT_TRUE(QFileInfo(TempName(0)).isDir());
  QDir(TempName(0)).removeRecursively();
}

TEST_F(TempDatabaseTest, TwoDocumentsTakeTwoNamesAndFreeThemAgain)
{
  auto pFirst = std::make_unique<COndavisDoc>();
  auto pSecond = std::make_unique<COndavisDoc>();
  EXPECT_EQ(pFirst->TempDatabaseName(), TempName(0));
  EXPECT_EQ(pSecond->TempDatabaseName(), TempName(1));
  EXPECT_TRUE(pFirst->Raw_Sql_IsOpen());
  EXPECT_TRUE(pSecond->Raw_Sql_IsOpen());
  pFirst.reset();
  COndavisDoc clThird;
  EXPECT_EQ(clThird.TempDatabaseName(), TempName(0));
}

TEST_F(TempDatabaseTest, EveryNameTakenMeansNoDatabase)
{
  std::vector<std::unique_ptr<QLockFile>> clLocks;
  for (int n = 0; n <= 64; ++n)
  {
    clLocks.push_back(std::make_unique<QLockFile>(TempName(n) + QStringLiteral(".lock")));
    ASSERT_TRUE(clLocks.back()->tryLock(0));
  }
  COndavisDoc clDoc;
  EXPECT_EQ(clDoc.TempDatabaseName(), QString());
  EXPECT_FALSE(clDoc.Raw_Sql_IsOpen());
  // Only the last numbered name is free: it is taken.
  clLocks.back().reset();
  COndavisDoc clLast;
  EXPECT_EQ(clLast.TempDatabaseName(), TempName(64));
}
} // namespace test_temp_database_cpp
