// TCP link: records per second of 4096-level spectra from a server to a
// client over 127.0.0.1 (plain frames, and zstd blocks as the recorder sends
// them), next to a plain QTcpSocket pair pumping the very frame bytes; the two
// alternate round by round in one run, so both see the same machine load.
// x_socket (the plain pair's time / the link's) is what encoding, CRCs, the
// buffers and decoding cost on top of the socket, with its lowest and highest
// round. On a busy machine x_socket still moves far more than 20 % between
// runs (plain frames: 0.04 in one run, 0.30 in the next at load 25-30 on 8
// cores): each batch waits in the event loop for the peer's bytes, and a wait
// that loses the core costs a scheduling delay per wake-up, not per byte; the
// plain pair's rounds are a few milliseconds, so such delays swamp them. Read
// it on a quiet machine.
#include "QOndavisNetCom.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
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

// The frames a link without compression puts on the wire.
const QByteArray &Frames()
{
  static const QByteArray s_clFrames = []
  {
    QByteArray clOut;
    std::vector<uint8_t> clBuffer(64 * 1024);
    for (const auto &pRecord : Spectra())
    {
      const uint32_t ulLength = Record_Encode_ByKind(*pRecord, clBuffer.data(), uint32_t(clBuffer.size()));
      if (Record_Result_IsOk(ulLength))
        clOut.append(reinterpret_cast<const char *>(clBuffer.data()), qsizetype(ulLength));
    }
    return clOut;
  }();
  return s_clFrames;
}

template <typename Done> bool Spin(Done fnDone)
{
  for (int i = 0; i < 1000000 && !fnDone(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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

// The raw side: the same frame bytes through a plain socket pair, kBatch
// records' worth per batch.
struct StructRawSide
{
  QTcpServer clListener;
  QTcpSocket clSender;
  std::unique_ptr<QTcpSocket> pReceiver;
  qint64 llReceived = 0;
  qint64 llSent = 0;
  qint64 llOffset = 0;
  QByteArray clSink;
  QString clstrError;

  StructRawSide()
  {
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
    QObject::connect(pReceiver.get(), &QIODevice::readyRead, pReceiver.get(),
                     [this]()
                     {
                       clSink = pReceiver->readAll();
                       llReceived += clSink.size();
                     });
  }

  bool Batch()
  {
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
};

constexpr int kRounds = 15;
constexpr int kBatchesPerRound = 8;

// A: the record link with the given server open flags (0 plain frames, 29
// zstd blocks as the recorder sends them); B: the plain socket pair. Both
// sides and their peers run on this thread's event loop; timed by the wall
// clock, as the kernel's part of a loopback transfer is not all this thread's.
StructPairTimes MeasureLink(uint32_t ulFlags, QString &clstrError)
{
  StructLinkSide stLink(ulFlags);
  StructRawSide stRaw;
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
      });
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
  ReportPairSide(clState, st, bLink, "x_socket");
  clState.SetItemsProcessed(clState.iterations() * kBatchesPerRound * kBatch);
  clState.counters["records_per_batch"] = kBatch;
}

// Argument: server open flags. x_socket = the plain socket's time / the
// link's for the same records.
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
