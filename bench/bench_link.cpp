// TCP link: records per second of 4096-level spectra from a server to a
// client over 127.0.0.1 (plain frames, and zstd blocks as the recorder sends
// them), next to a plain QTcpSocket pair pumping the very frame bytes, in the
// same run. items_per_second of BM_LinkServerToClient/0 against
// BM_RawSocketPump is what encoding, CRCs, the buffers and decoding cost on
// top of the socket.
#include "QOndavisNetCom.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include "BenchSpectra.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kRecords = 256;
constexpr int kBatch = 32; // records written before the client catches up
constexpr int64_t kStart = 1700000000000;

QCoreApplication &App()
{
  static int s_iArgc = 1;
  static char s_szName[] = "bench_link";
  static char *s_apArgv[] = {s_szName, nullptr};
  static QCoreApplication s_clApp(s_iArgc, s_apArgv);
  return s_clApp;
}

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

// Argument: server open flags (0 plain frames, 29 zstd blocks as the recorder).
void BM_LinkServerToClient(benchmark::State &clState)
{
  App();
  const auto &clSpectra = Spectra();
  const StructMonitorHeader stHeader{};
  QOndavisNetCom clServer;
  quint16 usPort = 0;
  {
    QTcpServer clProbe;
    if (!clProbe.listen(QHostAddress::LocalHost, 0))
    {
      clState.SkipWithError("no free port");
      return;
    }
    usPort = clProbe.serverPort();
  }
  clServer.Set_Address(QStringLiteral("TCPSERVER::%1").arg(usPort));
  const QString clstrError = clServer.Open_Write(QString(), &stHeader, uint32_t(clState.range(0)));
  if (!clstrError.isEmpty())
  {
    clState.SkipWithError(clstrError.toStdString().c_str());
    return;
  }
  QOndavisNetCom clClient;
  clClient.Set_Address(QStringLiteral("TCP:127.0.0.1:%1").arg(usPort));
  int64_t llReceived = 0;
  bool bBlock = false;
  auto Drain = [&]()
  {
    StructMonitorFileFormat *pRecord = new StructMonitorFileFormat;
    while (clClient.Read_Next(*pRecord) == MONITOR_STREAM_OK)
    {
      if (pRecord->eKind == MonitorFileFormat_Measurement)
        ++llReceived;
      else if (pRecord->eKind == MonitorFileFormat_Block && pRecord->stBlock.ucStart == 0)
        bBlock = true;
    }
    delete pRecord;
  };
  QObject::connect(&clClient, &CVirtualMonitorFileFormat::Signal_Read_NewData, &clClient, Drain);
  clClient.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
  if (!clClient.Open_Read(QString(), nullptr, 21).isEmpty() || !Spin([&]() { return bBlock; }))
  {
    clState.SkipWithError("client not served");
    return;
  }

  int64_t llSent = 0;
  size_t nNext = 0;
  for (auto _ : clState)
  {
    for (int i = 0; i < kBatch; ++i)
    {
      clServer.Write_Object(*clSpectra[nNext]);
      nNext = (nNext + 1) % clSpectra.size();
    }
    llSent += kBatch;
    if (!Spin([&]() { return llReceived >= llSent; }))
    {
      clState.SkipWithError("records lost");
      return;
    }
  }
  clState.SetItemsProcessed(llSent);
  clState.counters["records_per_batch"] = kBatch;
}
BENCHMARK(BM_LinkServerToClient)->Arg(0)->Arg(29)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same frame bytes through a plain socket pair, counted in records.
void BM_RawSocketPump(benchmark::State &clState)
{
  App();
  const QByteArray &clFrames = Frames();
  const qint64 llRecordBytes = clFrames.size() / kRecords;
  QTcpServer clListener;
  if (!clListener.listen(QHostAddress::LocalHost, 0))
  {
    clState.SkipWithError("no free port");
    return;
  }
  QTcpSocket clSender;
  clSender.connectToHost(QHostAddress::LocalHost, clListener.serverPort());
  if (!Spin([&]() { return clListener.hasPendingConnections() && clSender.state() == QAbstractSocket::ConnectedState; }))
  {
    clState.SkipWithError("no connection");
    return;
  }
  std::unique_ptr<QTcpSocket> pReceiver(clListener.nextPendingConnection());
  qint64 llReceived = 0;
  QByteArray clSink;
  QObject::connect(pReceiver.get(), &QIODevice::readyRead, pReceiver.get(),
                   [&]()
                   {
                     clSink = pReceiver->readAll();
                     llReceived += clSink.size();
                   });

  qint64 llSent = 0;
  qint64 llOffset = 0;
  int64_t llRecords = 0;
  for (auto _ : clState)
  {
    qint64 llBatch = kBatch * llRecordBytes;
    while (llBatch > 0)
    {
      const qint64 llCount = std::min(llBatch, clFrames.size() - llOffset);
      clSender.write(clFrames.constData() + llOffset, llCount);
      llOffset = (llOffset + llCount) % clFrames.size();
      llBatch -= llCount;
      llSent += llCount;
    }
    llRecords += kBatch;
    if (!Spin([&]() { return llReceived >= llSent; }))
    {
      clState.SkipWithError("bytes lost");
      return;
    }
  }
  clState.SetItemsProcessed(llRecords);
  clState.counters["bytes_per_record"] = double(llRecordBytes);
}
BENCHMARK(BM_RawSocketPump)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
