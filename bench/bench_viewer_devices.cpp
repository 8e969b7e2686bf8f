// The viewer with a device list of 1000 recorders that cannot be reached
// (addresses of 127.0.0.0/8 with nothing listening): the main window as the program
// builds it, its GUI thread watched by a 5 ms timer for its longest pause
// while the connections fail and retry; then the real viewer program with
// the same list, ended by SIGTERM, timed to its exit. Goals: the GUI answers
// within 100 ms, SIGTERM ends the viewer within 2 s. The run with 10 entries
// is the reference: what the machine itself gives (on a loaded machine its
// pauses too pass 100 ms). Needs a display (run it
// under xvfb-run): the measurement view is an OpenGL widget. BENCH_PAUSES=1
// lists every pause over 50 ms as it happens.
#include "BenchQtMain.h"
#include "MainWindow.h"
#include "OndavisDoc.h"
#include "QVirtualDeviceInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <memory>

namespace
{
constexpr int GuiGoalMs = 100;
constexpr int TermGoalMs = 2000;
constexpr int WatchMs = 15000;

// Addresses of 127.0.0.0/8 on a port that nothing listens on: the port was
// taken by a listener that is closed again at once.
QStringList UnreachableAddresses(int iCount)
{
  quint16 usPort = 0;
  {
    QTcpServer clServer;
    if (!clServer.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
      return {};
    usPort = clServer.serverPort();
  }
  QStringList clstrlAddresses;
  for (int i = 0; i < iCount; ++i)
    clstrlAddresses.append(QStringLiteral("TCP:127.1.%1.%2:%3").arg(i / 250).arg(i % 250 + 1).arg(usPort));
  return clstrlAddresses;
}

void SaveDeviceList(const QStringList &clstrlAddresses)
{
  // The file and format the viewer reads; a second way in to the same file
  // saw a stale copy after the first pass.
  QSettings clStore(COndavisDoc::Raw_Settings_File(), QSettings::IniFormat);
  clStore.clear();
  clStore.beginGroup(QStringLiteral("DeviceList"));
  clStore.setValue(QStringLiteral("DeviceListCount"), clstrlAddresses.size());
  for (qsizetype i = 0; i < clstrlAddresses.size(); ++i)
    clStore.setValue(QStringLiteral("DeviceList_%1").arg(i), clstrlAddresses.at(i));
  clStore.endGroup();
  clStore.sync();
}

// The longest time the GUI thread did not run a 5 ms timer, over iWatchMs.
qint64 LongestPause(int iWatchMs)
{
  QElapsedTimer clClock;
  clClock.start();
  qint64 tLast = 0;
  qint64 tLongest = 0;
  QTimer clTick;
  clTick.setInterval(5);
  QObject::connect(&clTick, &QTimer::timeout,
                   [&]()
                   {
                     const qint64 tNow = clClock.elapsed();
                     if (tNow - tLast > 50 && qEnvironmentVariableIsSet("BENCH_PAUSES"))
                       std::fprintf(stderr, "pause %lld ms at %lld ms\n", static_cast<long long>(tNow - tLast),
                                    static_cast<long long>(tNow));
                     tLongest = qMax(tLongest, tNow - tLast);
                     tLast = tNow;
                   });
  clTick.start();
  QEventLoop clLoop;
  QTimer::singleShot(iWatchMs, &clLoop, &QEventLoop::quit);
  clLoop.exec();
  return qMax(tLongest, clClock.elapsed() - tLast);
}

void BM_ThousandUnreachableRecorders(benchmark::State &state)
{
  const int iCount = int(state.range(0));
  QTemporaryDir clDir;
  if (!clDir.isValid())
  {
    state.SkipWithError("no temporary folder");
    return;
  }
  // The benchmark's own settings, shared with the viewer program it starts.
  qputenv("XDG_CONFIG_HOME", clDir.filePath(QStringLiteral("config")).toUtf8());
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist"));
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Ondavis"));
  const QStringList clstrlAddresses = UnreachableAddresses(iCount);
  if (clstrlAddresses.size() != iCount)
  {
    state.SkipWithError("no loopback ports");
    return;
  }

  for (auto _ : state)
  {
    SaveDeviceList(clstrlAddresses);
    qint64 tPause = 0;
    int iDevices = 0;
    {
      CMainWindow clWindow;
      if (!clWindow.Raw_IsBuilt())
      {
        state.SkipWithError("main window not built");
        return;
      }
      clWindow.show();
      iDevices = int(clWindow.Document()->DeviceList().size());
      tPause = LongestPause(WatchMs);
      clWindow.close();
    }

    // The program itself, ended by SIGTERM once it has run a while.
    QProcess clViewer;
    clViewer.setProgram(QStringLiteral(ONDAVIS_VIEWER));
    clViewer.setProcessChannelMode(QProcess::MergedChannels);
    clViewer.start();
    if (!clViewer.waitForStarted(10000))
    {
      state.SkipWithError("viewer did not start");
      return;
    }
    clViewer.waitForFinished(8000); // runs its connections for a while
    if (clViewer.state() != QProcess::Running)
    {
      state.SkipWithError(("viewer ended by itself: " + clViewer.readAll()).constData());
      return;
    }
    QElapsedTimer clTerm;
    clTerm.start();
    ::kill(pid_t(clViewer.processId()), SIGTERM);
    const bool bEnded = clViewer.waitForFinished(120000);
    const qint64 tTerm = clTerm.elapsed();
    if (!bEnded)
      clViewer.kill();

    state.counters["devices"] = iDevices;
    state.counters["gui_longest_pause_ms"] = double(tPause);
    state.counters["sigterm_ms"] = double(tTerm);
    std::printf("%d unreachable recorders: the GUI's longest pause %lld ms (goal %d), SIGTERM to exit %lld ms "
                "(goal %d)\n",
                iDevices, static_cast<long long>(tPause), GuiGoalMs, static_cast<long long>(tTerm), TermGoalMs);
    if (iDevices != iCount)
      state.SkipWithError("the device list was not loaded whole");
    else if (!bEnded || clViewer.exitStatus() != QProcess::NormalExit)
      state.SkipWithError("SIGTERM did not end the viewer normally");
    else if (tPause > GuiGoalMs)
      state.SkipWithError("the GUI paused longer than 100 ms");
    else if (tTerm > TermGoalMs)
      state.SkipWithError("SIGTERM took longer than 2 s");
  }
}
BENCHMARK(BM_ThousandUnreachableRecorders)
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
  {
    std::fprintf(stderr, "bench_viewer_devices: needs a display; run it under xvfb-run\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  return RunQtBenchmarks<QApplication>(argc, argv);
}
