#include "OndavisPlatform.h"
#include "ondavis_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_platform_cpp
{

TEST(Version, PackedValueMatchesText)
{
  const QStringList clParts = QString::fromLatin1(ONDAVIS_VERSION_TEXT).split(QLatin1Char('.'));
  ASSERT_EQ(clParts.size(), 4);
  const unsigned uiPacked = (unsigned(clParts[0].toUInt() - 2000) << 24) | (clParts[1].toUInt() << 16) |
                            (clParts[2].toUInt() << 8) | clParts[3].toUInt();
  EXPECT_EQ(uiPacked, ONDAVIS_VERSION_PACKED);
  // The recorder raises any smaller version to this floor; the build must not fall below it.
  EXPECT_GE(ONDAVIS_VERSION_PACKED, 0x190C010Eu);
}

TEST(UserTempFolder, IsPrivateToTheUserAndNotSharedTmp)
{
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  ASSERT_FALSE(clstrFolder.isEmpty());
  EXPECT_EQ(QDir(clstrFolder).canonicalPath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
  EXPECT_NE(QDir(clstrFolder).canonicalPath(), QStringLiteral("/tmp"));
  struct stat sStat
  {
  };
  ASSERT_EQ(::stat(QFile::encodeName(clstrFolder).constData(), &sStat), 0);
  EXPECT_EQ(sStat.st_mode & 0777, 0700u);
  EXPECT_EQ(sStat.st_uid, ::getuid());
}

TEST(UserTempFolder, WideOpenFolderIsTightened)
{
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  ASSERT_FALSE(clstrFolder.isEmpty());
  ASSERT_EQ(::chmod(QFile::encodeName(clstrFolder).constData(), 0777), 0);
  ASSERT_EQ(OndavisPlatform::UserTempFolder(), clstrFolder);
  struct stat sStat
  {
  };
  ASSERT_EQ(::stat(QFile::encodeName(clstrFolder).constData(), &sStat), 0);
  EXPECT_EQ(sStat.st_mode & 0777, 0700u);
}

TEST(UserCacheFolder, IsPrivateOnDiskAndApartFromTheRuntimeFolder)
{
  const QString clstrCache = OndavisPlatform::UserCacheFolder();
  ASSERT_FALSE(clstrCache.isEmpty());
  const QString clstrBase = qEnvironmentVariable("XDG_CACHE_HOME");
  ASSERT_FALSE(clstrBase.isEmpty()); // set by the test isolation
  EXPECT_EQ(QFileInfo(clstrCache).canonicalPath(), QDir(clstrBase).canonicalPath());
  EXPECT_NE(QDir(clstrCache).canonicalPath(), QDir(OndavisPlatform::UserTempFolder()).canonicalPath());
  struct stat sStat
  {
  };
  // A folder others may write into is tightened on the next call.
  ASSERT_EQ(::chmod(QFile::encodeName(clstrCache).constData(), 0777), 0);
  ASSERT_EQ(OndavisPlatform::UserCacheFolder(), clstrCache);
  ASSERT_EQ(::stat(QFile::encodeName(clstrCache).constData(), &sStat), 0);
  EXPECT_EQ(sStat.st_mode & 0777, 0700u);
  EXPECT_EQ(sStat.st_uid, ::getuid());
}

TEST(ProgramFolder, IsTheFolderOfTheTestProgram)
{
  EXPECT_EQ(OndavisPlatform::ProgramFolder(), QCoreApplication::applicationDirPath());
  // An address inside the executable resolves to the program folder as well.
  EXPECT_EQ(QDir(OndavisPlatform::LibraryFolder(reinterpret_cast<const void *>(&OndavisPlatform::ProgramFolder)))
                .canonicalPath(),
            QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

TEST(NamedMutex, SecondProcessIsRefusedUntilTheFirstEnds)
{
  CNamedMutex clFirst(QStringLiteral("OndavisTestMutex"));
  ASSERT_TRUE(clFirst.TryLock());

  // A child process is another owner: it must see the mutex as held.
  const pid_t iChild = ::fork();
  ASSERT_GE(iChild, 0);
  if (iChild == 0)
  {
    CNamedMutex clSecond(QStringLiteral("OndavisTestMutex"));
    const bool bGot = clSecond.TryLock();
    ::_exit(!bGot && clSecond.AlreadyHeld() ? 0 : 1);
  }
  int iStatus = 0;
  ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
  ASSERT_TRUE(WIFEXITED(iStatus));
  EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "second owner was not refused";
}

TEST(NamedMutex, LockFileIsOwnerOnlyWhateverTheUmask)
{
  const mode_t uiOldMask = ::umask(0);
  CNamedMutex clMutex(QStringLiteral("OndavisModeMutex"));
  const bool bLocked = clMutex.TryLock();
  ::umask(uiOldMask);
  ASSERT_TRUE(bLocked);
  struct stat sStat
  {
  };
  ASSERT_EQ(::stat(QFile::encodeName(clMutex.LockFilePath()).constData(), &sStat), 0);
  EXPECT_EQ(sStat.st_mode & 0777, 0600u);
}

TEST(RemoveSymLink, RemovesALinkButNeverAFile)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  const QString clstrFile = clDir.filePath(QStringLiteral("file"));
  const QString clstrLink = clDir.filePath(QStringLiteral("link"));
  QFile clWrite(clstrFile);
  ASSERT_TRUE(clWrite.open(QIODevice::WriteOnly));
  clWrite.close();
  ASSERT_TRUE(QFile::link(clstrFile, clstrLink));
  EXPECT_TRUE(OndavisPlatform::RemoveSymLink(clstrFile));
  EXPECT_TRUE(QFileInfo::exists(clstrFile));
  EXPECT_TRUE(OndavisPlatform::RemoveSymLink(clstrLink));
  EXPECT_FALSE(QFileInfo(clstrLink).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(clstrFile));
  EXPECT_TRUE(OndavisPlatform::RemoveSymLink(clDir.filePath(QStringLiteral("missing"))));
}

// Asked of the folder itself, so it is known even where the mount table
// does not show the folder (a chroot, where Qt reads nothing); where it does,
// the figure is the one Qt reads. A path that is not there has none.
TEST(FreeBytes, FolderOnDiskHasItsFilesystemsFreeSpaceAndAMissingOneNone)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  const qint64 llFree = OndavisPlatform::FreeBytes(clDir.path());
  EXPECT_GT(llFree, 0);
  const QStorageInfo clInfo(clDir.path());
  // Other programs write meanwhile: the same figure within 64 MiB.
  if (clInfo.isValid())
  {
    EXPECT_LT(std::llabs(llFree - clInfo.bytesAvailable()), 64ll << 20) << llFree << " / " << clInfo.bytesAvailable();
  }
  EXPECT_EQ(OndavisPlatform::FreeBytes(clDir.filePath(QStringLiteral("missing"))), -1);
  EXPECT_EQ(OndavisPlatform::FreeBytes(QString()), -1);
}

TEST(NamedMutex, LockOfADeadProcessIsReclaimed)
{
  const pid_t iChild = ::fork();
  ASSERT_GE(iChild, 0);
  if (iChild == 0)
  {
    CNamedMutex clDying(QStringLiteral("OndavisStaleMutex"));
    // Leave without unlocking: the lock file stays behind with our pid.
    ::_exit(clDying.TryLock() ? 0 : 1);
  }
  int iStatus = 0;
  ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
  ASSERT_EQ(WEXITSTATUS(iStatus), 0);

  CNamedMutex clNext(QStringLiteral("OndavisStaleMutex"));
  ASSERT_TRUE(QFileInfo::exists(clNext.LockFilePath()));
  EXPECT_TRUE(clNext.TryLock());
}

TEST(TerminationSignals, SigintAndSigtermArriveInTheEventLoop)
{
  CTerminationSignals clSignals;
  ASSERT_TRUE(clSignals.IsInstalled());
  QSignalSpy clSpy(&clSignals, &CTerminationSignals::Signal_Terminate);
  const int iBefore = CTerminationSignals::ReceivedCount();

  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  // The process is still alive: the handler replaced the default action.
  EXPECT_EQ(CTerminationSignals::ReceivedCount(), iBefore + 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return clSpy.count() >= 2; }, 10000));
  EXPECT_EQ(clSpy.at(0).at(0).toInt(), SIGINT);
  EXPECT_EQ(clSpy.at(1).at(0).toInt(), SIGTERM);
}
} // namespace test_platform_cpp
