/*
 * Checks how QOndavisBasic works out the folders and files for settings and records, and how the
 * readers of settings files treat missing or odd files. The tests steer it through two
 * process-wide inputs, the application name and the XDG variables, then compare the returned path
 * and often look on disk for the folder. The fixture saves and restores both inputs around each
 * test, but not the files and folders that a test creates below the test root. GetSettingsFile()
 * names the location file that GetRecordPath() later reads, so tests write to the former's path
 * and check the latter's answer.
 */
#include "QCardevoRecordStatus.h"
#include "QOndavisBasic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <ostream>

#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_program_paths_cpp
{

namespace
{
// Each test may bend the XDG variables and the program's name; they are put
// back afterwards so the tests do not depend on their order.
class ProgramPathsTest : public ::testing::Test
{
protected:
  // A failed ASSERT here makes gtest skip the test body. With an empty root, paths such as
  // "/config/Lorquist" would start at the real file system's top.
  void SetUp() override
  {
    m_clstrRoot = qEnvironmentVariable("ONDAVIS_TEST_ROOT");
    ASSERT_FALSE(m_clstrRoot.isEmpty()) << "run through tests/support/isolate.sh";
    m_clstrAppName = QCoreApplication::applicationName();
    // A null array stands for a variable that was not set, so TearDown() can remove it again
    // instead of leaving it set but empty.
    for (const char *pszName : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
      m_clSavedEnv[pszName] = qEnvironmentVariableIsSet(pszName) ? qgetenv(pszName) : QByteArray();
  }
  // gtest calls this even when an ASSERT ended the test body early, which restoring at the end of
  // each test would not survive.
  void TearDown() override
  {
    QCoreApplication::setApplicationName(m_clstrAppName);
    for (const auto &[clName, clValue] : m_clSavedEnv)
      if (clValue.isNull())
        qunsetenv(clName.c_str());
      else
        qputenv(clName.c_str(), clValue);
  }
  // Paths go through encodeName() so that the variable holds the same bytes the file system uses.
  // TearDown() only restores the variables listed in SetUp(); a further one must be added there.
  void SetEnv(const char *pszName, const QString &clstrValue) { qputenv(pszName, QFile::encodeName(clstrValue)); }

  QString m_clstrRoot;
  QString m_clstrAppName;
  std::map<std::string, QByteArray> m_clSavedEnv;
};
} // namespace

TEST(AlignmentFileNames, IndexIsTheDeviceType)
{
  // The whole list is compared because the position carries the meaning: index 0 has no file,
  // index 3 is the RtlSdr one. A name inserted in the middle would shift all that follow.
  EXPECT_EQ(QOndavisBasic::clAlignmentFileNames,
            QStringList({"", "OndavisDriver_LimeMini.ad", "OndavisDriver_LimeUsb.ad", "OndavisDriver_RtlSdr.ad",
                         "OndavisDriver_Airspy.ad"}));
}

TEST_F(ProgramPathsTest, AppendOrgAppPath)
{
  // The fixture does not set the organisation name, yet the expected paths spell it out, so a
  // different name would fail every row below.
  ASSERT_EQ(QCoreApplication::organizationName(), QStringLiteral("Lorquist"));
  struct Case
  {
    const char *pszPath;
    const char *pszName;
    const char *pszExpected;
  };
  // An organisation already in the path is not added twice, even when it is not last:
  // "/c/Lorquist/cfg" only gains the name. In "/c/Programs/App/cfg" the name is taken out first,
  // then both parts are appended.
  const Case astCases[] = {
      {"/c/Lorquist/App", "App", "/c/Lorquist/App"},
      {"/c/Lorquist", "App", "/c/Lorquist/App"},
      {"/c/cfg", "App", "/c/cfg/Lorquist/App"},
      // The name elsewhere in the path moves to the end, under the organisation.
      {"/c/Programs/App/cfg", "App", "/c/Programs/cfg/Lorquist/App"},
      {"/c/App/", "App", "/c/Lorquist/App"},
      // Whole components only: neither name inside another folder's name counts.
      {"/c/App-data", "App", "/c/App-data/Lorquist/App"},
      {"/c/Lorquist-x/cfg", "App", "/c/Lorquist-x/cfg/Lorquist/App"},
      {"/c/Lorquist/cfg", "recordPath", "/c/Lorquist/cfg/recordPath"},
  };
  for (const Case &stCase : astCases)
  {
    QString clstrPath = QString::fromUtf8(stCase.pszPath);
    // The path is changed in place, so each row needs its own fresh string.
    QOndavisBasic::Raw_AppendOrgAppPath(clstrPath, QString::fromUtf8(stCase.pszName));
    EXPECT_EQ(clstrPath, QString::fromUtf8(stCase.pszExpected)) << stCase.pszPath;
  }
}

TEST_F(ProgramPathsTest, SettingsFolderFallsBackToTheWritableConfigLocation)
{
  // The test's XDG_CONFIG_HOME has no ".config" in it, and /etc/xdg neither.
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  const QString clstrExpected = m_clstrRoot + QStringLiteral("/config/Lorquist/Ondavis");
  // The call without creation has to come first, as the next check needs the folder to be absent.
  // For the same reason the test needs a root in which this folder was not made before.
  EXPECT_EQ(QOndavisBasic::GetSettingsFolder(false), clstrExpected);
  EXPECT_FALSE(QFileInfo::exists(clstrExpected)) << "created without bCreate";
  EXPECT_EQ(QOndavisBasic::GetSettingsFolder(true), clstrExpected);
  EXPECT_TRUE(QFileInfo(clstrExpected).isDir());
}

TEST_F(ProgramPathsTest, SettingsFolderPrefersProgramDataThenDotConfig)
{
  QCoreApplication::setApplicationName(QStringLiteral("OndavisControl"));
  const QString clstrHomeConfig = m_clstrRoot + QStringLiteral("/home/.config");
  SetEnv("XDG_CONFIG_HOME", clstrHomeConfig);
  SetEnv("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
  EXPECT_EQ(QOndavisBasic::GetSettingsFolder(false), clstrHomeConfig + QStringLiteral("/Lorquist/OndavisControl"));

  // The shared folder is second in its list and the home folder is still a valid candidate, so a
  // win here shows that ProgramData is preferred by kind and not by position.
  const QString clstrShared = m_clstrRoot + QStringLiteral("/ProgramData/cfg");
  SetEnv("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg:") + clstrShared);
  EXPECT_EQ(QOndavisBasic::GetSettingsFolder(false), clstrShared + QStringLiteral("/Lorquist/OndavisControl"));
  EXPECT_EQ(QOndavisBasic::GetSettingsFolder(true), clstrShared + QStringLiteral("/Lorquist/OndavisControl"));
  EXPECT_TRUE(QFileInfo(clstrShared + QStringLiteral("/Lorquist/OndavisControl")).isDir());

  // A preferred folder that cannot be created gives way to the writable one.
  SetEnv("XDG_CONFIG_DIRS", QStringLiteral("/proc/ProgramData/cfg"));
  // Without creation the preferred path is returned untested, so the two calls can differ: no
  // folder can be made below /proc, and only the creating call finds that out.
  EXPECT_EQ(QOndavisBasic::GetSettingsFolder(false), QStringLiteral("/proc/ProgramData/cfg/Lorquist/OndavisControl"));
  EXPECT_EQ(QOndavisBasic::GetSettingsFolder(true), clstrHomeConfig + QStringLiteral("/Lorquist/OndavisControl"));
  EXPECT_TRUE(QFileInfo(clstrHomeConfig + QStringLiteral("/Lorquist/OndavisControl")).isDir());
}

TEST_F(ProgramPathsTest, EveryProgramFindsTheRecordersSettingsFile)
{
  // The folder carries the recorder's name whichever program asks, which lets the programs share
  // one location file.
  const QString clstrRecorderFolder = m_clstrRoot + QStringLiteral("/config/Lorquist/OndavisRecord");
  for (const char *pszProgram : {"Ondavis", "OndavisRecord", "OndavisControl"})
  {
    QCoreApplication::setApplicationName(QString::fromLatin1(pszProgram));
    EXPECT_EQ(QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini")),
              clstrRecorderFolder + QStringLiteral("/ondavislocation.ini"))
        << pszProgram;
    // An empty file name gives the folder itself, without a trailing slash.
    EXPECT_EQ(QOndavisBasic::GetSettingsFile(QString()), clstrRecorderFolder) << pszProgram;
  }
}

TEST_F(ProgramPathsTest, OnlyTheProgramsOwnFolderIsRenamed)
{
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  // Folders whose names merely contain the program's name keep them.
  SetEnv("XDG_CONFIG_HOME", m_clstrRoot + QStringLiteral("/Ondavis-data/.config"));
  // A plain text replacement of "Ondavis" would also turn "Ondavis-data" into
  // "OndavisRecord-data"; only the last component may change.
  EXPECT_EQ(QOndavisBasic::GetSettingsFile(QStringLiteral("x.ini")),
            m_clstrRoot + QStringLiteral("/Ondavis-data/.config/Lorquist/OndavisRecord/x.ini"));
  // Now the recorder's name is itself a whole component further up. It has to stay there and still
  // appear again at the end.
  SetEnv("XDG_CONFIG_HOME", m_clstrRoot + QStringLiteral("/OndavisRecord/.config"));
  QCoreApplication::setApplicationName(QStringLiteral("OndavisControl"));
  EXPECT_EQ(QOndavisBasic::GetSettingsFile(QString()),
            m_clstrRoot + QStringLiteral("/OndavisRecord/.config/Lorquist/OndavisRecord"));
}

TEST_F(ProgramPathsTest, RecordPathComesFromTheRecordersLocationFile)
{
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  // The three stages build on each other: no file, a file without the key, a file with the key.
  // The first needs a root without a location file.
  EXPECT_TRUE(QOndavisBasic::GetRecordPath().isEmpty());

  const QString clstrFile = QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrFile).absolutePath()));
  {
    QSettings clIni(clstrFile, QSettings::IniFormat);
    clIni.setValue(QStringLiteral("Basic/LocationName"), QStringLiteral("Nord"));
    // Writing out now lets status() report a failed write. Otherwise the empty path expected below
    // could come from a missing file instead of a missing key.
    clIni.sync();
    ASSERT_EQ(clIni.status(), QSettings::NoError);
  }
  EXPECT_TRUE(QOndavisBasic::GetRecordPath().isEmpty()) << "no key";
  {
    // The inner block matters: the QSettings destructor writes the value to disk before
    // GetRecordPath() reads it.
    QSettings clIni(clstrFile, QSettings::IniFormat);
    // The comma is deliberate, because an unquoted comma in an INI value makes QSettings read a
    // list instead of one string.
    clIni.setValue(QStringLiteral("Record/RecordPath"), QStringLiteral("/data/rec, 2"));
  }
  EXPECT_EQ(QOndavisBasic::GetRecordPath(), QStringLiteral("/data/rec, 2"));
  QCoreApplication::setApplicationName(QStringLiteral("OndavisRecord"));
  EXPECT_EQ(QOndavisBasic::GetRecordPath(), QStringLiteral("/data/rec, 2"));
}

TEST_F(ProgramPathsTest, DefaultRecordPathLiesInTheUsersDataFolder)
{
  QCoreApplication::setApplicationName(QStringLiteral("OndavisRecord"));
  // "recordPath" stands where a program's name would otherwise go, so the path does not depend on
  // which program asks.
  const QString clstrExpected = m_clstrRoot + QStringLiteral("/data/Lorquist/recordPath");
  EXPECT_EQ(QOndavisBasic::GetDefaultRecordPath(), clstrExpected);
  EXPECT_TRUE(QFileInfo(clstrExpected).isDir());
  // The same folder for every program.
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  EXPECT_EQ(QOndavisBasic::GetDefaultRecordPath(), clstrExpected);
}

TEST_F(ProgramPathsTest, DefaultRecordPathPrefersSharedThenHomeFolders)
{
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  // A folder under a home's .local/share wins over a first entry elsewhere.
  const QString clstrHomeShare = m_clstrRoot + QStringLiteral("/home/user/.local/share");
  SetEnv("XDG_DATA_DIRS", QStringLiteral("/usr/share:") + clstrHomeShare);
  EXPECT_EQ(QOndavisBasic::GetDefaultRecordPath(), clstrHomeShare + QStringLiteral("/Lorquist/recordPath"));
  EXPECT_TRUE(QFileInfo(clstrHomeShare + QStringLiteral("/Lorquist/recordPath")).isDir());

  const QString clstrShared = m_clstrRoot + QStringLiteral("/ProgramData");
  // The home folder now comes first and already exists from the step above, yet the ProgramData
  // entry wins.
  SetEnv("XDG_DATA_DIRS", clstrHomeShare + QLatin1Char(':') + clstrShared);
  EXPECT_EQ(QOndavisBasic::GetDefaultRecordPath(), clstrShared + QStringLiteral("/Lorquist/recordPath"));
}

// A settings file that is no regular file is refused by every reader before
// QSettings opens it: a folder reads as empty, and a FIFO would block the
// reader in open() for ever.
TEST_F(ProgramPathsTest, SettingsReadersRefuseWhatIsNoRegularFile)
{
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  const QString clstrFile = QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrFile).absolutePath()));
  const QString clstrTarget = m_clstrRoot + QStringLiteral("/settings-target");
  // Read as the recorder's location file and as its status file.
  const QByteArray clIni("SequenceNr=7\nMessage=running\n[Record]\nRecordPath=/data/rec\n");
  // Each row creates one kind of file at the settings path; fnMake returns false if that failed.
  // The row "nothing" has no refusal either: a missing file passes the check, and the readers
  // simply find no values.
  struct
  {
    const char *pszName;
    std::function<bool()> fnMake;
    const char *pszRefusal; // empty: the file is read
  } astCases[] = {
      {"a regular file", [&] { QFile f(clstrFile); return f.open(QIODevice::WriteOnly) && f.write(clIni) > 0; }, ""},
      {"nothing", [&] { return true; }, ""},
      {"a folder", [&] { return QDir().mkpath(clstrFile); }, "is a folder!"},
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(clstrFile).constData(), 0600) == 0; },
       "is not a regular file!"},
      {"a link to a FIFO",
       [&] {
         // The FIFO lies at the target and the settings path is only a link, so the check has to
         // follow links. The message still names the link, not its target.
         return ::mkfifo(QFile::encodeName(clstrTarget).constData(), 0600) == 0 && QFile::link(clstrTarget, clstrFile);
       },
       "is not a regular file!"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Clears what the previous row left, whatever its kind: remove() does not delete a folder, and
    // for a link it deletes the link but not the target. Results are ignored because usually most
    // of these do not exist.
    QFile::remove(clstrFile);
    QDir(clstrFile).removeRecursively();
    QFile::remove(clstrTarget);
    ASSERT_TRUE(stCase.fnMake());
    const bool bRead = *stCase.pszRefusal == 0;
    EXPECT_EQ(QOndavisBasic::CheckSettingsFile(clstrFile).isEmpty(), bRead) << qPrintable(clstrFile);
    if (!bRead)
    {
      EXPECT_EQ(QOndavisBasic::CheckSettingsFile(clstrFile),
                QStringLiteral("Error: Settings file '%1' %2").arg(clstrFile, QLatin1String(stCase.pszRefusal)));
    }
    // The readers on another thread: one that waits on the FIFO is set free by
    // a writer that opens and closes it, and the case fails.
    auto clRead = std::async(std::launch::async,
                             [&]
                             {
                               StructCardevoRecordStatus stStatus;
                               const bool bStatus = QCardevoRecordStatus::ReadStatusFile(clstrFile, stStatus);
                               return std::make_pair(QOndavisBasic::GetRecordPath(), bStatus);
                             });
    // Taken before any reader is set free, so a reader that hung still fails the case although it
    // finishes later.
    const bool bFinished = clRead.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Repeats because both readers may block in turn, each needing its own writer. O_NONBLOCK
    // makes open() fail at once when no reader waits on the FIFO, so this thread cannot hang.
    // Without the loop, get() would wait for ever.
    while (clRead.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
      for (const QString &clstrFifo : {clstrFile, clstrTarget})
        if (const int iFd = ::open(QFile::encodeName(clstrFifo).constData(), O_WRONLY | O_NONBLOCK); iFd >= 0)
          ::close(iFd);
    EXPECT_TRUE(bFinished) << "a reader waited on the file";
    const auto [clstrRecordPath, bStatus] = clRead.get();
    // Being accepted is not enough for a value: in the row "nothing" bRead is true but no file
    // exists, so the path is empty and the status read returns false.
    EXPECT_EQ(clstrRecordPath, bRead && QFileInfo::exists(clstrFile) ? QStringLiteral("/data/rec") : QString());
    EXPECT_EQ(bStatus, bRead && QFileInfo::exists(clstrFile));
  }
  // TearDown() does not remove files, and a FIFO left at the location file's path would be met by
  // any later test that reads it.
  QFile::remove(clstrFile);
  QFile::remove(clstrTarget);
}
} // namespace test_program_paths_cpp
