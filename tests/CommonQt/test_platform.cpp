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
#include <fcntl.h>
#include <functional>
#include <pthread.h>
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

// A writer's lock keeps a clean-up's claim off the file, whether the writer
// is this process (another open of the file) or another one, until the
// writer closes the file or dies.
TEST(FileClaim, WriterLockKeepsTheClaimOffUntilTheWriterLetsGo)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  const QString clstrPath = clDir.filePath(QStringLiteral("written.mf"));
  {
    QFile clFile(clstrPath);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(clFile.write("header"), 6);
  }
  {
    QFile clWriter(clstrPath);
    ASSERT_TRUE(clWriter.open(QIODevice::Append));
    ASSERT_EQ(OndavisPlatform::HoldFileLock(int(clWriter.handle()), 0), OndavisPlatform::FileLock_Held);
    CFileClaim clClaim;
    EXPECT_EQ(clClaim.Take(clstrPath), CFileClaim::Take_Busy) << "this process's writer";
  }
  int aiReady[2], aiGo[2];
  ASSERT_EQ(::pipe(aiReady), 0);
  ASSERT_EQ(::pipe(aiGo), 0);
  const pid_t iChild = ::fork();
  ASSERT_GE(iChild, 0);
  if (iChild == 0)
  {
    const int iFile = ::open(QFile::encodeName(clstrPath).constData(), O_WRONLY | O_APPEND);
    const char cReady = OndavisPlatform::HoldFileLock(iFile, 0) == OndavisPlatform::FileLock_Held ? 'y' : 'n';
    char cGo = 0;
    const bool bTold = ::write(aiReady[1], &cReady, 1) == 1 && ::read(aiGo[0], &cGo, 1) == 1;
    ::_exit(bTold ? 0 : 1);
  }
  char cReady = 0;
  ASSERT_EQ(::read(aiReady[0], &cReady, 1), 1);
  EXPECT_EQ(cReady, 'y');
  CFileClaim clClaim;
  EXPECT_EQ(clClaim.Take(clstrPath), CFileClaim::Take_Busy) << "another process's writer";
  ASSERT_EQ(::write(aiGo[1], "g", 1), 1);
  int iStatus = 0;
  ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
  for (const int iPipe : {aiReady[0], aiReady[1], aiGo[0], aiGo[1]})
    ::close(iPipe);
  ASSERT_EQ(clClaim.Take(clstrPath), CFileClaim::Take_Held) << "the writer is gone";
  // While the claim holds the file, a writer that opens it waits for it.
  QFile clLate(clstrPath);
  ASSERT_TRUE(clLate.open(QIODevice::Append));
  EXPECT_EQ(OndavisPlatform::HoldFileLock(int(clLate.handle()), 0), OndavisPlatform::FileLock_Busy);
  clClaim.Release();
  EXPECT_EQ(OndavisPlatform::HoldFileLock(int(clLate.handle()), 0), OndavisPlatform::FileLock_Held);
}

// What a claim tells of the file, and what it never takes.
TEST(FileClaim, TellsWhatTheFileIsAndTakesNoLink)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  const QString clstrFile = clDir.filePath(QStringLiteral("file"));
  {
    QFile clFile(clstrFile);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(clFile.write("0123456789"), 10);
  }
  const struct timespec astTimes[2] = {{1700000000, 0}, {1700000000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(clstrFile).constData(), astTimes, 0), 0);
  CFileClaim clClaim;
  ASSERT_EQ(clClaim.Take(clstrFile), CFileClaim::Take_Held);
  EXPECT_TRUE(clClaim.Facts().bRegular);
  EXPECT_TRUE(clClaim.Facts().bOwnUser);
  EXPECT_TRUE(clClaim.Facts().bOwnerWritable);
  EXPECT_EQ(clClaim.Facts().llSize, 10);
  EXPECT_EQ(clClaim.Facts().tModified, 1700000000250);
  clClaim.Release();
  ASSERT_TRUE(QFile::setPermissions(clstrFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  ASSERT_EQ(clClaim.Take(clstrFile), CFileClaim::Take_Held);
  EXPECT_FALSE(clClaim.Facts().bOwnerWritable);

  const QString clstrLink = clDir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(clstrFile, clstrLink));
  CFileClaim clLinkClaim;
  EXPECT_EQ(clLinkClaim.Take(clstrLink), CFileClaim::Take_Failed);
  EXPECT_EQ(clLinkClaim.Take(clDir.filePath(QStringLiteral("missing"))), CFileClaim::Take_Failed);
  QString clstrReason;
  EXPECT_FALSE(clLinkClaim.Remove(clstrReason));
  EXPECT_TRUE(QFileInfo(clstrLink).isSymLink());
}

// A claim removes only the file it took, as it was then: a file that grew,
// was replaced or went since is left to whoever changed it.
TEST(FileClaim, RemovesOnlyTheUnchangedFileItTook)
{
  struct StructCase
  {
    const char *pszWhat;
    std::function<void(const QString &)> fnChange;
    bool bRemoved;
  };
  const StructCase astCases[] = {
      {"unchanged", [](const QString &) {}, true},
      {"grown",
       [](const QString &clstrPath)
       {
         QFile clFile(clstrPath);
         ASSERT_TRUE(clFile.open(QIODevice::Append));
         ASSERT_EQ(clFile.write("more"), 4);
       },
       false},
      {"replaced",
       [](const QString &clstrPath)
       {
         const QString clstrOther = clstrPath + QStringLiteral(".new");
         QFile clFile(clstrOther);
         ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
         ASSERT_EQ(clFile.write("header"), 6);
         clFile.close();
         ASSERT_EQ(::rename(QFile::encodeName(clstrOther).constData(), QFile::encodeName(clstrPath).constData()), 0);
       },
       false},
      {"its times changed",
       [](const QString &clstrPath)
       {
         const struct timespec astTimes[2] = {{1600000000, 0}, {1600000000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(clstrPath).constData(), astTimes, 0), 0);
       },
       false},
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszWhat);
    QTemporaryDir clDir;
    ASSERT_TRUE(clDir.isValid());
    const QString clstrPath = clDir.filePath(QStringLiteral("file"));
    {
      QFile clFile(clstrPath);
      ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
      ASSERT_EQ(clFile.write("header"), 6);
    }
    CFileClaim clClaim;
    ASSERT_EQ(clClaim.Take(clstrPath), CFileClaim::Take_Held);
    stCase.fnChange(clstrPath);
    EXPECT_EQ(clClaim.Unchanged(), stCase.bRemoved);
    QString clstrReason;
    EXPECT_EQ(clClaim.Remove(clstrReason), stCase.bRemoved);
    EXPECT_EQ(clstrReason, QString());
    EXPECT_EQ(QFileInfo::exists(clstrPath), !stCase.bRemoved);
  }
}

// The control program tells the recorder to quit through a FIFO the
// recorder reads; a recorder ending between the open and the write must not
// end the sender by SIGPIPE (its default action, as in every program here).
// Run in a child of its own so that the fault ends only the child.
TEST(PipeWriteDeathTest, AReaderGoneFailsTheWriteAndThePipeSignalIsNeitherTakenNorLeftBehind)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct StructCase
  {
    const char *pszName;
    bool bReader;        // the read end is still open
    bool bPendingBefore; // a SIGPIPE of another cause waits, held back
  };
  const StructCase astCases[] = {
      {"reader present", true, false},
      {"reader gone", false, false},
      {"reader gone, a SIGPIPE already waiting", false, true},
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    EXPECT_EXIT(
        {
          std::signal(SIGPIPE, SIG_DFL);
          sigset_t stPipe;
          sigemptyset(&stPipe);
          sigaddset(&stPipe, SIGPIPE);
          if (stCase.bPendingBefore && (::pthread_sigmask(SIG_BLOCK, &stPipe, nullptr) != 0 || ::raise(SIGPIPE) != 0))
            std::_Exit(10);
          int aiPipe[2];
          if (::pipe(aiPipe) != 0)
            std::_Exit(11);
          if (!stCase.bReader)
            ::close(aiPipe[0]);
          const char cByte = 7;
          const ssize_t lWritten = OndavisPlatform::WriteWithoutSigPipe(aiPipe[1], &cByte, 1);
          const int iErrno = errno;
          if (stCase.bReader)
          {
            char cRead = 0;
            std::_Exit(lWritten == 1 && ::read(aiPipe[0], &cRead, 1) == 1 && cRead == 7 ? 0 : 12);
          }
          if (lWritten != -1 || iErrno != EPIPE)
            std::_Exit(13);
          sigset_t stPending;
          if (::sigpending(&stPending) != 0)
            std::_Exit(14);
          // Pending afterwards exactly when it was pending before.
          if ((sigismember(&stPending, SIGPIPE) == 1) != stCase.bPendingBefore)
            std::_Exit(15);
          std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
  }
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
