// TCP link: records per second of 4096-level spectra from a server to a
// client over 127.0.0.1 (plain frames, and zstd blocks as the recorder sends
// them), next to a plain QTcpSocket pair pumping the very frame bytes: as
// they are for the plain link, and for the compressing link each record's
// frame packed at the link's zstd level, sent behind a length and unpacked
// by the receiver, so that both sides do the same zstd work. The two
// alternate round by round in one run, so both see the same machine load.
// x_socket (the plain pair's time / the link's) is what encoding, CRCs, the
// buffers and decoding cost on top of the socket (and zstd), with its lowest
// and highest round.
// Both ends of either side run on this thread, so the pair is timed by this
// thread's CPU time (the kernel's part of a loopback send is mostly done in
// the sender's system call, and so counted too). By the wall clock, each
// batch's wait in the event loop for the peer's bytes lost the core on a busy
// machine and cost a scheduling delay per wake-up, which swamped the plain
// pair's rounds of a few milliseconds (x_socket for plain frames 0.04 in one
// run, 0.30 in the next at load 25-30 on 8 cores).
#include "QOndavisNetCom.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include "BenchPairs.h"
#include "BenchQtMain.h"
#include "BenchSpectra.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <zstd.h>

namespace
{
constexpr int kRecords = 256;
constexpr int kBatch = 32; // records written before the client catches up
constexpr int64_t kStart = 1700000000000;

const std::vector<std::unique_ptr<StructMonitorFileFormat>> &Spectra()
{
  static const auto s_clSpectra = MakeBenchSpectra(kRecords, kStart);
  return s_clSpectra;
}

// Runs the event loop until fnDone. It sleeps while nothing is ready, so
// the thread's CPU time holds the work and not a wait for the kernel; the
// timer wakes it so that a transfer that stalls fails instead of hanging.
template <typename Done> bool Spin(Done fnDone)
{
  QTimer clWake;
  clWake.start(50);
  const QDeadlineTimer clDeadline(30000);
  while (!fnDone() && !clDeadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return fnDone();
}

// The link side of the pair: a server and a client of the record link over
// 127.0.0.1; Batch writes kBatch records and waits until the client has them.
struct StructLinkSide
{
  QOndavisNetCom clServer;
  QOndavisNetCom clClient;
  int64_t llReceived = 0;
  int64_t llSent = 0;
  size_t nNext = 0;
  bool bBlock = false;
  QString clstrError;

  explicit StructLinkSide(uint32_t ulFlags)
  {
    const StructMonitorHeader stHeader{};
    quint16 usPort = 0;
    {
      QTcpServer clProbe;
      if (!clProbe.listen(QHostAddress::LocalHost, 0))
      {
        clstrError = QStringLiteral("no free port");
        return;
      }
      usPort = clProbe.serverPort();
    }
    clServer.Set_Address(QStringLiteral("TCPSERVER::%1").arg(usPort));
    clstrError = clServer.Open_Write(QString(), &stHeader, ulFlags);
    if (!clstrError.isEmpty())
      return;
    clClient.Set_Address(QStringLiteral("TCP:127.0.0.1:%1").arg(usPort));
    QObject::connect(&clClient, &CVirtualMonitorFileFormat::Signal_Read_NewData, &clClient, [this] { Drain(); });
    clClient.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
    if (!clClient.Open_Read(QString(), nullptr, 21).isEmpty() || !Spin([&]() { return bBlock; }))
      clstrError = QStringLiteral("client not served");
  }

  void Drain()
  {
    auto pRecord = std::make_unique<StructMonitorFileFormat>();
    while (clClient.Read_Next(*pRecord) == MONITOR_STREAM_OK)
    {
      if (pRecord->eKind == MonitorFileFormat_Measurement)
        ++llReceived;
      else if (pRecord->eKind == MonitorFileFormat_Block && pRecord->stBlock.ucStart == 0)
        bBlock = true;
    }
  }

  bool Batch()
  {
    const auto &clSpectra = Spectra();
    for (int i = 0; i < kBatch; ++i)
    {
      clServer.Write_Object(*clSpectra[nNext]);
      nNext = (nNext + 1) % clSpectra.size();
    }
    llSent += kBatch;
    return Spin([&]() { return llReceived >= llSent; });
  }
};

// The frames of the records one by one, as the link encodes them.
const std::vector<QByteArray> &RecordFrames()
{
  static const std::vector<QByteArray> s_clFrames = []
  {
    std::vector<QByteArray> clOut;
    std::vector<uint8_t> clBuffer(64 * 1024);
    for (const auto &pRecord : Spectra())
    {
      const uint32_t ulLength = Record_Encode_ByKind(*pRecord, clBuffer.data(), uint32_t(clBuffer.size()));
      if (Record_Result_IsOk(ulLength))
        clOut.emplace_back(reinterpret_cast<const char *>(clBuffer.data()), qsizetype(ulLength));
    }
    return clOut;
  }();
  return s_clFrames;
}

// The frames a link without compression puts on the wire.
const QByteArray &Frames()
{
  static const QByteArray s_clFrames = []
  {
    QByteArray clOut;
    for (const QByteArray &clFrame : RecordFrames())
      clOut.append(clFrame);
    return clOut;
  }();
  return s_clFrames;
}

// The plain side: the same frame bytes through a plain socket pair, kBatch
// records' worth per batch. With a zstd level (iLevel > 0) it does the zstd
// work the compressing link does: each record's frame compressed on its own
// at that level (the link packs and sends every record as it is written),
// sent behind a 4-byte length, and unpacked by the receiver.
struct StructRawSide
{
  QTcpServer clListener;
  QTcpSocket clSender;
  std::unique_ptr<QTcpSocket> pReceiver;
  qint64 llReceived = 0; // frame bytes, unpacked where packed
  qint64 llSent = 0;
  qint64 llOffset = 0;
  QByteArray clSink;
  QString clstrError;
  int iLevel = 0;
  size_t nNext = 0;
  ZSTD_CCtx *pCompress = nullptr;
  ZSTD_DCtx *pDecompress = nullptr;
  std::vector<char> clPacked;
  std::vector<char> clUnpacked;
  QByteArray clPending;
  bool bCorrupt = false;

  explicit StructRawSide(int iZstdLevel) : iLevel(iZstdLevel)
  {
    if (iLevel > 0)
    {
      pCompress = ZSTD_createCCtx();
      pDecompress = ZSTD_createDCtx();
      clPacked.resize(4 + ZSTD_compressBound(64 * 1024));
      clUnpacked.resize(64 * 1024);
    }
    if (!clListener.listen(QHostAddress::LocalHost, 0))
    {
      clstrError = QStringLiteral("no free port");
      return;
    }
    clSender.connectToHost(QHostAddress::LocalHost, clListener.serverPort());
    if (!Spin([&]() { return clListener.hasPendingConnections() && clSender.state() == QAbstractSocket::ConnectedState; }))
    {
      clstrError = QStringLiteral("no connection");
      return;
    }
    pReceiver.reset(clListener.nextPendingConnection());
    if (iLevel > 0)
      QObject::connect(pReceiver.get(), &QIODevice::readyRead, pReceiver.get(), [this]() { Unpack(); });
    else
      QObject::connect(pReceiver.get(), &QIODevice::readyRead, pReceiver.get(),
                       [this]()
                       {
                         clSink = pReceiver->readAll();
                         llReceived += clSink.size();
                       });
  }

  ~StructRawSide()
  {
    ZSTD_freeCCtx(pCompress);
    ZSTD_freeDCtx(pDecompress);
  }

  void Unpack()
  {
    clPending.append(pReceiver->readAll());
    qsizetype nPos = 0;
    while (clPending.size() - nPos >= 4)
    {
      const auto *p = reinterpret_cast<const uint8_t *>(clPending.constData() + nPos);
      const qsizetype nLength = qsizetype((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
      if (clPending.size() - nPos - 4 < nLength)
        break;
      const size_t nResult =
          ZSTD_decompressDCtx(pDecompress, clUnpacked.data(), clUnpacked.size(), p + 4, size_t(nLength));
      if (ZSTD_isError(nResult))
        bCorrupt = true;
      else
        llReceived += qint64(nResult);
      nPos += 4 + nLength;
    }
    clPending.remove(0, nPos);
  }

  bool Batch()
  {
    if (iLevel > 0)
      return PackedBatch();
    const QByteArray &clFrames = Frames();
    qint64 llBatch = kBatch * (clFrames.size() / kRecords);
    while (llBatch > 0)
    {
      const qint64 llCount = std::min(llBatch, clFrames.size() - llOffset);
      clSender.write(clFrames.constData() + llOffset, llCount);
      llOffset = (llOffset + llCount) % clFrames.size();
      llBatch -= llCount;
      llSent += llCount;
    }
    return Spin([&]() { return llReceived >= llSent; });
  }

  bool PackedBatch()
  {
    const std::vector<QByteArray> &clFrames = RecordFrames();
    for (int i = 0; i < kBatch; ++i)
    {
      const QByteArray &clFrame = clFrames[nNext];
      nNext = (nNext + 1) % clFrames.size();
      const size_t nPacked = ZSTD_compressCCtx(pCompress, clPacked.data() + 4, clPacked.size() - 4,
                                               clFrame.constData(), size_t(clFrame.size()), iLevel);
      if (ZSTD_isError(nPacked))
        return false;
      for (int b = 0; b < 4; ++b)
        clPacked[size_t(b)] = char(uint8_t(nPacked >> (24 - 8 * b)));
      clSender.write(clPacked.data(), qint64(4 + nPacked));
      llSent += clFrame.size();
    }
    return Spin([&]() { return bCorrupt || llReceived >= llSent; }) && !bCorrupt;
  }
};

constexpr int kRounds = 15;
constexpr int kBatchesPerRound = 8;

// A: the record link with the given server open flags (0 plain frames, 29
// zstd blocks as the recorder sends them); B: the plain socket pair, with
// zstd at the link's level when the link compresses. Both sides and their
// peers run on this thread's event loop: timed by its CPU time.
StructPairTimes MeasureLink(uint32_t ulFlags, QString &clstrError)
{
  StructLinkSide stLink(ulFlags);
  StructRawSide stRaw((ulFlags & CARDEVO_FLAG_BLOCKS) != 0 ? CARDEVO_DEFAULT_ZSTD_LEVEL : 0);
  clstrError = !stLink.clstrError.isEmpty() ? stLink.clstrError : stRaw.clstrError;
  if (!clstrError.isEmpty())
    return {};
  bool bOk = true;
  const StructPairTimes st = TimePair(
      kRounds,
      [&]
      {
        for (int i = 0; i < kBatchesPerRound && bOk; ++i)
          bOk = stLink.Batch();
      },
      [&]
      {
        for (int i = 0; i < kBatchesPerRound && bOk; ++i)
          bOk = stRaw.Batch();
      },
      EnumPairClock::ThreadCpu);
  if (!bOk)
  {
    clstrError = QStringLiteral("records lost");
    return {};
  }
  return st;
}

void ReportLink(benchmark::State &clState, bool bLink)
{
  const uint32_t ulFlags = uint32_t(clState.range(0));
  QString clstrError;
  const StructPairTimes &st =
      BenchPair("link/" + std::to_string(ulFlags), bLink, [&] { return MeasureLink(ulFlags, clstrError); });
  if (st.adA.empty())
  {
    clState.SkipWithError(clstrError.isEmpty() ? "link failed" : clstrError.toStdString().c_str());
    return;
  }
  clState.SetLabel(ulFlags & CARDEVO_FLAG_BLOCKS ? "thread CPU time; both sides zstd" : "thread CPU time");
  ReportPairSide(clState, st, bLink, "x_socket");
  clState.SetItemsProcessed(clState.iterations() * kBatchesPerRound * kBatch);
  clState.counters["records_per_batch"] = kBatch;
}

// Argument: server open flags. x_socket = the plain socket's time / the
// link's for the same records (with the same zstd work at 29).
void BM_LinkServerToClient(benchmark::State &clState)
{
  ReportLink(clState, true);
}
void BM_RawSocketPump(benchmark::State &clState)
{
  ReportLink(clState, false);
}
BENCHMARK(BM_LinkServerToClient)->Arg(0)->Arg(29)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSocketPump)->Arg(0)->Arg(29)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  return RunQtBenchmarks<QCoreApplication>(argc, argv);
}
