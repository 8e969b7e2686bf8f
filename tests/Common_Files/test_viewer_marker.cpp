#include "OndavisPlatform.h"
#include "ViewerRunningMarker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
constexpr int g_iExitHeld = 10;
constexpr int g_iExitNotHeld = 20;
constexpr int g_iExitSeen = 30;
constexpr int g_iExitNotSeen = 40;

bool MarkerTakenByOther()
{
  CNamedMutex clProbe(ViewerRunningMarker::Name());
  return !clProbe.TryLock() && clProbe.AlreadyHeld();
}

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
  if (clRole == "probe")
    std::exit(MarkerTakenByOther() ? g_iExitSeen : g_iExitNotSeen);
  return false;
}();

int RunChild(const char *pszRole)
{
  QProcess clProcess;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_MARKER_CHILD"), QString::fromLatin1(pszRole));
  clProcess.setProcessEnvironment(clEnv);
  clProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_list_tests")});
  if (!clProcess.waitForFinished(60000) || clProcess.exitStatus() != QProcess::NormalExit)
    return -1;
  return clProcess.exitCode();
}

QString MarkerFile()
{
  return OndavisPlatform::UserTempFolder() + QLatin1Char('/') + ViewerRunningMarker::Name() + QStringLiteral(".lock");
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

  // A second viewer starts and ends normally without the marker, and leaves
  // the first one's marker alone.
  EXPECT_EQ(RunChild("viewer"), g_iExitNotHeld);
  EXPECT_TRUE(ViewerRunningMarker::IsHeld());
  EXPECT_EQ(RunChild("probe"), g_iExitSeen);

  ViewerRunningMarker::Release();
  EXPECT_FALSE(ViewerRunningMarker::IsHeld());
  EXPECT_FALSE(QFileInfo::exists(MarkerFile()));
  EXPECT_EQ(RunChild("probe"), g_iExitNotSeen) << "marker left behind";
  ViewerRunningMarker::Release(); // harmless when not held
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
