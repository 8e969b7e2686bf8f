// The Ondavis program itself under a virtual display: its log lines, the
// trace-token file on the desktop, the result of an import named on its
// command line, and the end on Ctrl-C or SIGTERM, which takes the path of
// File > Quit also while a start-up box is open.
#include "ProgramVersion.h"
#include "SqlStoreTestSupport.h"
#include "ondavis_version.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

// This file's own names: test programs compile several test files as one unit.
namespace viewer_process_cpp
{

namespace
{
// A give-up limit only: on a machine busy with a whole suite's OpenGL views
// (software rendered) the program's start took some 40 s.
constexpr int LimitMs = 180000;

class ViewerProcessTest : public ::testing::Test
{
protected:
  // A fresh home; with bDesktop it holds a desktop folder.
  void Start(const QString &clstrName, bool bDesktop, const QStringList &clstrlArguments = {QStringLiteral("--TOKEN")},
             const QProcessEnvironment &clExtra = {})
  {
    m_clstrHome = QString::fromLocal8Bit(qgetenv("ONDAVIS_TEST_ROOT")) + QStringLiteral("/") + clstrName;
    ASSERT_TRUE(QDir().mkpath(m_clstrHome + QStringLiteral("/.config")));
    if (bDesktop)
    {
      ASSERT_TRUE(QDir().mkpath(m_clstrHome + QStringLiteral("/Desktop")));
    }
    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(QStringLiteral("HOME"), m_clstrHome);
    clEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), m_clstrHome + QStringLiteral("/.config"));
    clEnv.insert(clExtra);
    m_clProcess.setProcessEnvironment(clEnv);
    m_clProcess.setWorkingDirectory(m_clstrHome);
    m_clProcess.start(QStringLiteral(ONDAVIS_BIN_DIR "/Ondavis"), clstrlArguments);
    ASSERT_TRUE(m_clProcess.waitForStarted(LimitMs));
  }
  bool WaitForOutput(const QString &clstrLine)
  {
    return QTest::qWaitFor(
               [&]
               {
                 m_clstrOut += QString::fromLocal8Bit(m_clProcess.readAllStandardOutput());
                 return m_clstrOut.split(QLatin1Char('\n')).contains(clstrLine) ||
                        m_clProcess.state() == QProcess::NotRunning;
               },
               LimitMs) &&
           m_clstrOut.split(QLatin1Char('\n')).contains(clstrLine);
  }
  // Ctrl-C (or SIGTERM) ends the program in order, with 0.
  void Interrupt(int iSignal = SIGINT)
  {
    ASSERT_EQ(m_clProcess.state(), QProcess::Running) << m_clstrOut.toStdString();
    ::kill(pid_t(m_clProcess.processId()), iSignal);
    ASSERT_TRUE(m_clProcess.waitForFinished(LimitMs));
    m_clstrOut += QString::fromLocal8Bit(m_clProcess.readAllStandardOutput());
    EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_clProcess.exitCode(), 0) << m_clProcess.readAllStandardError().toStdString();
    EXPECT_TRUE(m_clstrOut.split(QLatin1Char('\n')).contains(QStringLiteral("Ondavis: bye, bye...")))
        << m_clstrOut.toStdString();
  }
  void TearDown() override
  {
    if (m_clProcess.state() != QProcess::NotRunning)
    {
      m_clProcess.kill();
      m_clProcess.waitForFinished(LimitMs);
    }
  }

  QProcess m_clProcess;
  QString m_clstrHome;
  QString m_clstrOut;
};

// Some pixel of the screen differs from the background: a window is up.
bool ScreenShowsAWindow(QImage &clShot)
{
  clShot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  if (clShot.isNull())
    return false;
  const QRgb ulFirst = clShot.pixel(0, 0);
  for (int y = 0; y < clShot.height(); y += 7)
    for (int x = 0; x < clShot.width(); x += 7)
      if (clShot.pixel(x, y) != ulFirst)
        return true;
  return false;
}

TEST_F(ViewerProcessTest, TokenOnTheDesktopAndByeOnCtrlC)
{
  Start(QStringLiteral("with-desktop"), true);
  const QString clstrVersion =
      ProgramVersion::Raw_Version_Text(ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED));
  EXPECT_TRUE(WaitForOutput(QStringLiteral("Ondavis ") + clstrVersion)) << m_clstrOut.toStdString();
  EXPECT_TRUE(WaitForOutput(QStringLiteral("Token-Buffer: Active"))) << m_clstrOut.toStdString();
  EXPECT_TRUE(QFileInfo::exists(m_clstrHome + QStringLiteral("/Desktop/Ondavis.token")));

  QImage clShot;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShowsAWindow(clShot); }, LimitMs));
  const QByteArray clShotPath = qgetenv("ONDAVIS_VIEWER_SHOT");
  if (!clShotPath.isEmpty())
  {
    EXPECT_TRUE(clShot.save(QString::fromLocal8Bit(clShotPath)));
  }
  Interrupt();
}

TEST_F(ViewerProcessTest, WithoutADesktopTheViewerRunsOn)
{
  Start(QStringLiteral("without-desktop"), false);
  EXPECT_TRUE(WaitForOutput(QStringLiteral("Token-Buffer: Failed to activate"))) << m_clstrOut.toStdString();
  // The window still comes up; its event loop ends only on Ctrl-C.
  QImage clShot;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShowsAWindow(clShot); }, LimitMs));
  Interrupt();
  EXPECT_FALSE(QFileInfo::exists(m_clstrHome + QStringLiteral("/Desktop/Ondavis.token")));
}

// A display without OpenGL cannot show the diagrams: the viewer says so and
// ends with 2 instead of crashing in Qt's first paint. Where somebody can see
// it (an X display without OpenGL) it says so in a box too, which Ctrl-C
// closes like any other.
TEST_F(ViewerProcessTest, WithoutOpenGLTheViewerSaysWhyAndEnds)
{
  const struct
  {
    const char *pszName;
    const char *pszVariable;
    const char *pszValue;
    const char *pszPlatform;
    bool bBox;
  } astDisplays[] = {{"offscreen", "QT_QPA_PLATFORM", "offscreen", "offscreen", false},
                     {"x-without-opengl", "QT_XCB_GL_INTEGRATION", "none", "xcb", true}};
  for (const auto &stDisplay : astDisplays)
  {
    SCOPED_TRACE(stDisplay.pszName);
    QProcessEnvironment clEnv;
    clEnv.insert(QString::fromLatin1(stDisplay.pszVariable), QString::fromLatin1(stDisplay.pszValue));
    m_clstrOut.clear();
    Start(QString::fromLatin1(stDisplay.pszName), false, {}, clEnv);
    const QString clstrText = QStringLiteral("Ondavis cannot start: its diagrams draw with OpenGL, which this display "
                                             "(%1) does not offer.")
                                  .arg(QString::fromLatin1(stDisplay.pszPlatform));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]
        {
          m_clstrOut +=
              QString::fromLocal8Bit(m_clProcess.readAllStandardOutput() + m_clProcess.readAllStandardError());
          return m_clstrOut.contains(clstrText) || m_clProcess.state() == QProcess::NotRunning;
        },
        LimitMs));
    EXPECT_TRUE(m_clstrOut.contains(clstrText)) << m_clstrOut.toStdString();
    if (stDisplay.bBox)
    {
      QImage clShot;
      EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShowsAWindow(clShot); }, LimitMs));
      EXPECT_EQ(m_clProcess.state(), QProcess::Running);
      ::kill(pid_t(m_clProcess.processId()), SIGTERM);
    }
    ASSERT_TRUE(m_clProcess.state() == QProcess::NotRunning || m_clProcess.waitForFinished(LimitMs));
    m_clstrOut += QString::fromLocal8Bit(m_clProcess.readAllStandardOutput() + m_clProcess.readAllStandardError());
    EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << m_clstrOut.toStdString();
    EXPECT_EQ(m_clProcess.exitCode(), 2) << m_clstrOut.toStdString();
    EXPECT_TRUE(m_clstrOut.contains(QStringLiteral("Ondavis: bye, bye..."))) << m_clstrOut.toStdString();
  }
}

// A signal takes the path of File > Quit: the window's layout lands in the
// settings. Boxes that start-up files open (a database that is not one, a
// file of an unknown kind, both one after the other) are closed by it, and
// the viewer still ends.
TEST_F(ViewerProcessTest, SignalEndsLikeQuitAlsoOverStartUpBoxes)
{
  const struct
  {
    const char *pszCase;
    int iSignal;
    QStringList clstrlFiles;
  } astCases[] = {
      {"Ctrl-C", SIGINT, {}},
      {"SIGTERM", SIGTERM, {}},
      {"Ctrl-C over a foreign database's box", SIGINT, {QStringLiteral("foreign.mfdb")}},
      {"SIGTERM over an unknown file's box", SIGTERM, {QStringLiteral("notes.txt")}},
      {"Ctrl-C over two boxes in turn", SIGINT, {QStringLiteral("foreign.mfdb"), QStringLiteral("notes.txt")}},
  };
  int iRun = 0;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    m_clstrOut.clear();
    const QString clstrName = QStringLiteral("signal-%1").arg(++iRun);
    const QString clstrHome = QString::fromLocal8Bit(qgetenv("ONDAVIS_TEST_ROOT")) + QStringLiteral("/") + clstrName;
    ASSERT_TRUE(QDir().mkpath(clstrHome));
    QFile clForeign(clstrHome + QStringLiteral("/foreign.mfdb"));
    ASSERT_TRUE(clForeign.open(QIODevice::WriteOnly));
    clForeign.write("this is no database\n");
    clForeign.close();
    ASSERT_NO_FATAL_FAILURE(Start(clstrName, false, stCase.clstrlFiles));
    // The handler is in place once the version line is out; a box a start
    // file opens runs the first event loop, so the signal meets it there.
    const QString clstrVersion =
        ProgramVersion::Raw_Version_Text(ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED));
    ASSERT_TRUE(WaitForOutput(QStringLiteral("Ondavis ") + clstrVersion)) << m_clstrOut.toStdString();
    QImage clShot;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenShowsAWindow(clShot); }, LimitMs));
    ASSERT_NO_FATAL_FAILURE(Interrupt(stCase.iSignal));
    QSettings clSettings(m_clstrHome + QStringLiteral("/.config/Lorquist/Ondavis.conf"), QSettings::IniFormat);
    EXPECT_FALSE(clSettings.value(QStringLiteral("geometry")).toByteArray().isEmpty()) << m_clstrOut.toStdString();
    EXPECT_FALSE(clSettings.value(QStringLiteral("windowState")).toByteArray().isEmpty());
  }
}

// A signal at any point of the start-up ends the viewer in order: never by
// the signal's default action, never by a crash on the way out. Before the
// window is up the end may say so with -1, afterwards it is 0.
TEST_F(ViewerProcessTest, SignalDuringTheStartUpEndsInOrder)
{
  enum Point
  {
    AtOnce, // once the display connection started its thread, before the handler is in place
    AfterTheVersionLine,
    AfterTheWindowShows
  };
  const struct
  {
    const char *pszPoint;
    Point ePoint;
    int iSignal;
  } astPoints[] = {
      {"SIGTERM at once", AtOnce, SIGTERM},
      {"Ctrl-C at once", AtOnce, SIGINT},
      {"SIGTERM after the version line", AfterTheVersionLine, SIGTERM},
      {"SIGTERM once the window shows", AfterTheWindowShows, SIGTERM},
  };
  constexpr int Rounds = 10;
  const QString clstrVersion =
      QStringLiteral("Ondavis ") +
      ProgramVersion::Raw_Version_Text(ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED));
  int iRun = 0;
  for (const auto &stPoint : astPoints)
    for (int iRound = 0; iRound < Rounds; ++iRound)
    {
      SCOPED_TRACE(stPoint.pszPoint);
      SCOPED_TRACE(iRound);
      m_clstrOut.clear();
      ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("start-up-%1").arg(++iRun), false, {}));
      if (stPoint.ePoint >= AfterTheVersionLine)
      {
        ASSERT_TRUE(WaitForOutput(clstrVersion)) << m_clstrOut.toStdString();
      }
      const QDir clTasks(QStringLiteral("/proc/%1/task").arg(m_clProcess.processId()));
      if (stPoint.ePoint == AtOnce)
      {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return clTasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1; }, LimitMs));
      }
      QImage clShot;
      if (stPoint.ePoint >= AfterTheWindowShows)
      {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenShowsAWindow(clShot); }, LimitMs));
      }
      ::kill(pid_t(m_clProcess.processId()), stPoint.iSignal);
      ASSERT_TRUE(m_clProcess.waitForFinished(LimitMs));
      m_clstrOut += QString::fromLocal8Bit(m_clProcess.readAllStandardOutput());
      ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << m_clstrOut.toStdString();
      const int iCode = m_clProcess.exitCode();
      EXPECT_TRUE(iCode == 0 || (stPoint.ePoint < AfterTheWindowShows && iCode == 255)) << iCode;
      EXPECT_TRUE(m_clstrOut.split(QLatin1Char('\n')).contains(QStringLiteral("Ondavis: bye, bye...")))
          << m_clstrOut.toStdString();
    }
}

// Files named on the command line are imported; the import's result goes to
// standard output too. A FIFO among them is refused, not waited on, and the
// program still ends on Ctrl-C.
TEST_F(ViewerProcessTest, ACommandLineImportPrintsItsResult)
{
  using namespace SqlStoreTest;
  const QString clstrFolder = QString::fromLocal8Bit(qgetenv("ONDAVIS_TEST_ROOT")) + QStringLiteral("/files");
  ASSERT_TRUE(QDir().mkpath(clstrFolder));
  const QString clstrGood = clstrFolder + QStringLiteral("/2024-06-20_10.00_Roof.mf");
  File clFile = {Header(0x4401, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
  for (int i = 0; i < 5; ++i)
    clFile.push_back(Measurement(tJune + i * 1000, 12));
  WriteRecords(clstrGood, clFile);
  const QString clstrFifo = clstrFolder + QStringLiteral("/2024-06-20_11.00_Roof.mf");
  ASSERT_EQ(::mkfifo(QFile::encodeName(clstrFifo).constData(), 0600), 0);

  Start(QStringLiteral("import"), true, {clstrFifo, clstrGood});
  EXPECT_TRUE(WaitForOutput(QStringLiteral("Import ended: files stored: 1 of 2, 0 skipped as already stored, 1 "
                                           "damaged; measurements stored: 5")))
      << m_clstrOut.toStdString();
  Interrupt();
}

// A FIFO in place of the viewer's own settings file is refused, not waited
// on: the viewer says why in a box, and SIGTERM ends it while the box is up.
TEST_F(ViewerProcessTest, FifoAsItsOwnSettingsFileIsRefusedAndSigtermEndsIt)
{
  const QString clstrName = QStringLiteral("fifo-settings");
  const QString clstrFifo = QString::fromLocal8Bit(qgetenv("ONDAVIS_TEST_ROOT")) + QStringLiteral("/") + clstrName +
                            QStringLiteral("/.config/Lorquist/Ondavis.conf");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrFifo).absolutePath()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(clstrFifo).constData(), 0600), 0);

  Start(clstrName, false, {});
  QImage clShot;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShowsAWindow(clShot); }, LimitMs));
  const QByteArray clShotPath = qgetenv("ONDAVIS_VIEWER_FIFO_SHOT");
  if (!clShotPath.isEmpty())
  {
    EXPECT_TRUE(clShot.save(QString::fromLocal8Bit(clShotPath)));
  }
  ASSERT_EQ(m_clProcess.state(), QProcess::Running);
  ::kill(pid_t(m_clProcess.processId()), SIGTERM);
  ASSERT_TRUE(m_clProcess.waitForFinished(LimitMs));
  EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(m_clProcess.exitCode(), 0);
  const QString clstrErr = QString::fromLocal8Bit(m_clProcess.readAllStandardError());
  EXPECT_TRUE(clstrErr.contains(QStringLiteral("Error: Settings file '%1' is not a regular file!").arg(clstrFifo)))
      << clstrErr.toStdString();
  const QFileInfo clInfo(clstrFifo);
  EXPECT_TRUE(clInfo.exists() && !clInfo.isFile()) << "the FIFO is left as it was";
}
} // namespace
} // namespace viewer_process_cpp
