#include "OndavisPlatform.h"
#include "ViewerRunningMarker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_viewer_marker_cpp
{

namespace
{
constexpr int g_iExitHeld = 10;
constexpr int g_iExitNotHeld = 20;
constexpr int g_iExitSeen = 30;
constexpr int g_iExitNotSeen = 40;


// This program doubles as the other processes: with ONDAVIS_MARKER_CHILD set it
// acts before main, the way the viewer takes its marker during static
// initialisation, and leaves through exit() so that the exit handlers run.
const bool g_bChildDone = []
{
  const QByteArray clRole = qgetenv("ONDAVIS_MARKER_CHILD");
  if (clRole == "viewer")
  {
    ViewerRunningMarker::Create();
    std::exit(ViewerRunningMarker::IsHeld() ? g_iExitHeld : g_iExitNotHeld);
  }
  if (clRole == "lasting viewer")
  {
    // Runs until its standard input closes, as a viewer runs until it is quit.
    ViewerRunningMarker::Create();
    std::fputs(ViewerRunningMarker::IsHeld() ? "held\n" : "not held\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF)
    {
    }
    std::exit(ViewerRunningMarker::IsHeld() ? g_iExitHeld : g_iExitNotHeld);
  }
  if (clRole == "probe")
    std::exit(ViewerRunningMarker::IsRunning() ? g_iExitSeen : g_iExitNotSeen);
  return false;
}();

void StartChild(QProcess &clProcess, const char *pszRole)
{
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_MARKER_CHILD"), QString::fromLatin1(pszRole));
  clProcess.setProcessEnvironment(clEnv);
  clProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_list_tests")});
}

int ExitCodeOf(QProcess &clProcess)
{
  if (!clProcess.waitForFinished(60000) || clProcess.exitStatus() != QProcess::NormalExit)
    return -1;
  return clProcess.exitCode();
}

int RunChild(const char *pszRole)
{
  QProcess clProcess;
  StartChild(clProcess, pszRole);
  return ExitCodeOf(clProcess);
}

// A viewer that runs until EndLastingViewer; its first line says whether it
// holds the marker.
QByteArray StartLastingViewer(QProcess &clProcess)
{
  StartChild(clProcess, "lasting viewer");
  if (!clProcess.waitForStarted(60000))
    return QByteArray();
  while (!clProcess.canReadLine() && clProcess.state() == QProcess::Running)
    clProcess.waitForReadyRead(60000);
  return clProcess.readLine().trimmed();
}

int EndLastingViewer(QProcess &clProcess)
{
  clProcess.closeWriteChannel();
  return ExitCodeOf(clProcess);
}

QString MarkerFile()
{
  return CSharedNamedMutex(ViewerRunningMarker::Name()).FilePath();
}
} // namespace

TEST(ViewerRunningMarker, OtherProcessesSeeARunningViewer)
{
  ASSERT_FALSE(ViewerRunningMarker::IsHeld());
  EXPECT_EQ(RunChild("probe"), g_iExitNotSeen) << "marker seen before any viewer ran";

  ViewerRunningMarker::Create();
  ASSERT_TRUE(ViewerRunningMarker::IsHeld());
  EXPECT_TRUE(QFileInfo::exists(MarkerFile()));
  ViewerRunningMarker::Create(); // a second call changes nothing
  EXPECT_TRUE(ViewerRunningMarker::IsHeld());
  EXPECT_EQ(RunChild("probe"), g_iExitSeen) << "running viewer not visible";

  // A second viewer starts, holds the marker too, and ends normally leaving
  // the first one's marker alone.
  EXPECT_EQ(RunChild("viewer"), g_iExitHeld);
  EXPECT_TRUE(ViewerRunningMarker::IsHeld());
  EXPECT_EQ(RunChild("probe"), g_iExitSeen);

  ViewerRunningMarker::Release();
  EXPECT_FALSE(ViewerRunningMarker::IsHeld());
  EXPECT_FALSE(QFileInfo::exists(MarkerFile()));
  EXPECT_EQ(RunChild("probe"), g_iExitNotSeen) << "marker left behind";
  ViewerRunningMarker::Release(); // harmless when not held
}

// Two viewers: the marker lasts until the last of them exits, whichever
// exits first.
TEST(ViewerRunningMarker, LastsUntilTheLastViewerExits)
{
  ASSERT_FALSE(ViewerRunningMarker::IsHeld());
  for (const bool bFirstEndsFirst : {true, false})
  {
    SCOPED_TRACE(bFirstEndsFirst ? "first viewer ends first" : "second viewer ends first");
    ViewerRunningMarker::Create();
    ASSERT_TRUE(ViewerRunningMarker::IsHeld());
    QProcess clSecond;
    ASSERT_EQ(StartLastingViewer(clSecond), QByteArray("held"));
    EXPECT_EQ(RunChild("probe"), g_iExitSeen);
    if (bFirstEndsFirst)
    {
      ViewerRunningMarker::Release();
      EXPECT_EQ(RunChild("probe"), g_iExitSeen) << "marker gone with a viewer still running";
      EXPECT_EQ(EndLastingViewer(clSecond), g_iExitHeld);
    }
    else
    {
      EXPECT_EQ(EndLastingViewer(clSecond), g_iExitHeld);
      EXPECT_EQ(RunChild("probe"), g_iExitSeen) << "marker gone with a viewer still running";
      ViewerRunningMarker::Release();
    }
    EXPECT_EQ(RunChild("probe"), g_iExitNotSeen) << "marker left behind";
    EXPECT_FALSE(QFileInfo::exists(MarkerFile()));
  }
}

// A viewer killed outright leaves no marker that claims it still runs.
TEST(ViewerRunningMarker, AKilledViewerIsNotSeenRunning)
{
  QProcess clViewer;
  ASSERT_EQ(StartLastingViewer(clViewer), QByteArray("held"));
  EXPECT_EQ(RunChild("probe"), g_iExitSeen);
  clViewer.kill();
  ASSERT_TRUE(clViewer.waitForFinished(60000));
  EXPECT_EQ(RunChild("probe"), g_iExitNotSeen);
}

TEST(ViewerRunningMarker, ReleasedWhenTheViewerExits)
{
  ASSERT_FALSE(ViewerRunningMarker::IsHeld());
  EXPECT_EQ(RunChild("viewer"), g_iExitHeld);
  EXPECT_FALSE(QFileInfo::exists(MarkerFile()));
  EXPECT_EQ(RunChild("probe"), g_iExitNotSeen);
}

TEST(ViewerRunningMarker, AViewerWithoutRuntimeFolderRunsUnmarked)
{
  const QByteArray clSaved = qgetenv("XDG_RUNTIME_DIR");
  const QString clstrNotAFolder = qEnvironmentVariable("ONDAVIS_TEST_ROOT") + QStringLiteral("/not-a-folder");
  QFile clFile(clstrNotAFolder);
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
  clFile.close();
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(clstrNotAFolder));
  ASSERT_TRUE(OndavisPlatform::UserTempFolder().isEmpty());

  ViewerRunningMarker::Create();
  EXPECT_FALSE(ViewerRunningMarker::IsHeld());
  ViewerRunningMarker::Release();
  EXPECT_EQ(RunChild("viewer"), g_iExitNotHeld);
  qputenv("XDG_RUNTIME_DIR", clSaved);
}
} // namespace test_viewer_marker_cpp
