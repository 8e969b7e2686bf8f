// The recorder at its full receiver load: 1, 2, 4 or 8 simulated ThinkRF
// receivers (ThinkRfSimulator processes, real-time pacing, 15.625 MS/s each)
// and one OndavisRecord with the ThinkRF plug-in, one looping
// average-spectrum job per receiver with a 100 ms measurement time, for the
// recorder's own location. After a warm-up the run is measured for
// ONDAVIS_BENCH_SECONDS (default 30) of wall time; two seconds later the
// recorder quits and its measurement files are read back. A run that records
// fewer results than expected fails (so does one that records none because
// the recorder refused its jobs).
//
// Args: receivers, levels per spectrum. 3264 is the most one capture of the 15.625 MS/s
// row holds at rate / 4096 (ten results a second); 4096 needs two sweep steps
// with a retune each, so the driver plans 400 ms per result there.
//
// Counters, over the measured window:
//   results_per_rx      results recorded per receiver (mean; min and max in
//                       the table), read from the files by their time
//   expected_per_rx     window / 100 ms for one capture; for sweeps, window /
//                       the median period seen
//   gaps                results further apart than 1.5 times the median
//                       period, the window's edges counted as results (a
//                       drop shows as one; so does a receiver that began
//                       late or stopped early)
//   gaps_recorder_side  gaps around which the receiver's simulator lost
//                       nothing: the samples came and the recorder made no
//                       result of them (each gap is printed with its time,
//                       the receivers in a gap with it and its simulator's
//                       losses by side, and the machine then: see
//                       machine_still_ms)
//   gaps_machine_still  of those, the ones while the whole machine stood
//                       still (the idle thread below 100 ms or more late,
//                       the load under the number of cores)
//   machine_still_ms    the longest a thread of this program with nothing
//                       else to do woke late from a 10 ms nap in the window:
//                       with cores to spare, every process stood still that
//                       long (the host held the machine, or the kernel stalled
//                       it); the kernel's pressure stall counts (cpu, memory,
//                       io) are printed beside it, for the window and each gap
//   drops               gaps plus the results the recorder reported as late or
//                       dropped during the measured window (and the 2 s after)
//   sim_lost_samples    samples the simulators dropped in the window, for
//                       any reason (each prints its counts five times a
//                       second)
//   sim_behind_samples  of those, the ones lost to a simulator's own lag
//   run_*_samples       over the whole run, the warm-up included, by side:
//                       sim_lag (the simulator never made them in time),
//                       unread (the recorder's receive queue was full: it
//                       did not read), loopback (sent, not yet acknowledged
//                       by the recorder's kernel: its softirq was late, or
//                       its reader was stopped in the middle of a read), unconnected (no data connection),
//                       other; a table per simulator (warm-up | window)
//                       goes to stdout
//   sim_queue_peak_mb   the most bytes a simulator's kernel send queue held
// A run fails on any loss, the warm-up included: first the recorder's side
// (unread, ring), then the loopback, then a simulator's own lag (a busy
// machine, which says nothing of the recorder).
//   ring_dropped_samples samples the recorder's driver dropped because its
//                       sample ring was full (its measurement fell behind
//                       while the stream was read); from its log, the warm-up
//                       included: a run with any fails like one where a
//                       simulator lost samples
//   warnings            results the recorder reported late or dropped (its
//                       warnings; other log lines about drops count one each)
//   rec_cpu_ms_per_s    recorder process CPU (utime + stime) per wall second;
//                       1000 = one core busy. _per_rx: per receiver
//   engine_ms_per_s_rx  the spectrum engine alone, in this process right
//                       after the run, on the same blocks (N 4096, the same
//                       block length and averages), per receiver; `perf
//                       record -p <recorder>` during the run shows the same
//                       share from the inside
//   engine_share        engine_ms_per_s_rx / rec_cpu_ms_per_s_rx
//   read_ms_per_s_rx    one read of a second of one receiver's samples as
//                       they come off the wire (62.5 MB of 16-bit I/Q pairs,
//                       from memory, summed), in this process after the run
//   recv_ms_per_s_rx    the kernel's copy of that second out of a loopback
//                       socket (the receiving thread's CPU), likewise
//   floor_ms_per_s_rx   engine + read + recv: what a receiver costs at least
//   load_start, load_end the machine's 1-minute load average when the window
//                       began and ended (other work beside the run)
//   sim_cpu_ms_per_s    the simulators together
//   sim_realtime,       the simulators' scheduling: they stand in for receivers
//   sim_nice            with processors of their own, so the bench gives them
//                       round-robin real-time priority 1 where it may, else
//                       nice -10 where it may (0 and 0 where both are refused)
//   wait_socket_ms,     the longest the recorder's data-socket threads
//   wait_device_ms      (QTcpSocketEx) and device threads (QSdrMeasThread) waited
//                       in the run queue in the whole run, from the kernel's
//                       per-thread run_delay (schedstat, read every 10 ms);
//                       the waits before each loss of the recorder's side and
//                       around each gap are printed, by thread name
// A table of the recorder's threads (by the names Qt gives them) goes to
// stdout. Not a test: about a minute per run, run by hand
// (bench-bin/bench_recorder_four). It isolates HOME, the XDG folders and
// TMPDIR in a folder of its own, so the recorder settings it writes and the
// quit signal it sends touch no other recorder; that folder and the
// measurement files lie in ONDAVIS_BENCH_DIR when given, otherwise in the
// build tree (bench-work), and are removed at the end.
// ONDAVIS_BENCH_RECORDER_DIR names a folder with another build's OndavisRecord
// and OndavisDriver_thinkRF.so to run instead of this build's (A/B).

#include "BenchSimulator.h"
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "CLocalSettings.h"
#include "CNamedSemaphore.h"
#include "MeasSpectrum.h"
#include "QOndavisBasic.h"
#include "RecordCodec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kMaxReceivers = 8;
constexpr double kRateHz = 15625000.0;
constexpr double kResolutionHz = kRateHz / 4096.0;
const QString kLocationName = QStringLiteral("Roof");
constexpr int kWarmUpMs = 15000;
// The simulators' scheduling where the bench may set it (see SetProcessScheduling).
constexpr int kSimulatorRealTime = 1;
constexpr int kSimulatorNice = -10;

int MeasureSeconds()
{
  const int iSeconds = qEnvironmentVariableIntValue("ONDAVIS_BENCH_SECONDS");
  return iSeconds > 0 ? iSeconds : 30;
}

// A private HOME, XDG folders and TMPDIR for this process and the programs it
// starts; made before anything asks Qt for a path.
const QString &IsolatedRoot()
{
  static const QString s_clstrRoot = []
  {
    const QByteArray clBase = qEnvironmentVariableIsEmpty("ONDAVIS_BENCH_DIR") ? QByteArray(ONDAVIS_BENCH_WORK_DIR)
                                                                               : qgetenv("ONDAVIS_BENCH_DIR");
    QDir().mkpath(QString::fromLocal8Bit(clBase));
    static char szTemplate[4096];
    if (std::snprintf(szTemplate, sizeof szTemplate, "%s/bench-recorder-four.XXXXXX", clBase.constData()) >=
        int(sizeof szTemplate))
      return QString();
    const char *pszRoot = ::mkdtemp(szTemplate);
    if (!pszRoot)
      return QString();
    const QString clstrRoot = QString::fromLocal8Bit(pszRoot);
    const std::pair<const char *, const char *> aVars[] = {{"HOME", "home"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_RUNTIME_DIR", "runtime"},
                                                           {"TMPDIR", "tmp"}};
    for (const auto &[pszVar, pszFolder] : aVars)
    {
      const QString clstrPath = clstrRoot + QLatin1Char('/') + QLatin1String(pszFolder);
      QDir().mkpath(clstrPath);
      ::setenv(pszVar, QFile::encodeName(clstrPath).constData(), 1);
    }
    ::chmod(QFile::encodeName(clstrRoot + QStringLiteral("/runtime")).constData(), 0700);
    // A plain copy for the exit handler: the QString may be gone by then.
    static char s_szRoot[sizeof szTemplate];
    std::memcpy(s_szRoot, pszRoot, sizeof szTemplate);
    std::atexit([] { QDir(QString::fromLocal8Bit(s_szRoot)).removeRecursively(); });
    return clstrRoot;
  }();
  return s_clstrRoot;
}

QCoreApplication &App()
{
  static int s_iArgc = 1;
  static char s_szName[] = "bench_recorder_four";
  static char *s_apArgv[] = {s_szName, nullptr};
  static QCoreApplication *s_pApp = nullptr;
  if (!s_pApp)
  {
    IsolatedRoot();
    s_pApp = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(s_iArgc, s_apArgv);
  }
  return *s_pApp;
}

// Where the recorder reads a settings file: it runs as its own organisation.
QString RecorderSettingsFile(const QString &clstrName)
{
  const QString clstrOrganisation = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  const QString clstrPath = QOndavisBasic::GetSettingsFile(clstrName);
  QCoreApplication::setOrganizationName(clstrOrganisation);
  return clstrPath;
}

bool WriteAll(const QString &clstrPath, const QByteArray &clData)
{
  QDir().mkpath(QFileInfo(clstrPath).absolutePath());
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::WriteOnly) && clFile.write(clData) == clData.size();
}

QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

QString Serial(int iReceiver)
{
  return QStringLiteral("BENCH%1").arg(iReceiver + 1, 3, 10, QLatin1Char('0'));
}

// The number the recorder gives a receiver: the CRC-32 of the text the
// plug-in names it by.
quint32 SdrNr(int iReceiver)
{
  const QByteArray clKey = QStringLiteral("R55x0-408: %1").arg(Serial(iReceiver)).toLatin1();
  return Record_Crc32(clKey.constData(), size_t(clKey.size()));
}

QByteArray LocationSettings(quint16 usPort, const QString &clstrRecordPath, const std::vector<quint16> &clPorts)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("ondavislocation.ini"));
  CLocalSettings clSettings;
  clSettings.clstrLocationName = kLocationName;
  clSettings.clstrServerAddress = QStringLiteral("TCPSERVER::%1").arg(usPort);
  clSettings.clstrRecordPath = clstrRecordPath;
  for (const quint16 usHislip : clPorts)
  {
    StructSdrEntry stSdr;
    stSdr.clstrDriver = QStringLiteral("OndavisDriver_thinkRF");
    stSdr.clstrConnect = QStringLiteral("127.0.0.1:%1").arg(usHislip);
    clSettings.clSdrList.append(stSdr);
  }
  {
    QSettings clFile(clstrPath, QSettings::IniFormat);
    QString clstrError;
    if (!clSettings.Save(&clFile, clstrError))
      return QByteArray();
  }
  return ReadAll(clstrPath);
}

std::unique_ptr<StructMonitorFileFormat> BlankRecord(EnumMonitorFileFormat eKind)
{
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
  pstRecord->eKind = eKind;
  return pstRecord;
}

// The recorder's own location number: the CRC-32 of its location name as
// the recorder stores it (UTF-8); it refuses jobs of any other location.
quint32 LocationNr()
{
  const QByteArray clName = kLocationName.toUtf8();
  return Record_Crc32(clName.constData(), size_t(clName.size()));
}

// One looping average-spectrum job per receiver: usPoints levels at
// rate / 4096, 100 ms measurement time, each on its own part of the band.
QByteArray JobsConfig(int iReceivers, quint16 usPoints)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = LocationNr();
  stHeader.DeviceNr = 8;
  bool bOk = clWriter.Open_Write(clstrPath, &stHeader, 0).isEmpty();
  const qint64 llSpan = std::llround(double(usPoints) * kResolutionHz);
  for (int r = 0; r < iReceivers && bOk; ++r)
  {
    auto pstSdr = BlankRecord(MonitorFileFormat_SdrInfo);
    pstSdr->stSdrInfo.ulVersion = 2;
    pstSdr->stSdrInfo.SdrNr = SdrNr(r);
    std::snprintf(pstSdr->stSdrInfo.SdrHw, sizeof pstSdr->stSdrInfo.SdrHw, "thinkRF");
    std::snprintf(pstSdr->stSdrInfo.SdrSer, sizeof pstSdr->stSdrInfo.SdrSer, "%s", qPrintable(Serial(r)));
    bOk = clWriter.Write_Object(*pstSdr) == MONITOR_STREAM_OK;

    auto pstCfg = BlankRecord(MonitorFileFormat_RecordCfg);
    StructMonitorRecordCfg &stCfg = pstCfg->stRecordCfg;
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = quint32(r + 1);
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "Band %d", r + 1);
    stCfg.RecordCfgType = RecordCfgType_Spectrum;
    stCfg.stRange.llFreqStart = qint64(400000000) + qint64(r) * 50000000;
    stCfg.stRange.llFreqStop = stCfg.stRange.llFreqStart + llSpan;
    stCfg.stRange.ulDuration = 3600000;
    stCfg.stRange.ulMeasureTime = 100;
    stCfg.stRange.usPoints = usPoints;
    stCfg.stRange.ucBinsPerPoint = 1;
    stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
    bOk = bOk && clWriter.Write_Object(*pstCfg) == MONITOR_STREAM_OK;

    auto pstAssign = BlankRecord(MonitorFileFormat_AssignRecord);
    StructMonitorAssignRecord &stAssign = pstAssign->stAssignRecord;
    stAssign.ulVersion = 1;
    stAssign.AssignRecordNr = quint32(101 + r);
    stAssign.LocationNr = LocationNr();
    stAssign.RecordCfgNr = stCfg.RecordCfgNr;
    stAssign.SdrNr = SdrNr(r);
    stAssign.SdrGain = -32768;
    stAssign.ucRunType = AssignRunType_Loop;
    stAssign.sAttenuator = -32768;
    stAssign.sLevelOffset = -32768;
    bOk = bOk && clWriter.Write_Object(*pstAssign) == MONITOR_STREAM_OK;
  }
  bOk = clWriter.Close_Write() == MONITOR_STREAM_OK && bOk;
  return bOk ? ReadAll(clstrPath) : QByteArray();
}

// A port free right now; the recorder binds it a moment later.
quint16 FreeTcpPort()
{
  QTcpServer clProbe;
  return clProbe.listen(QHostAddress::Any, 0) ? clProbe.serverPort() : 0;
}

// A simulator program on a free port pair; its HiSLIP port, 0 on failure.
quint16 StartSimulator(QProcess &clSim, int iReceiver)
{
  return StartThinkRfSimulator(clSim, {QStringLiteral("--serial"), Serial(iReceiver), QStringLiteral("--tone-hz"),
                                       QString::number(400000000 + iReceiver * 50000000 + 5000000),
                                       QStringLiteral("--report-ms"), QStringLiteral("200")});
}

// What one simulator lost so far, by the side that lost it.
struct StructSimLoss
{
  double dLost = 0.0;        // samples lost, for any reason
  double dBehind = 0.0;      // the simulator lagged its own pace: it never made them
  double dUnread = 0.0;      // the recorder's receive queue was full: it did not read
  double dLoopback = 0.0;    // sent and not yet taken by the recorder's kernel
  double dUnconnected = 0.0; // no data connection was open while the stream ran
  double dQueuePeak = 0.0;   // the most bytes in the simulator's kernel send queue
  double dLateFlushes = 0.0; // backlogs only of the simulator's own unflushed buffer
  bool bSeen = false;        // a report came
  double Other() const { return dLost - dBehind - dUnread - dLoopback - dUnconnected; }
  StructSimLoss operator-(const StructSimLoss &s) const
  {
    return {dLost - s.dLost,
            dBehind - s.dBehind,
            dUnread - s.dUnread,
            dLoopback - s.dLoopback,
            dUnconnected - s.dUnconnected,
            dQueuePeak,
            dLateFlushes - s.dLateFlushes,
            bSeen};
  }
};

// What a simulator lost so far, from the newest of the lines it prints five
// times a second; sLoss stays as it was when no whole line came.
void ReadLost(QProcess &clSim, QByteArray &clPending, StructSimLoss &sLoss)
{
  static const QRegularExpression clLine(
      QStringLiteral("samples-behind (\\d+) samples-unread (\\d+) samples-loopback (\\d+) samples-unconnected (\\d+) "
                     "kernel-queue-peak (\\d+) late-flushes (\\d+) samples-lost (\\d+)\\s*$"));
  clPending += clSim.readAllStandardOutput();
  const qsizetype iEnd = clPending.lastIndexOf('\n');
  if (iEnd < 0)
    return;
  const qsizetype iStart = clPending.lastIndexOf('\n', iEnd - 1) + 1;
  const QRegularExpressionMatch clMatch = clLine.match(QString::fromLatin1(clPending.mid(iStart, iEnd - iStart)));
  if (clMatch.hasMatch())
  {
    sLoss.dBehind = clMatch.captured(1).toDouble();
    sLoss.dUnread = clMatch.captured(2).toDouble();
    sLoss.dLoopback = clMatch.captured(3).toDouble();
    sLoss.dUnconnected = clMatch.captured(4).toDouble();
    sLoss.dQueuePeak = clMatch.captured(5).toDouble();
    sLoss.dLateFlushes = clMatch.captured(6).toDouble();
    sLoss.dLost = clMatch.captured(7).toDouble();
    sLoss.bSeen = true;
  }
  clPending.remove(0, iEnd + 1);
}

void StopSimulator(QProcess &clSim)
{
  clSim.terminate();
  if (!clSim.waitForFinished(10000))
  {
    clSim.kill();
    clSim.waitForFinished(5000);
  }
}

// utime + stime of /proc/<pid>[/task/<tid>]/stat in seconds, and the name.
bool ReadStat(const QString &clstrPath, double &dCpu, QString &clstrName)
{
  const QByteArray clStat = ReadAll(clstrPath);
  const qsizetype iOpen = clStat.indexOf('('), iClose = clStat.lastIndexOf(')');
  if (iOpen < 0 || iClose < iOpen)
    return false;
  clstrName = QString::fromLocal8Bit(clStat.mid(iOpen + 1, iClose - iOpen - 1));
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  const QList<QByteArray> clFields = clStat.mid(iClose + 2).split(' ');
  if (clFields.size() < 13)
    return false;
  dCpu = double(clFields[11].toULongLong() + clFields[12].toULongLong()) / double(::sysconf(_SC_CLK_TCK));
  return true;
}

double ProcessCpu(qint64 llPid)
{
  double dCpu = 0.0;
  QString clstrName;
  return ReadStat(QStringLiteral("/proc/%1/stat").arg(llPid), dCpu, clstrName) ? dCpu : 0.0;
}

// How the kernel schedules a thread: "real-time N" or "nice N".
QString SchedulingOf(qint64 llTid)
{
  const int iPolicy = ::sched_getscheduler(pid_t(llTid)) & ~SCHED_RESET_ON_FORK;
  sched_param sParam{};
  if ((iPolicy == SCHED_RR || iPolicy == SCHED_FIFO) && ::sched_getparam(pid_t(llTid), &sParam) == 0)
    return QStringLiteral("real-time %1").arg(sParam.sched_priority);
  errno = 0;
  const int iNice = ::getpriority(PRIO_PROCESS, id_t(llTid));
  return errno == 0 ? QStringLiteral("nice %1").arg(iNice) : QStringLiteral("?");
}

struct StructThreadCpu
{
  QString clstrName;
  double dCpu = 0.0;
  QString clstrScheduling;
};

std::map<qint64, StructThreadCpu> ThreadCpu(qint64 llPid)
{
  std::map<qint64, StructThreadCpu> clThreads;
  const QString clstrTasks = QStringLiteral("/proc/%1/task").arg(llPid);
  for (const QString &clstrTid : QDir(clstrTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
  {
    StructThreadCpu sThread;
    if (ReadStat(clstrTasks + QLatin1Char('/') + clstrTid + QStringLiteral("/stat"), sThread.dCpu, sThread.clstrName))
    {
      sThread.clstrScheduling = SchedulingOf(clstrTid.toLongLong());
      clThreads[clstrTid.toLongLong()] = sThread;
    }
  }
  return clThreads;
}

double ThreadCpuNow()
{
  timespec sTime{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &sTime);
  return double(sTime.tv_sec) + double(sTime.tv_nsec) * 1e-9;
}

// CPU seconds of the spectrum engine per second of one receiver's data, with
// the plan the driver makes for a rate / 4096 job: N 4096, blocks of 100 ms
// raised to whole FFTs, all of them averaged. The samples come as the device
// thread takes them: runs of 50 ms (its wake-up) walking through a buffer the
// size of its ring, each read once before (as its correction pass does).
double EngineCpuPerDataSecond()
{
  constexpr uint32_t kN = 4096;
  const uint32_t uiBlock = (uint32_t(kRateHz / 10.0) + kN - 1) / kN * kN;
  constexpr uint32_t kChunk = uint32_t(kRateHz / 20.0);
  constexpr uint32_t kRing = 7815168;
  constexpr int kBlocks = 30;
  std::vector<float> clIq(2 * size_t(kRing));
  std::mt19937 clRandom(7);
  for (float &f : clIq)
    f = float(int(clRandom() % 2001) - 1000);
  std::vector<float> clDb(kN);
  ISpectrum *pEngine = NewSpectrum(uiBlock, kN, uiBlock / kN, false);
  if (!pEngine)
    return 0.0;
  // The median of three rounds: the machine may be shared.
  std::vector<double> clRounds;
  for (int iRound = 0; iRound < 3; ++iRound)
  {
    double dCpu = 0.0;
    int iSpectra = 0;
    uint32_t uiAt = 0;
    while (iSpectra < kBlocks)
    {
      const uint32_t uiCount = std::min(kChunk, kRing - uiAt);
      const float *pfChunk = clIq.data() + 2 * size_t(uiAt);
      // The driver's correction pass reads the run just before the engine
      // gets it: not counted, but it leaves the run where it leaves it.
      float fSum = 0.0f;
      for (uint32_t i = 0; i < 2 * uiCount; i += 16)
        fSum += pfChunk[i];
      benchmark::DoNotOptimize(fSum);
      const double dStart = ThreadCpuNow();
      if (pEngine->Compute(pfChunk, uiCount, uint64_t(kRateHz), clDb.data(), kN, nullptr, 0) == Spectrum_Complete)
        ++iSpectra;
      dCpu += ThreadCpuNow() - dStart;
      uiAt = (uiAt + uiCount) % kRing;
    }
    clRounds.push_back(dCpu);
  }
  DeleteSpectrum(pEngine);
  std::sort(clRounds.begin(), clRounds.end());
  return clRounds[1] / (double(kBlocks) * double(uiBlock) / kRateHz);
}

// The median of three rounds of fnRound (CPU seconds each).
double MedianOfThree(const std::function<double()> &fnRound)
{
  double adRounds[3] = {fnRound(), fnRound(), fnRound()};
  std::sort(adRounds, adRounds + 3);
  return adRounds[1];
}

constexpr size_t kWireBytesPerSecond = size_t(kRateHz) * 4; // 16-bit I and Q

// CPU seconds to read one second of one receiver's samples once, from a
// buffer far larger than the caches.
double ReadCpuPerDataSecond()
{
  std::vector<uint32_t> clWords(kWireBytesPerSecond / 4);
  std::mt19937 clRandom(3);
  for (uint32_t &ul : clWords)
    ul = clRandom();
  return MedianOfThree(
      [&]
      {
        const double dStart = ThreadCpuNow();
        uint64_t ullSum = 0;
        for (const uint32_t ul : clWords)
          ullSum += ul;
        benchmark::DoNotOptimize(ullSum);
        return ThreadCpuNow() - dStart;
      });
}

// CPU seconds of the receiving thread to take one second of one receiver's
// samples out of a loopback TCP socket in large reads; 0 when no connection
// could be made.
double RecvCpuPerDataSecond()
{
  QTcpServer clServer;
  if (!clServer.listen(QHostAddress::LocalHost, 0))
    return 0.0;
  const quint16 usPort = clServer.serverPort();
  return MedianOfThree(
      [&]
      {
        std::thread clSender(
            [&]
            {
              QTcpSocket clSocket;
              clSocket.connectToHost(QHostAddress::LocalHost, usPort);
              if (!clSocket.waitForConnected(10000))
                return;
              const QByteArray clBlock(1 << 20, 'x');
              for (size_t ulSent = 0; ulSent < kWireBytesPerSecond; ulSent += size_t(clBlock.size()))
              {
                clSocket.write(clBlock);
                while (clSocket.bytesToWrite() > 0 && clSocket.waitForBytesWritten(10000))
                {
                }
              }
              clSocket.disconnectFromHost();
              if (clSocket.state() != QAbstractSocket::UnconnectedState)
                clSocket.waitForDisconnected(10000);
            });
        double dCpu = 0.0;
        if (clServer.waitForNewConnection(10000))
        {
          QTcpSocket *pClient = clServer.nextPendingConnection();
          const int iFd = int(pClient->socketDescriptor());
          std::vector<char> clBuffer(2 << 20);
          size_t ulReceived = 0;
          const double dStart = ThreadCpuNow();
          while (ulReceived < kWireBytesPerSecond)
          {
            const ssize_t lRead = ::recv(iFd, clBuffer.data(), clBuffer.size(), 0);
            if (lRead < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            {
              pollfd sFd{iFd, POLLIN, 0}; // Qt's sockets do not block
              if (::poll(&sFd, 1, 10000) <= 0)
                break;
              continue;
            }
            if (lRead <= 0)
              break;
            ulReceived += size_t(lRead);
          }
          dCpu = ulReceived >= kWireBytesPerSecond ? ThreadCpuNow() - dStart : 0.0;
          delete pClient;
        }
        clSender.join();
        return dCpu;
      });
}

double LoadAverage()
{
  return ReadAll(QStringLiteral("/proc/loadavg")).split(' ').value(0).toDouble();
}

// How long each thread of the recorder waited in the run queue: the kernel
// adds a wait to a thread's run_delay (/proc/<pid>/task/<tid>/schedstat, ns)
// when the thread gets a CPU, and counts one more time slice. Read every
// 10 ms, an increase of run_delay with one new slice is one wait, exactly;
// with several slices it is their sum (an upper bound of the longest). Waits
// of kWaitMs or more are kept with the time they ended.
class CRunQueueWatch
{
public:
  static constexpr int kTickMs = 10;
  static constexpr double kWaitMs = 20.0;

  explicit CRunQueueWatch(qint64 llPid) : m_llPid(llPid)
  {
    m_clThread = std::thread([this] { Run(); });
  }
  ~CRunQueueWatch() { Stop(); }
  CRunQueueWatch(const CRunQueueWatch &) = delete;
  CRunQueueWatch &operator=(const CRunQueueWatch &) = delete;
  void Stop()
  {
    m_bStop = true;
    if (m_clThread.joinable())
      m_clThread.join();
  }

  struct StructWait
  {
    qint64 tEnded; // wall ms
    qint64 llTid;
    double dMs;
    bool bExact; // one time slice: one wait
  };
  // By thread name: the longest wait ending in [tA, tB] (ms, and whether it
  // was one wait for certain), and the waits of kWaitMs or more there.
  struct StructLongest
  {
    double dMs = 0.0;
    bool bExact = true;
    int iLong = 0;
  };
  std::map<QString, StructLongest> LongestIn(qint64 tA, qint64 tB) const
  {
    std::lock_guard<std::mutex> clLock(m_clLock);
    std::map<QString, StructLongest> clOut;
    for (const StructWait &s : m_clWaits)
      if (s.tEnded >= tA && s.tEnded <= tB)
      {
        StructLongest &r = clOut[Name(s.llTid)];
        ++r.iLong;
        if (s.dMs > r.dMs)
          r = {s.dMs, s.bExact, r.iLong};
      }
    return clOut;
  }
  // By thread name: the run queue's share of the time the threads wanted a
  // CPU, over the whole watch (run_delay / (run_delay + run time)).
  std::map<QString, double> QueueShare() const
  {
    std::lock_guard<std::mutex> clLock(m_clLock);
    std::map<QString, std::pair<double, double>> clSum;
    for (const auto &[llTid, sLast] : m_clLast)
    {
      auto &r = clSum[Name(llTid)];
      r.first += sLast.dRunNs - sLast.dFirstRunNs;
      r.second += sLast.dDelayNs - sLast.dFirstDelayNs;
    }
    std::map<QString, double> clOut;
    for (const auto &[clstrName, r] : clSum)
      clOut[clstrName] = r.first + r.second > 0.0 ? r.second / (r.first + r.second) : 0.0;
    return clOut;
  }

private:
  struct StructLast
  {
    double dRunNs = 0.0, dDelayNs = 0.0, dSlices = 0.0;
    double dFirstRunNs = 0.0, dFirstDelayNs = 0.0;
  };

  QString Name(qint64 llTid) const
  {
    const auto it = m_clNames.find(llTid);
    return it == m_clNames.end() ? QString() : it->second;
  }

  void Run()
  {
    // Ahead of the threads it watches where allowed (real-time above the
    // receiver threads', else nice -15): a reading held up itself would sum
    // several waits into one.
    sched_param sParam{};
    sParam.sched_priority = 4;
    if (::sched_setscheduler(0, SCHED_RR, &sParam) != 0)
      ::setpriority(PRIO_PROCESS, id_t(::gettid()), -15);
    const QByteArray clTasks = QByteArray("/proc/") + QByteArray::number(m_llPid) + "/task";
    while (!m_bStop)
    {
      const timespec sSleep{0, kTickMs * 1000000L};
      nanosleep(&sSleep, nullptr);
      const qint64 tWall = QDateTime::currentMSecsSinceEpoch();
      const QStringList clTids = QDir(QString::fromLatin1(clTasks)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
      for (const QString &clstrTid : clTids)
      {
        const QByteArray clBase = clTasks + '/' + clstrTid.toLatin1();
        FILE *pFile = std::fopen((clBase + "/schedstat").constData(), "r");
        if (pFile == nullptr)
          continue;
        double dRun = 0.0, dDelay = 0.0, dSlices = 0.0;
        const bool bRead = std::fscanf(pFile, "%lf %lf %lf", &dRun, &dDelay, &dSlices) == 3;
        std::fclose(pFile);
        if (!bRead)
          continue;
        const qint64 llTid = clstrTid.toLongLong();
        std::lock_guard<std::mutex> clLock(m_clLock);
        auto it = m_clLast.find(llTid);
        if (it == m_clLast.end())
        {
          m_clNames[llTid] = QString::fromLatin1(ReadAll(QString::fromLatin1(clBase + "/comm")).trimmed());
          m_clLast[llTid] = {dRun, dDelay, dSlices, dRun, dDelay};
          continue;
        }
        StructLast &r = it->second;
        const double dWaitMs = (dDelay - r.dDelayNs) / 1e6;
        if (dWaitMs >= kWaitMs)
          m_clWaits.push_back({tWall, llTid, dWaitMs, dSlices - r.dSlices <= 1.0});
        r.dRunNs = dRun;
        r.dDelayNs = dDelay;
        r.dSlices = dSlices;
      }
    }
  }

  const qint64 m_llPid;
  std::thread m_clThread;
  std::atomic<bool> m_bStop{false};
  mutable std::mutex m_clLock;
  std::map<qint64, StructLast> m_clLast;
  std::map<qint64, QString> m_clNames;
  std::vector<StructWait> m_clWaits;
};

// The simulators stand in for receivers, which have processors of their own:
// a simulator that lags its pace on a busy machine loses samples that say
// nothing of the recorder. Every thread of the process gets round-robin
// real-time priority kSimulatorRealTime, or where that is refused nice
// kSimulatorNice (threads it starts later inherit either from theirs): so
// busy work in other sessions, which a nice value does not weigh against,
// holds them up no more than the recorder's receiver threads. The scheduling
// all threads got: real-time, nice, or neither (raising needs CAP_SYS_NICE,
// RLIMIT_RTPRIO or RLIMIT_NICE).
enum EnumSimScheduling
{
  SimScheduling_RealTime,
  SimScheduling_Nice,
  SimScheduling_None,
};
EnumSimScheduling SetProcessScheduling(qint64 llPid)
{
  EnumSimScheduling eAll = SimScheduling_RealTime;
  const QString clstrTasks = QStringLiteral("/proc/%1/task").arg(llPid);
  for (const QString &clstrTid : QDir(clstrTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
  {
    const pid_t iTid = pid_t(clstrTid.toLongLong());
    sched_param sParam{};
    sParam.sched_priority = kSimulatorRealTime;
    if (::sched_setscheduler(iTid, SCHED_RR, &sParam) == 0)
      continue;
    eAll = ::setpriority(PRIO_PROCESS, id_t(iTid), kSimulatorNice) == 0 ? std::max(eAll, SimScheduling_Nice)
                                                                         : SimScheduling_None;
  }
  return eAll;
}

// A thread of this program with nothing else to do wakes every 10 ms. When it
// wakes late on a machine with cores to spare, every process stood still (the
// host held the machine, or the kernel stalled it on memory or I/O): a gap then
// is neither the simulators' nor the recorder's doing alone. The kernel's
// pressure stall counts (cpu, memory, io: time some task waited) are read
// every 100 ms beside it, where the kernel keeps them.
class CStillWatch
{
public:
  static constexpr int kTickMs = 10;
  static constexpr qint64 kLateMs = 50;

  CStillWatch()
  {
    m_clThread = std::thread([this] { Run(); });
  }
  ~CStillWatch()
  {
    m_bStop = true;
    m_clThread.join();
  }
  CStillWatch(const CStillWatch &) = delete;
  CStillWatch &operator=(const CStillWatch &) = delete;

  // The longest time the thread overslept in a stretch overlapping [tA, tB]
  // (wall ms), and how many such stretches there were.
  std::pair<qint64, int> LateIn(qint64 tA, qint64 tB) const
  {
    std::lock_guard<std::mutex> clLock(m_clLock);
    qint64 llLongest = 0;
    int iCount = 0;
    for (const StructLate &s : m_clLate)
      if (s.tWoke - s.llLateMs - kTickMs < tB && s.tWoke > tA)
      {
        llLongest = std::max(llLongest, s.llLateMs);
        ++iCount;
      }
    return {llLongest, iCount};
  }
  bool HasPressure() const
  {
    std::lock_guard<std::mutex> clLock(m_clLock);
    return !m_clPressure.empty();
  }
  // Stall time (ms) some task spent waiting on cpu, memory and io between the
  // readings nearest before tA and after tB.
  std::array<double, 3> PressureIn(qint64 tA, qint64 tB) const
  {
    std::lock_guard<std::mutex> clLock(m_clLock);
    std::array<double, 3> adOut{};
    if (m_clPressure.empty())
      return adOut;
    const StructPressure *pFrom = &m_clPressure.front(), *pTo = &m_clPressure.back();
    for (const StructPressure &s : m_clPressure)
      if (s.t <= tA)
        pFrom = &s;
    for (auto it = m_clPressure.rbegin(); it != m_clPressure.rend(); ++it)
      if (it->t >= tB)
        pTo = &*it;
    for (size_t i = 0; i < adOut.size(); ++i)
      adOut[i] = std::max(0.0, pTo->adTotalMs[i] - pFrom->adTotalMs[i]);
    return adOut;
  }

private:
  struct StructLate
  {
    qint64 tWoke, llLateMs;
  };
  struct StructPressure
  {
    qint64 t;
    std::array<double, 3> adTotalMs;
  };

  static bool ReadSomeTotal(const char *pszFile, double &dMs)
  {
    FILE *pFile = std::fopen(pszFile, "r");
    if (pFile == nullptr)
      return false;
    char acLine[256];
    bool bFound = false;
    while (!bFound && std::fgets(acLine, sizeof acLine, pFile) != nullptr)
    {
      const char *pTotal = std::strstr(acLine, "total=");
      if (std::strncmp(acLine, "some", 4) == 0 && pTotal != nullptr)
      {
        dMs = std::strtod(pTotal + 6, nullptr) / 1000.0;
        bFound = true;
      }
    }
    std::fclose(pFile);
    return bFound;
  }

  void Run()
  {
    static const char *const apszPressure[3] = {"/proc/pressure/cpu", "/proc/pressure/memory",
                                                "/proc/pressure/io"};
    timespec sPrev{};
    clock_gettime(CLOCK_MONOTONIC, &sPrev);
    for (int iTick = 0; !m_bStop; ++iTick)
    {
      const timespec sSleep{0, kTickMs * 1000000L};
      nanosleep(&sSleep, nullptr);
      timespec sNow{};
      clock_gettime(CLOCK_MONOTONIC, &sNow);
      const qint64 llLate = (qint64(sNow.tv_sec - sPrev.tv_sec) * 1000000000LL + (sNow.tv_nsec - sPrev.tv_nsec)) /
                                1000000LL -
                            kTickMs;
      sPrev = sNow;
      const qint64 tWall = QDateTime::currentMSecsSinceEpoch();
      StructPressure sPressure{tWall, {}};
      bool bPressure = iTick % 10 == 0;
      for (size_t i = 0; bPressure && i < 3; ++i)
        bPressure = ReadSomeTotal(apszPressure[i], sPressure.adTotalMs[i]);
      std::lock_guard<std::mutex> clLock(m_clLock);
      if (llLate >= kLateMs)
        m_clLate.push_back({tWall, llLate});
      if (bPressure)
        m_clPressure.push_back(sPressure);
    }
  }

  std::thread m_clThread;
  std::atomic<bool> m_bStop{false};
  mutable std::mutex m_clLock;
  std::vector<StructLate> m_clLate;
  std::vector<StructPressure> m_clPressure;
};

void BM_RecorderReceivers(benchmark::State &state)
{
  App();
  const int iReceivers = int(state.range(0));
  const quint16 usPoints = quint16(state.range(1));
  if (iReceivers < 1 || iReceivers > kMaxReceivers)
  {
    state.SkipWithError("receivers out of range");
    return;
  }
  // One capture: a result every 100 ms. Two sweep steps: the plan allows
  // 400 ms (a block and a retune per step); the simulator retunes at once.
  const bool bOneCapture = usPoints <= 3264;
  if (IsolatedRoot().isEmpty())
  {
    state.SkipWithError("no private folder");
    return;
  }

  for (auto _ : state)
  {
    const CStillWatch clStill;
    QProcess aclSim[kMaxReceivers];
    std::vector<quint16> clPorts;
    for (int r = 0; r < iReceivers; ++r)
      clPorts.push_back(StartSimulator(aclSim[r], r));
    const auto fnRaiseSims = [&]
    {
      EnumSimScheduling eAll = SimScheduling_RealTime;
      for (int r = 0; r < iReceivers; ++r)
        eAll = std::max(eAll, SetProcessScheduling(aclSim[r].processId()));
      return eAll;
    };
    const EnumSimScheduling eSimsRaisedFirst = fnRaiseSims();
    const auto fnStopSims = [&]
    {
      for (int r = 0; r < iReceivers; ++r)
        if (aclSim[r].state() != QProcess::NotRunning)
          StopSimulator(aclSim[r]);
    };
    QByteArray aclSimOut[kMaxReceivers];
    StructSimLoss asLoss[kMaxReceivers];
    // Each simulator's counts as they came, by the wall time they were read:
    // a gap in a receiver's results is placed by what its simulator lost then.
    std::vector<std::pair<qint64, StructSimLoss>> aclHistory[kMaxReceivers];
    const auto fnLost = [&]
    {
      StructSimLoss sSum;
      for (int r = 0; r < iReceivers; ++r)
      {
        ReadLost(aclSim[r], aclSimOut[r], asLoss[r]);
        if (asLoss[r].bSeen)
          aclHistory[r].emplace_back(QDateTime::currentMSecsSinceEpoch(), asLoss[r]);
        sSum.dLost += asLoss[r].dLost;
        sSum.dBehind += asLoss[r].dBehind;
        sSum.dUnread += asLoss[r].dUnread;
        sSum.dLoopback += asLoss[r].dLoopback;
        sSum.dUnconnected += asLoss[r].dUnconnected;
        sSum.dQueuePeak = std::max(sSum.dQueuePeak, asLoss[r].dQueuePeak);
      }
      return sSum;
    };
    if (std::count(clPorts.begin(), clPorts.end(), quint16(0)) > 0)
    {
      fnStopSims();
      state.SkipWithError("a simulator program did not start");
      return;
    }

    QTemporaryDir clProgramDir, clRecordDir;
    const QString clstrProgram = clProgramDir.filePath(QStringLiteral("OndavisRecord"));
    // Another build's recorder and plug-in (a folder holding both) for an A/B
    // comparison on the same machine.
    const QString clstrOther = qEnvironmentVariable("ONDAVIS_BENCH_RECORDER_DIR");
    const QString clstrPlugin = clstrOther.isEmpty()
                                    ? QStringLiteral(ONDAVIS_THINKRF_PLUGIN)
                                    : QDir(clstrOther).filePath(QStringLiteral("OndavisDriver_thinkRF.so"));
    const QString clstrRecorder = clstrOther.isEmpty() ? QStringLiteral(ONDAVIS_RECORDER)
                                                       : QDir(clstrOther).filePath(QStringLiteral("OndavisRecord"));
    const QString clstrConfig = RecorderSettingsFile(QStringLiteral("record.zyncfg"));
    const QString clstrLocation = RecorderSettingsFile(QStringLiteral("ondavislocation.ini"));
    const quint16 usPort = FreeTcpPort();
    const QByteArray clJobs = JobsConfig(iReceivers, usPoints);
    const QByteArray clSettings = LocationSettings(usPort, clRecordDir.path(), clPorts);
    if (!QFile::copy(clstrRecorder, clstrProgram) ||
        !QFile::setPermissions(clstrProgram,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
        !QFile::copy(clstrPlugin, clProgramDir.filePath(QFileInfo(clstrPlugin).fileName())) || clJobs.isEmpty() ||
        clSettings.isEmpty() || !WriteAll(clstrConfig, clJobs) || !WriteAll(clstrLocation, clSettings))
    {
      fnStopSims();
      state.SkipWithError("the recorder could not be set up");
      return;
    }

    QProcess clRecorder;
    QByteArray clLog;
    clRecorder.setWorkingDirectory(clProgramDir.path());
    clRecorder.setProcessChannelMode(QProcess::MergedChannels);
    clRecorder.start(clstrProgram, QStringList());
    if (!clRecorder.waitForStarted(10000))
    {
      fnStopSims();
      state.SkipWithError("the recorder did not start");
      return;
    }
    const qint64 llPid = clRecorder.processId();
    CRunQueueWatch clRunQueue(llPid);
    const qint64 tRunStart = QDateTime::currentMSecsSinceEpoch();
    const auto fnWait = [&](int iMs)
    {
      QElapsedTimer clTimer;
      clTimer.start();
      while (clTimer.elapsed() < iMs && clRecorder.state() == QProcess::Running)
      {
        clRecorder.waitForReadyRead(100);
        clLog += clRecorder.readAll();
        // The simulators' pipes are read by the event loop only.
        QCoreApplication::processEvents();
        fnLost();
      }
    };
    fnWait(kWarmUpMs);
    // Threads a simulator started for its connections, likewise.
    const EnumSimScheduling eSimsRaised = std::max(fnRaiseSims(), eSimsRaisedFirst);
    std::printf("simulators: %s\n",
                eSimsRaised == SimScheduling_RealTime
                    ? qPrintable(QStringLiteral("every thread at real-time priority %1").arg(kSimulatorRealTime))
                : eSimsRaised == SimScheduling_Nice
                    ? qPrintable(QStringLiteral("every thread at nice %1").arg(kSimulatorNice))
                    : "not raised (no privilege): they share the cores as they come");

    const std::map<qint64, StructThreadCpu> clThreadsBefore = ThreadCpu(llPid);
    const double dRecBefore = ProcessCpu(llPid);
    double dSimBefore = 0.0;
    for (int r = 0; r < iReceivers; ++r)
      dSimBefore += ProcessCpu(aclSim[r].processId());
    const StructSimLoss sLostBefore = fnLost();
    StructSimLoss asWarmUp[kMaxReceivers];
    std::copy(asLoss, asLoss + kMaxReceivers, asWarmUp);
    const double dLoadStart = LoadAverage();
    const qint64 tFrom = QDateTime::currentMSecsSinceEpoch();
    const qsizetype iLogFrom = clLog.size(); // warnings of the warm-up do not count
    QElapsedTimer clWall;
    clWall.start();
    fnWait(MeasureSeconds() * 1000);
    const double dSeconds = double(clWall.nsecsElapsed()) * 1e-9;
    const qint64 tTo = QDateTime::currentMSecsSinceEpoch();
    const double dLoadEnd = LoadAverage();
    const double dRecCpu = ProcessCpu(llPid) - dRecBefore;
    double dSimCpu = -dSimBefore;
    for (int r = 0; r < iReceivers; ++r)
      dSimCpu += ProcessCpu(aclSim[r].processId());
    const std::map<qint64, StructThreadCpu> clThreadsAfter = ThreadCpu(llPid);
    // The newest report may lag by one interval: let the next one come.
    fnWait(300);
    const StructSimLoss sLostAfter = fnLost();
    const double dSimLost = sLostAfter.dLost - sLostBefore.dLost;
    const double dSimBehind = sLostAfter.dBehind - sLostBefore.dBehind;
    const bool bRan = clRecorder.state() == QProcess::Running;
    // Results measured at the end of the window are still on their way.
    fnWait(2000);
    const qsizetype iLogTo = clLog.size();
    // The whole run's losses, warm-up included, before the recorder goes:
    // once it has, the simulators stream into closed connections.
    fnLost();
    StructSimLoss asRun[kMaxReceivers];
    std::copy(asLoss, asLoss + kMaxReceivers, asRun);

    clRunQueue.Stop();
    // The recorder first, so that its driver sees its receivers to the end.
    CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit"));
    if (!clRecorder.waitForFinished(60000))
    {
      clRecorder.kill();
      clRecorder.waitForFinished(10000);
    }
    clLog += clRecorder.readAll();
    fnStopSims();
    QFile::remove(clstrConfig);
    QFile::remove(clstrLocation);
    if (!bRan)
    {
      std::fprintf(stderr, "%s\n", clLog.constData());
      state.SkipWithError("the recorder ended during the run");
      return;
    }

    // Results per receiver, by the times they were measured at.
    std::map<quint32, std::vector<qint64>> clTimes;
    int iBadFiles = 0;
    for (const QString &clstrName : QDir(clRecordDir.path()).entryList(QDir::Files, QDir::Name))
    {
      CCardevoFileFormat clReader;
      StructMonitorHeader stHeader{};
      if (!clReader.Open_Read(QDir(clRecordDir.path()).filePath(clstrName), &stHeader, 0).isEmpty())
      {
        ++iBadFiles;
        continue;
      }
      auto pstRecord = BlankRecord(MonitorFileFormat_None);
      uint8_t ucResult = MONITOR_STREAM_OK;
      while ((ucResult = clReader.Read_Next(*pstRecord)) == MONITOR_STREAM_OK)
      {
        if (pstRecord->eKind != MonitorFileFormat_Measurement)
          continue;
        const StructMonitorMeasurement &stMeas = pstRecord->stMeasurement;
        if (stMeas.stSpectrum.ulValueCount != usPoints)
          continue;
        if (stMeas.tMeasureTime >= tFrom && stMeas.tMeasureTime < tTo)
          clTimes[stMeas.ulSdrNr].push_back(stMeas.tMeasureTime);
      }
      if (ucResult != MONITOR_STREAM_END)
        ++iBadFiles;
    }
    double dMin = 1e18, dMax = 0.0, dSum = 0.0, dMedianMs = 0.0, dLongestMs = 0.0;
    // A gap: results further apart than 1.5 times the receiver's median
    // period, the window's edges counted as results (a receiver that began
    // late or stopped early has a gap there; one with none, the whole window).
    struct StructGap
    {
      int iRx;
      qint64 tA, tB;
    };
    std::vector<StructGap> clGaps;
    for (int r = 0; r < iReceivers; ++r)
    {
      std::vector<qint64> &clRx = clTimes[SdrNr(r)];
      std::sort(clRx.begin(), clRx.end());
      std::vector<double> clPeriods;
      for (size_t i = 1; i < clRx.size(); ++i)
        clPeriods.push_back(double(clRx[i] - clRx[i - 1]));
      std::sort(clPeriods.begin(), clPeriods.end());
      const double dMedian = clPeriods.empty() ? 0.0 : clPeriods[clPeriods.size() / 2];
      std::printf("receiver %d: %zu results, median period %.0f ms, longest %.0f ms\n", r, clRx.size(), dMedian,
                  clPeriods.empty() ? 0.0 : clPeriods.back());
      const double dLimit = 1.5 * (dMedian > 0.0 ? dMedian : 100.0);
      std::vector<qint64> clEdged{tFrom};
      clEdged.insert(clEdged.end(), clRx.begin(), clRx.end());
      clEdged.push_back(tTo);
      for (size_t i = 1; i < clEdged.size(); ++i)
        if (double(clEdged[i] - clEdged[i - 1]) > dLimit)
          clGaps.push_back({r, clEdged[i - 1], clEdged[i]});
      dMedianMs = std::max(dMedianMs, dMedian);
      dLongestMs = std::max(dLongestMs, clPeriods.empty() ? 0.0 : clPeriods.back());
      dMin = std::min(dMin, double(clRx.size()));
      dMax = std::max(dMax, double(clRx.size()));
      dSum += double(clRx.size());
    }
    const double dExpected = double(tTo - tFrom) / (bOneCapture ? 100.0 : std::max(dMedianMs, 1.0));
    // Every gap placed: when, how long, on how many receivers at once, and
    // what its simulator lost around it (reports come every 200 ms, and a
    // simulator that fell behind tells its loss once it runs again; on a busy
    // machine its report and this program's reading of it come late, so the
    // count runs to 1.5 s after the gap). A gap whose simulator lost nothing
    // is the recorder's: the samples came and no result was made of them.
    const int iGaps = int(clGaps.size());
    int iGapsRecorder = 0, iGapsShown = 0, iGapsStill = 0;
    // The idle thread's late wake-ups say the whole machine stood still only
    // where it had cores to spare; on a busy one they are its queue.
    const bool bCoresToSpare = std::max(dLoadStart, dLoadEnd) < double(QThread::idealThreadCount());
    const auto fnStoodStill = [&](qint64 llLateMs) { return bCoresToSpare && llLateMs >= 2 * CStillWatch::kLateMs; };
    // The longest run-queue wait of each kind of the recorder's threads ending
    // in [tA, tB]: "~" where it may be several waits summed.
    const auto fnPrintWaits = [&](const char *pszWhat, qint64 tA, qint64 tB)
    {
      std::printf("%s:", pszWhat);
      for (const auto &[clstrName, r] : clRunQueue.LongestIn(tA, tB))
        std::printf(" %s %s%.0f ms (%d of %.0f ms or more)", clstrName.isEmpty() ? "?" : qPrintable(clstrName),
                    r.bExact ? "" : "~", r.dMs, r.iLong, CRunQueueWatch::kWaitMs);
      std::printf("\n");
    };
    // Every loss on the recorder's side that a simulator reported (it did not
    // read: its receive queue was full), with the threads' waits before it.
    {
      int iShown = 0;
      for (int r = 0; r < iReceivers; ++r)
        for (size_t i = 1; i < aclHistory[r].size(); ++i)
        {
          const auto &[tPrev, sPrev] = aclHistory[r][i - 1];
          const auto &[tNow, sNow] = aclHistory[r][i];
          if (sNow.dUnread <= sPrev.dUnread || ++iShown > 40)
            continue;
          std::printf("unread: simulator %d, %.0f samples the recorder did not read, reported %s..%s (%.1f s "
                      "into the run)\n",
                      r, sNow.dUnread - sPrev.dUnread,
                      qPrintable(QDateTime::fromMSecsSinceEpoch(tPrev).toString(QStringLiteral("HH:mm:ss.zzz"))),
                      qPrintable(QDateTime::fromMSecsSinceEpoch(tNow).toString(QStringLiteral("HH:mm:ss.zzz"))),
                      double(tNow - tRunStart) / 1000.0);
          fnPrintWaits("  longest run-queue waits in the 1.5 s before", tPrev - 1500, tNow);
        }
    }
    fnPrintWaits("run-queue waits, warm-up", tRunStart, tFrom);
    fnPrintWaits("run-queue waits, window", tFrom, tTo + 2300);
    {
      std::printf("run queue's share of the time the threads wanted a CPU:");
      for (const auto &[clstrName, dShare] : clRunQueue.QueueShare())
        std::printf(" %s %.1f%%", clstrName.isEmpty() ? "?" : qPrintable(clstrName), dShare * 100.0);
      std::printf("\n");
    }
    {
      const auto fnLossAt = [&](int r, qint64 t, bool bAfter)
      {
        const auto &clHist = aclHistory[r];
        if (clHist.empty())
          return StructSimLoss{};
        if (bAfter)
        {
          for (const auto &[tRead, sLoss] : clHist)
            if (tRead >= t)
              return sLoss;
          return clHist.back().second;
        }
        StructSimLoss sFound = clHist.front().second;
        for (const auto &[tRead, sLoss] : clHist)
          if (tRead <= t)
            sFound = sLoss;
        return sFound;
      };
      for (const StructGap &sGap : clGaps)
      {
        const StructSimLoss sLoss = fnLossAt(sGap.iRx, sGap.tB + 1500, true) - fnLossAt(sGap.iRx, sGap.tA - 300, false);
        std::set<int> clTogether;
        for (const StructGap &s : clGaps)
          if (s.tA < sGap.tB && sGap.tA < s.tB)
            clTogether.insert(s.iRx);
        const int iTogether = int(clTogether.size());
        const bool bRecorder = sLoss.dLost <= 0.0;
        iGapsRecorder += bRecorder ? 1 : 0;
        // The machine around the gap: did every process stand still, and
        // what did the kernel's tasks wait for?
        const auto [llStillMs, iStillTimes] = clStill.LateIn(sGap.tA - 300, sGap.tB + 300);
        const std::array<double, 3> adStall = clStill.PressureIn(sGap.tA, sGap.tB);
        iGapsStill += bRecorder && fnStoodStill(llStillMs) ? 1 : 0;
        if (++iGapsShown <= 40)
          std::printf("gap: receiver %d, no result from %s to %s (%lld ms, %.1f s into the window), %d of %d "
                      "receivers in a gap then; its simulator lost: own lag %.0f, did not read %.0f, loopback %.0f, "
                      "no connection %.0f, other %.0f; the machine: this program's idle thread woke up to %lld ms "
                      "late (%d times), tasks stalled on cpu %.0f ms, memory %.0f ms, io %.0f ms%s\n",
                      sGap.iRx,
                      qPrintable(QDateTime::fromMSecsSinceEpoch(sGap.tA).toString(QStringLiteral("HH:mm:ss.zzz"))),
                      qPrintable(QDateTime::fromMSecsSinceEpoch(sGap.tB).toString(QStringLiteral("HH:mm:ss.zzz"))),
                      static_cast<long long>(sGap.tB - sGap.tA), double(sGap.tA - tFrom) / 1000.0, iTogether,
                      iReceivers, sLoss.dBehind, sLoss.dUnread, sLoss.dLoopback, sLoss.dUnconnected, sLoss.Other(),
                      static_cast<long long>(llStillMs), iStillTimes, adStall[0], adStall[1], adStall[2],
                      bRecorder ? " -> nothing lost at the simulator: the recorder's side" : "");
        if (iGapsShown <= 40)
          fnPrintWaits("  longest run-queue waits around it", sGap.tA - 1000, sGap.tB);
      }
      if (iGapsShown > 40)
        std::printf("gap: %d more not shown\n", iGapsShown - 40);
    }
    const auto [llStillMs, iStillTimes] = clStill.LateIn(tFrom, tTo);
    const std::array<double, 3> adStall = clStill.PressureIn(tFrom, tTo);
    std::printf("the machine in the window: this program's idle thread (%d ms naps) woke %d times %lld ms or more "
                "late, at most %lld ms; tasks stalled on cpu %.0f ms, memory %.0f ms, io %.0f ms%s\n",
                CStillWatch::kTickMs, iStillTimes, static_cast<long long>(CStillWatch::kLateMs),
                static_cast<long long>(llStillMs), adStall[0], adStall[1], adStall[2],
                clStill.HasPressure() ? "" : " (the kernel keeps no pressure counts here)");
    // Results the recorder itself reported as late or dropped: its warnings
    // "N results were late or dropped" and "N driver results and M driver
    // events were dropped"; other lines about drops or losses count one each.
    int iWarnings = 0;
    const QRegularExpression clLate(QStringLiteral("(\\d+) results were late or dropped"));
    const QRegularExpression clQueue(QStringLiteral("(\\d+) driver results and \\d+ driver events were dropped"));
    // The recorder prints each message twice, once behind its program name:
    // only those copies count when there are any.
    const QList<QByteArray> clLines = clLog.mid(iLogFrom, iLogTo - iLogFrom).split('\n');
    const bool bNamed = std::any_of(clLines.begin(), clLines.end(),
                                    [](const QByteArray &cl) { return cl.startsWith("OndavisRecord "); });
    for (const QByteArray &clLine : clLines)
    {
      if (bNamed && !clLine.startsWith("OndavisRecord "))
        continue;
      const QString clstrLine = QString::fromUtf8(clLine);
      const QRegularExpressionMatch clLateMatch = clLate.match(clstrLine);
      const QRegularExpressionMatch clQueueMatch = clQueue.match(clstrLine);
      if (clLateMatch.hasMatch())
        iWarnings += clLateMatch.captured(1).toInt();
      else if (clQueueMatch.hasMatch())
        iWarnings += std::max(1, clQueueMatch.captured(1).toInt());
      else if (clLine.contains("dropped") || clLine.contains("can not keep up") || clLine.contains("lost"))
        ++iWarnings;
    }

    // Samples the driver dropped at its full ring, the warm-up included.
    double dRingDropped = 0.0;
    {
      const QRegularExpression clRingFull(QStringLiteral("(\\d+) samples dropped because the sample ring was full"));
      const QList<QByteArray> clAll = clLog.split('\n');
      const bool bAllNamed =
          std::any_of(clAll.begin(), clAll.end(), [](const QByteArray &cl) { return cl.startsWith("OndavisRecord "); });
      for (const QByteArray &clLine : clAll)
      {
        const QRegularExpressionMatch clMatch = clRingFull.match(QString::fromUtf8(clLine));
        if (clMatch.hasMatch() && (!bAllNamed || clLine.startsWith("OndavisRecord ")))
          dRingDropped += clMatch.captured(1).toDouble();
      }
    }
    // Each simulator's lost samples by side, warm-up and window apart (the
    // window runs on to the recorder's quit, its last 2 s included).
    std::printf("\nlost samples per simulator (warm-up | window): own lag, recorder did not read, loopback, no "
                "connection, other; kernel send queue peak\n");
    bool bAllSeen = true;
    for (int r = 0; r < iReceivers; ++r)
    {
      const StructSimLoss &sW = asWarmUp[r];
      const StructSimLoss sM = asRun[r] - asWarmUp[r];
      bAllSeen = bAllSeen && asRun[r].bSeen;
      std::printf("  sim %d: %.0f %.0f %.0f %.0f %.0f | %.0f %.0f %.0f %.0f %.0f; %.1f MB; late flushes %.0f%s\n", r,
                  sW.dBehind, sW.dUnread, sW.dLoopback, sW.dUnconnected, sW.Other(), sM.dBehind, sM.dUnread,
                  sM.dLoopback, sM.dUnconnected, sM.Other(), asRun[r].dQueuePeak / 1e6, asRun[r].dLateFlushes,
                  asRun[r].bSeen ? "" : " (no report)");
    }
    StructSimLoss sRun;
    for (int r = 0; r < iReceivers; ++r)
    {
      sRun.dLost += asRun[r].dLost;
      sRun.dBehind += asRun[r].dBehind;
      sRun.dUnread += asRun[r].dUnread;
      sRun.dLoopback += asRun[r].dLoopback;
      sRun.dUnconnected += asRun[r].dUnconnected;
      sRun.dQueuePeak = std::max(sRun.dQueuePeak, asRun[r].dQueuePeak);
    }

    const double dEngine = EngineCpuPerDataSecond();
    const double dRead = ReadCpuPerDataSecond();
    const double dRecv = RecvCpuPerDataSecond();
    const double dRecPerRx = dRecCpu * 1000.0 / dSeconds / iReceivers;

    std::printf("\n%d receivers, %u levels, %.1f s measured; per receiver results %.0f..%.0f of %.1f expected "
                "(%s), median period %.0f ms, longest %.0f ms\n",
                iReceivers, unsigned(usPoints), dSeconds, dMin, dMax, dExpected,
                bOneCapture ? "100 ms each" : "at the median period", dMedianMs, dLongestMs);
    std::printf("%-8s %-16s %12s  %s\n", "tid", "thread", "cpu_ms_per_s", "scheduling");
    std::map<QString, std::pair<int, double>> clByName;
    for (const auto &[llTid, sAfter] : clThreadsAfter)
    {
      const auto it = clThreadsBefore.find(llTid);
      const double dCpu = sAfter.dCpu - (it == clThreadsBefore.end() ? 0.0 : it->second.dCpu);
      auto &rGroup = clByName[sAfter.clstrName];
      ++rGroup.first;
      rGroup.second += dCpu;
      if (dCpu * 1000.0 / dSeconds >= 1.0)
        std::printf("%-8lld %-16s %12.1f  %s\n", llTid, qPrintable(sAfter.clstrName), dCpu * 1000.0 / dSeconds,
                    qPrintable(sAfter.clstrScheduling));
    }
    std::printf("by name (threads, cpu_ms_per_s):\n");
    for (const auto &[clstrName, rGroup] : clByName)
      std::printf("  %-16s %3d %10.1f\n", qPrintable(clstrName), rGroup.first, rGroup.second * 1000.0 / dSeconds);
    std::printf("recorder %.1f ms/s (%.1f per receiver), engine alone %.1f ms/s per receiver, simulators %.1f ms/s\n",
                dRecCpu * 1000.0 / dSeconds, dRecPerRx, dEngine * 1000.0, dSimCpu * 1000.0 / dSeconds);
    std::printf("floor per receiver %.1f ms/s: engine %.1f, one read of the samples %.1f, kernel socket copy %.1f; "
                "load %.1f at the start, %.1f at the end\n",
                (dEngine + dRead + dRecv) * 1000.0, dEngine * 1000.0, dRead * 1000.0, dRecv * 1000.0, dLoadStart,
                dLoadEnd);
    if (iWarnings > 0 || iBadFiles > 0 || iGaps > 0 || dSum <= 0.0 || dMin < dExpected - 2.0)
      std::printf("recorder log:\n%s\n", clLog.constData());
    std::fflush(stdout);

    state.counters["results_per_rx"] = dSum / iReceivers;
    state.counters["expected_per_rx"] = dExpected;
    state.counters["gaps"] = iGaps;
    state.counters["gaps_recorder_side"] = iGapsRecorder;
    state.counters["gaps_machine_still"] = iGapsStill;
    state.counters["machine_still_ms"] = double(llStillMs);
    state.counters["median_period_ms"] = dMedianMs;
    state.counters["longest_period_ms"] = dLongestMs;
    state.counters["sim_lost_samples"] = dSimLost;
    state.counters["sim_behind_samples"] = dSimBehind;
    state.counters["run_sim_lag_samples"] = sRun.dBehind;
    state.counters["run_unread_samples"] = sRun.dUnread;
    state.counters["run_loopback_samples"] = sRun.dLoopback;
    state.counters["run_unconnected_samples"] = sRun.dUnconnected;
    state.counters["run_other_lost_samples"] = sRun.Other();
    state.counters["sim_queue_peak_mb"] = sRun.dQueuePeak / 1e6;
    state.counters["ring_dropped_samples"] = dRingDropped;
    state.counters["warnings"] = iWarnings;
    state.counters["bad_files"] = iBadFiles;
    state.counters["rec_cpu_ms_per_s"] = dRecCpu * 1000.0 / dSeconds;
    state.counters["rec_cpu_ms_per_s_rx"] = dRecPerRx;
    state.counters["engine_ms_per_s_rx"] = dEngine * 1000.0;
    state.counters["engine_share"] = dRecPerRx > 0.0 ? dEngine * 1000.0 / dRecPerRx : 0.0;
    state.counters["sim_cpu_ms_per_s"] = dSimCpu * 1000.0 / dSeconds;
    state.counters["read_ms_per_s_rx"] = dRead * 1000.0;
    state.counters["recv_ms_per_s_rx"] = dRecv * 1000.0;
    state.counters["floor_ms_per_s_rx"] = (dEngine + dRead + dRecv) * 1000.0;
    state.counters["load_start"] = dLoadStart;
    state.counters["load_end"] = dLoadEnd;
    state.counters["drops"] = iGaps + iWarnings;
    state.counters["sim_realtime"] = eSimsRaised == SimScheduling_RealTime ? kSimulatorRealTime : 0;
    state.counters["sim_nice"] = eSimsRaised == SimScheduling_Nice ? kSimulatorNice : 0;
    {
      const std::map<QString, CRunQueueWatch::StructLongest> clWaits = clRunQueue.LongestIn(tRunStart, tTo + 2300);
      const auto fnLongest = [&](const char *pszName)
      {
        const auto it = clWaits.find(QString::fromLatin1(pszName));
        return it == clWaits.end() ? 0.0 : it->second.dMs;
      };
      state.counters["wait_socket_ms"] = fnLongest("QTcpSocketEx");
      state.counters["wait_device_ms"] = fnLongest("QSdrMeasThread");
    }
    std::printf("%d receivers: %.1f ms/s CPU per receiver (floor %.1f), results per receiver %.0f..%.0f of %.1f "
                "expected, drops %d (gaps %d, recorder reports %d); in the window the simulators lost %.0f samples, "
                "%.0f to their own lag; over the whole run (warm-up included) %.0f to their own lag, %.0f the "
                "recorder did not read, %.0f on the loopback, %.0f without a connection, %.0f other; the recorder's "
                "rings dropped %.0f; load %.1f..%.1f\n",
                iReceivers, dRecPerRx, (dEngine + dRead + dRecv) * 1000.0, dMin, dMax, dExpected, iGaps + iWarnings,
                iGaps, iWarnings, dSimLost, dSimBehind, sRun.dBehind, sRun.dUnread, sRun.dLoopback, sRun.dUnconnected,
                sRun.Other(), dRingDropped, dLoadStart, dLoadEnd);
    std::fflush(stdout);
    // A run that recorded less than its window holds measured nothing worth
    // a figure: one result may fall on either edge of the window. Every
    // verdict on losses counts the warm-up.
    if (dSum <= 0.0)
      state.SkipWithError("no results recorded (did the recorder refuse the jobs? see its log above)");
    else if (!bAllSeen)
      state.SkipWithError("a simulator never reported its counts: its losses are unknown");
    else if (sRun.dUnread > 0.0)
      state.SkipWithError("the recorder did not read a stream in time and its simulator lost samples (see the "
                          "table above; the warm-up counts)");
    else if (sRun.dUnconnected > 0.0)
      state.SkipWithError("a simulator streamed without a data connection and lost samples");
    else if (sRun.dLoopback > 0.0 || sRun.Other() > 0.0)
      state.SkipWithError(
          "samples were lost on the loopback (sent, not acknowledged by the recorder's kernel: late softirq or a "
          "reader stopped in the middle of a read)");
    else if (sRun.dBehind > 0.0)
      state.SkipWithError(fnStoodStill(clStill.LateIn(0, std::numeric_limits<qint64>::max()).first)
                              ? "a simulator fell behind its own pace and dropped samples: the whole machine stood "
                                "still (this program's idle thread woke late; see the gaps above), which says "
                                "nothing of the recorder"
                              : "a simulator fell behind its own pace and dropped samples: the machine was too busy "
                                "for this run, which says nothing of the recorder");
    else if (dRingDropped > 0.0)
      state.SkipWithError("the recorder's sample ring was full and dropped samples: its measurement fell behind "
                          "the stream (see its log above)");
    else if (iGapsRecorder > 0)
      state.SkipWithError(iGapsStill == iGapsRecorder
                              ? "results are missing where no simulator lost a sample, while the whole machine "
                                "stood still (this program's idle thread woke late; see the gaps above)"
                              : "results are missing where no simulator lost a sample: the recorder's side stalled "
                                "(see the gaps above)");
    else if (dMin < dExpected - 2.0)
      state.SkipWithError("a receiver recorded fewer results than expected");
    else if (iBadFiles > 0)
      state.SkipWithError("a measurement file could not be read to its end");
  }
}
BENCHMARK(BM_RecorderReceivers)
    ->ArgNames({"rx", "levels"})
    ->Args({1, 3264})
    ->Args({2, 3264})
    ->Args({4, 3264})
    ->Args({8, 3264})
    ->Args({4, 4096})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
} // namespace
