// The viewer with a device list of 1000 recorders that cannot be reached
// (addresses of 127.0.0.0/8 with nothing listening): the main window as the program
// builds it, its GUI thread watched by a 5 ms timer for its longest pause
// while the connections fail and retry; then the real viewer program with
// the same list, ended by SIGTERM, timed to its exit. Goals: the GUI answers
// within 100 ms, SIGTERM ends the viewer within 2 s. The run with 10 entries
// is the reference: what the machine itself gives (on a loaded machine its
// pauses too pass 100 ms).
//
// The start of a fresh process is measured on its own: the first window of
// a process loads fonts, styles and OpenGL, which a window built after
// another one finds done. BM_ViewerColdStart runs this program again once
// per list (--cold-start <watch ms>), each child building one main window
// and watching its GUI thread from the moment the window is shown; 1000
// entries beside the 10-entry reference.
//
// Needs a display (run it under xvfb-run): the measurement view is an
// OpenGL widget. BENCH_PAUSES=1 lists every pause over 50 ms as it happens.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
constexpr int GuiGoalMs = 100;
constexpr int TermGoalMs = 2000;
constexpr int WatchMs = 15000;
// The start-up pause comes within the first second; the rest sees the first
// connection attempts fail.
constexpr int ColdWatchMs = 5000;
constexpr const char *ColdStartOption = "--cold-start";
// Pauses that end this soon after the window is shown belong to its start.
constexpr int StartMs = 1000;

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

// The longest time the GUI thread did not run a 5 ms timer, over iWatchMs;
// iTicks says how often it ran, tStart is the longest pause that ended
// within StartMs.
qint64 LongestPause(int iWatchMs, int &iTicks, qint64 &tStart)
{
  iTicks = 0;
  tStart = 0;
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
                     if (tNow <= StartMs)
                       tStart = qMax(tStart, tNow - tLast);
                     tLast = tNow;
                     ++iTicks;
                   });
  clTick.start();
  QEventLoop clLoop;
  QTimer::singleShot(iWatchMs, &clLoop, &QEventLoop::quit);
  clLoop.exec();
  return qMax(tLongest, clClock.elapsed() - tLast);
}

void SetApplicationNames()
{
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist"));
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Ondavis"));
}

// What one watched main window gave.
struct StructWatch
{
  int iDevices = -1;
  int iTicks = 0;
  qint64 tPause = -1;
  qint64 tStartPause = -1; // within StartMs of the window shown
};

// One main window over the saved list, its GUI thread watched from the
// moment it is shown.
StructWatch WatchMainWindow(int iWatchMs, QString &clstrError)
{
  StructWatch stWatch;
  CMainWindow clWindow;
  if (!clWindow.Raw_IsBuilt())
  {
    clstrError = QStringLiteral("main window not built");
    return stWatch;
  }
  clWindow.show();
  stWatch.iDevices = int(clWindow.Document()->DeviceList().size());
  stWatch.tPause = LongestPause(iWatchMs, stWatch.iTicks, stWatch.tStartPause);
  clWindow.close();
  return stWatch;
}

// The child of BM_ViewerColdStart: a fresh process, one window; its result
// as one line "cold-start devices=<n> ticks=<n> pause_ms=<n> start_ms=<n>"
// on stdout.
int ColdStartChild(int argc, char **argv)
{
  const int iWatchMs = argc > 2 ? std::atoi(argv[2]) : 0;
  if (iWatchMs <= 0)
  {
    std::fprintf(stderr, "%s <watch ms>: no time to watch\n", ColdStartOption);
    return 1;
  }
  QApplication clApp(argc, argv);
  SetApplicationNames();
  QString clstrError;
  const StructWatch stWatch = WatchMainWindow(iWatchMs, clstrError);
  if (!clstrError.isEmpty())
  {
    std::fprintf(stderr, "%s\n", qUtf8Printable(clstrError));
    return 1;
  }
  std::printf("cold-start devices=%d ticks=%d pause_ms=%lld start_ms=%lld\n", stWatch.iDevices, stWatch.iTicks,
              static_cast<long long>(stWatch.tPause), static_cast<long long>(stWatch.tStartPause));
  std::fflush(stdout);
  return 0;
}

// Runs the cold-start child over the list saved now; empty on success.
QString RunColdStart(StructWatch &stWatch)
{
  QProcess clChild;
  clChild.setProgram(QCoreApplication::applicationFilePath());
  clChild.setArguments({QString::fromLatin1(ColdStartOption), QString::number(ColdWatchMs)});
  // Its diagnostics (BENCH_PAUSES) as they come; its result on stdout.
  clChild.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  clChild.start();
  if (!clChild.waitForStarted(10000))
    return QStringLiteral("the cold-start child did not start: ") + clChild.errorString();
  if (!clChild.waitForFinished(ColdWatchMs + 60000))
  {
    clChild.kill();
    clChild.waitForFinished(10000);
    return QStringLiteral("the cold-start child did not end");
  }
  const QByteArray clOutput = clChild.readAllStandardOutput();
  if (clChild.exitStatus() != QProcess::NormalExit || clChild.exitCode() != 0)
    return QStringLiteral("the cold-start child failed (exit %1)").arg(clChild.exitCode());
  for (const QByteArray &clLine : clOutput.split('\n'))
  {
    long long llPause = -1;
    long long llStart = -1;
    if (clLine.startsWith("cold-start ") &&
        std::sscanf(clLine.constData(), "cold-start devices=%d ticks=%d pause_ms=%lld start_ms=%lld", &stWatch.iDevices,
                    &stWatch.iTicks, &llPause, &llStart) == 4)
    {
      stWatch.tPause = llPause;
      stWatch.tStartPause = llStart;
      return QString();
    }
  }
  return QStringLiteral("the cold-start child gave no result: ") + QString::fromLocal8Bit(clOutput);
}

// The benchmark's own settings, shared with the programs it starts; false
// when there is no folder for them.
bool UseOwnSettings(const QTemporaryDir &clDir)
{
  if (!clDir.isValid())
    return false;
  qputenv("XDG_CONFIG_HOME", clDir.filePath(QStringLiteral("config")).toUtf8());
  SetApplicationNames();
  return true;
}

void BM_ViewerColdStart(benchmark::State &state)
{
  const int iCount = int(state.range(0));
  constexpr int ReferenceCount = 10;
  QTemporaryDir clDir;
  if (!UseOwnSettings(clDir))
  {
    state.SkipWithError("no temporary folder");
    return;
  }
  const QStringList clstrlReference = UnreachableAddresses(ReferenceCount);
  const QStringList clstrlAddresses = UnreachableAddresses(iCount);
  if (clstrlReference.size() != ReferenceCount || clstrlAddresses.size() != iCount)
  {
    state.SkipWithError("no loopback ports");
    return;
  }

  for (auto _ : state)
  {
    StructWatch stReference;
    StructWatch stWatch;
    SaveDeviceList(clstrlReference);
    QString clstrError = RunColdStart(stReference);
    if (clstrError.isEmpty())
    {
      SaveDeviceList(clstrlAddresses);
      clstrError = RunColdStart(stWatch);
    }
    if (!clstrError.isEmpty())
    {
      state.SkipWithError(qUtf8Printable(clstrError));
      return;
    }
    state.counters["devices"] = stWatch.iDevices;
    state.counters["gui_longest_pause_ms"] = double(stWatch.tPause);
    state.counters["reference_pause_ms"] = double(stReference.tPause);
    state.counters["start_pause_ms"] = double(stWatch.tStartPause);
    state.counters["reference_start_pause_ms"] = double(stReference.tStartPause);
    std::printf("fresh process, from the window shown: %d unreachable recorders: the GUI's longest pause %lld ms "
                "(goal %d), in its first %d ms %lld ms; %d (reference): %lld ms, in its first %d ms %lld ms\n",
                stWatch.iDevices, static_cast<long long>(stWatch.tPause), GuiGoalMs, StartMs,
                static_cast<long long>(stWatch.tStartPause), stReference.iDevices,
                static_cast<long long>(stReference.tPause), StartMs, static_cast<long long>(stReference.tStartPause));
    // A child whose timer never ran, or that read another list, measured nothing.
    if (stWatch.iDevices != iCount || stReference.iDevices != ReferenceCount)
      state.SkipWithError("a cold-start child did not load its device list whole");
    else if (stWatch.iTicks == 0 || stReference.iTicks == 0)
      state.SkipWithError("a cold-start child's GUI thread never ran its timer");
    else if (stWatch.tPause > GuiGoalMs)
      state.SkipWithError("the GUI of a fresh viewer paused longer than 100 ms");
  }
}
BENCHMARK(BM_ViewerColdStart)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThousandUnreachableRecorders(benchmark::State &state)
{
  const int iCount = int(state.range(0));
  QTemporaryDir clDir;
  if (!UseOwnSettings(clDir))
  {
    state.SkipWithError("no temporary folder");
    return;
  }
  const QStringList clstrlAddresses = UnreachableAddresses(iCount);
  if (clstrlAddresses.size() != iCount)
  {
    state.SkipWithError("no loopback ports");
    return;
  }

  for (auto _ : state)
  {
    SaveDeviceList(clstrlAddresses);
    QString clstrError;
    const StructWatch stWatch = WatchMainWindow(WatchMs, clstrError);
    if (!clstrError.isEmpty())
    {
      state.SkipWithError(qUtf8Printable(clstrError));
      return;
    }
    const qint64 tPause = stWatch.tPause;
    const int iDevices = stWatch.iDevices;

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
    else if (stWatch.iTicks == 0)
      state.SkipWithError("the GUI thread never ran its timer");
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
  if (argc > 1 && std::strcmp(argv[1], ColdStartOption) == 0)
    return ColdStartChild(argc, argv);
  return RunQtBenchmarks<QApplication>(argc, argv);
}
