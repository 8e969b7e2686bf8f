// The simulator checked by an independent peer: its traffic on the loopback
// interface is captured with dumpcap and decoded with Wireshark's own HiSLIP
// and VITA 49 dissectors, which must find nothing malformed.
#include "HiSlipTestClient.h"
#include "ThinkRfSimulator.h"
#include "VrtTestTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sim_tshark_cpp
{

namespace
{
constexpr uint16_t VrtUdpPort = 4991; // where the VITA 49 dissector listens

// Runs tshark; its standard output, or an empty text with clstrError set.
QString RunTshark(const QString &clstrTshark, const QStringList &lstArguments, QString &clstrError)
{
  QProcess clProcess;
  clProcess.start(clstrTshark, lstArguments);
  if (!clProcess.waitForFinished(120000) || clProcess.exitStatus() != QProcess::NormalExit || clProcess.exitCode() != 0)
  {
    clstrError = QStringLiteral("tshark %1 failed: %2")
                     .arg(lstArguments.join(' '), QString::fromLocal8Bit(clProcess.readAllStandardError()));
    clProcess.kill();
    return QString();
  }
  return QString::fromLocal8Bit(clProcess.readAllStandardOutput());
}

// Frames that Wireshark marks malformed or with an expert error; the HiSLIP
// dissector reports a wrong prologue or a parameter that should be 0 only as
// warnings, so those two are asked for by name.
const QString HislipFaultFilter =
    QStringLiteral("_ws.malformed || _ws.expert.severity >= 0x800000 || hislip.wrongprologue || hislip.msgnotnull");
// In the VRT capture nothing but the packets themselves can raise a warning.
const QString VrtFaultFilter = QStringLiteral("_ws.malformed || _ws.expert.severity >= 0x600000");

void AppendLe32(QByteArray &baOut, uint32_t uiValue)
{
  char acBytes[4];
  qToLittleEndian<uint32_t>(uiValue, acBytes);
  baOut.append(acBytes, 4);
}

// A pcap file (raw IPv4) that carries each VRT packet in a UDP datagram to
// the VITA 49 port, the way the dissector expects its packets.
QByteArray VrtAsUdpCapture(const QList<QByteArray> &lstPackets)
{
  QByteArray baOut;
  AppendLe32(baOut, 0xA1B2C3D4u);
  AppendLe32(baOut, 0x00040002u); // version 2.4
  AppendLe32(baOut, 0);
  AppendLe32(baOut, 0);
  AppendLe32(baOut, 262144);
  AppendLe32(baOut, 101); // LINKTYPE_RAW
  uint32_t uiSecond = 1700000000;
  for (const QByteArray &baPacket : lstPackets)
  {
    QByteArray baIp(28, '\0');
    const uint16_t usTotal = static_cast<uint16_t>(28 + baPacket.size());
    baIp[0] = 0x45;
    qToBigEndian<uint16_t>(usTotal, baIp.data() + 2);
    baIp[6] = 0x40; // don't fragment
    baIp[8] = 64;
    baIp[9] = 17;
    qToBigEndian<uint32_t>(0x7F000001u, baIp.data() + 12);
    qToBigEndian<uint32_t>(0x7F000001u, baIp.data() + 16);
    uint32_t uiSum = 0;
    for (int i = 0; i < 20; i += 2)
      uiSum += qFromBigEndian<uint16_t>(baIp.constData() + i);
    while (uiSum >> 16)
      uiSum = (uiSum & 0xFFFFu) + (uiSum >> 16);
    qToBigEndian<uint16_t>(static_cast<uint16_t>(~uiSum), baIp.data() + 10);
    qToBigEndian<uint16_t>(VrtUdpPort, baIp.data() + 20);
    qToBigEndian<uint16_t>(VrtUdpPort, baIp.data() + 22);
    qToBigEndian<uint16_t>(static_cast<uint16_t>(8 + baPacket.size()), baIp.data() + 24);
    AppendLe32(baOut, uiSecond++);
    AppendLe32(baOut, 0);
    AppendLe32(baOut, usTotal);
    AppendLe32(baOut, usTotal);
    baOut += baIp + baPacket;
  }
  return baOut;
}

class SimTshark : public testing::Test
{
protected:
  void SetUp() override
  {
    m_clstrTshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    m_clstrDumpcap = QStandardPaths::findExecutable(QStringLiteral("dumpcap"));
    if (m_clstrTshark.isEmpty() || m_clstrDumpcap.isEmpty())
      GTEST_SKIP() << "tshark or dumpcap is not installed (scripts/setup installs the tshark package)";
    QString clstrError;
    const QString clstrProtocols =
        RunTshark(m_clstrTshark, {QStringLiteral("-G"), QStringLiteral("protocols")}, clstrError);
    if (!clstrProtocols.contains(QStringLiteral("\thislip\n")) || !clstrProtocols.contains(QStringLiteral("\tvrt\n")))
      GTEST_SKIP() << "this tshark has no HiSLIP or VITA 49 dissector " << clstrError.toStdString();
    m_clstrFolder = QDir::tempPath();
  }

  // Starts dumpcap on the loopback interface for the simulator's two ports;
  // an empty text when it captures, else why not.
  QString StartCapture(uint16_t usPort)
  {
    m_clstrCapture = m_clstrFolder + QStringLiteral("/sim.pcapng");
    m_clDumpcap.setProcessChannelMode(QProcess::MergedChannels);
    m_clDumpcap.start(m_clstrDumpcap,
                      {QStringLiteral("-i"), QStringLiteral("lo"), QStringLiteral("-q"), QStringLiteral("-f"),
                       QStringLiteral("tcp port %1 or tcp port %2").arg(usPort).arg(usPort + 1), QStringLiteral("-w"),
                       m_clstrCapture});
    QByteArray baOutput;
    while (!baOutput.contains("Capturing on"))
    {
      if (m_clDumpcap.state() == QProcess::NotRunning || !m_clDumpcap.waitForReadyRead(10000))
        return QStringLiteral("dumpcap does not capture on lo: %1")
            .arg(QString::fromLocal8Bit(baOutput + m_clDumpcap.readAll()));
      baOutput += m_clDumpcap.readAll();
    }
    // dumpcap reports before its filter sees traffic, and writes its file in
    // batches: connections to the port are made until one shows in the file.
    const qint64 llHeaderSize = QFileInfo(m_clstrCapture).size();
    for (int iProbe = 0; iProbe < 50; ++iProbe)
    {
      QTcpSocket clProbe;
      clProbe.connectToHost(QStringLiteral("127.0.0.1"), usPort);
      if (clProbe.waitForConnected(1000))
      {
        clProbe.disconnectFromHost();
        if (clProbe.state() != QAbstractSocket::UnconnectedState)
          clProbe.waitForDisconnected(1000);
      }
      QThread::msleep(200);
      if (QFileInfo(m_clstrCapture).size() > llHeaderSize)
        return QString();
    }
    return QStringLiteral("dumpcap captures nothing on lo");
  }

  void StopCapture()
  {
    // Lets the last segments reach the capture before it ends.
    QThread::msleep(500);
    m_clDumpcap.terminate();
    if (!m_clDumpcap.waitForFinished(10000))
    {
      m_clDumpcap.kill();
      m_clDumpcap.waitForFinished(5000);
    }
  }

  void TearDown() override
  {
    if (m_clDumpcap.state() != QProcess::NotRunning)
    {
      m_clDumpcap.kill();
      m_clDumpcap.waitForFinished(5000);
    }
  }

  QString m_clstrTshark;
  QString m_clstrDumpcap;
  QString m_clstrFolder;
  QString m_clstrCapture;
  QProcess m_clDumpcap;
};

// One session as a driver would hold it, plus the asynchronous services.
void DriveSession(CHiSlipTestClient &clClient, int &iIfPackets)
{
  ASSERT_EQ(clClient.OpenAll(), QString());
  QByteArray baReply;
  for (const char *pszQuery : {":SYSTem:COMMunicate:HISLip:SESSion?", "*IDN?", ":SENSe:FREQuency:CENTer? MIN",
                               ":SYSTem:LOCK:REQuest? ACQuisition\n"})
    ASSERT_EQ(clClient.Query(pszQuery, baReply), QString());
  for (const char *pszCommand : {"*CLS", ":INPut:MODE SHN", ":SENSe:DECimation 1024", ":INPut:ATTenuator 10",
                                 ":SENSe:FREQuency:CENTer 2400000000", ":SENSe:FREQuency:SHIFt 0"})
    ASSERT_EQ(clClient.Command(pszCommand), QString());

  StructTestMessage sMessage;
  const struct
  {
    uint8_t ucType, ucControl;
    QByteArray baPayload;
  } aAsync[] = {
      {15, 0, QByteArray("\0\0\0\0\0\0\0\x10", 8)}, // maximum message size 16: long replies in parts
      {4, 1, QByteArray()},                         // lock
      {24, 0, QByteArray()},                        // lock info
      {4, 0, QByteArray()},                         // unlock
      {21, 1, QByteArray()},                        // status query
      {10, 1, QByteArray()},                        // remote/local
  };
  for (const auto &sStep : aAsync)
  {
    ASSERT_TRUE(clClient.Send(CHiSlipTestClient::Channel_Async, sStep.ucType, sStep.ucControl, 0, sStep.baPayload));
    ASSERT_TRUE(clClient.ReadMessage(CHiSlipTestClient::Channel_Async, sMessage));
  }
  ASSERT_EQ(clClient.Query("*IDN?", baReply), QString()); // Data parts and a DataEnd now
  ASSERT_TRUE(clClient.Send(CHiSlipTestClient::Channel_Async, 19, 0, 0));
  ASSERT_TRUE(clClient.ReadMessage(CHiSlipTestClient::Channel_Async, sMessage));
  ASSERT_TRUE(clClient.Send(CHiSlipTestClient::Channel_Sync, 8, 0, 0));
  ASSERT_TRUE(clClient.ReadMessage(CHiSlipTestClient::Channel_Sync, sMessage));

  ASSERT_EQ(clClient.Query(":SENSe:LOCK:REFerence?\n", baReply), QString());
  ASSERT_EQ(clClient.Command(":TRACe:STReam:STARt 9"), QString());
  ASSERT_EQ(clClient.Query(":SYSTem:CAPTure:MODE?\n", baReply), QString());
  QByteArray baPacket;
  for (iIfPackets = 0; iIfPackets < 30;)
  {
    ASSERT_TRUE(clClient.ReadVrtPacket(baPacket));
    StructVrtTestPacket sPacket;
    ASSERT_EQ(ParseVrtPacket(baPacket, sPacket), QString());
    if (sPacket.uiStreamId == 0x90000003u)
      ++iIfPackets;
  }
  ASSERT_EQ(clClient.Command(":SYSTem:ABORt"), QString());
}
} // namespace

TEST_F(SimTshark, WiresharkDecodesTheTrafficWithoutErrors)
{
  CThinkRfSimulator clSim;
  ASSERT_EQ(clSim.Start(), QString());
  const uint16_t usPort = clSim.HislipPort();
  const QString clstrCaptureError = StartCapture(usPort);
  if (!clstrCaptureError.isEmpty())
    GTEST_SKIP() << clstrCaptureError.toStdString() << " (capturing needs root or the capture capabilities)";

  int iIfPackets = 0;
  {
    CHiSlipTestClient clClient(QStringLiteral("127.0.0.1"), usPort);
    DriveSession(clClient, iIfPackets);
  }
  StopCapture();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(QFile::exists(m_clstrCapture));

  // HiSLIP on port P with Wireshark's dissector: nothing malformed, and the
  // message types of the session all seen.
  QString clstrError;
  const QString clstrHislip = QStringLiteral("tcp.port==%1,hislip").arg(usPort);
  const QString clstrFaults = RunTshark(m_clstrTshark,
                                        {QStringLiteral("-r"), m_clstrCapture, QStringLiteral("-d"), clstrHislip,
                                         QStringLiteral("-Y"), HislipFaultFilter},
                                        clstrError);
  ASSERT_EQ(clstrError, QString());
  EXPECT_EQ(clstrFaults.trimmed(), QString()) << "frames with faults";
  const QString clstrTypes =
      RunTshark(m_clstrTshark,
                {QStringLiteral("-r"), m_clstrCapture, QStringLiteral("-d"), clstrHislip, QStringLiteral("-Y"),
                 QStringLiteral("hislip"), QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"),
                 QStringLiteral("hislip.messagetype"), QStringLiteral("-E"), QStringLiteral("occurrence=a"),
                 QStringLiteral("-E"), QStringLiteral("aggregator=,")},
                clstrError);
  ASSERT_EQ(clstrError, QString());
  QSet<int> setTypes;
  for (const QString &clstrValue : clstrTypes.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
    setTypes.insert(clstrValue.toInt(nullptr, 0));
  for (int iType : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25})
    EXPECT_TRUE(setTypes.contains(iType)) << "HiSLIP message type " << iType << " not decoded";

  // The data channel's vendor handshake, with the same dissector on P + 1.
  // Both vendor messages carry the session id as their parameter, which the
  // dissector, not knowing them, notes as a parameter that isn't 0; anything
  // else would be a fault.
  const QString clstrVendor = RunTshark(
      m_clstrTshark,
      {QStringLiteral("-r"), m_clstrCapture, QStringLiteral("-d"),
       QStringLiteral("tcp.port==%1,hislip").arg(usPort + 1), QStringLiteral("-Y"),
       QStringLiteral("hislip.messagetype >= 128"), QStringLiteral("-T"), QStringLiteral("fields"),
       QStringLiteral("-e"), QStringLiteral("hislip.messagetype"), QStringLiteral("-e"),
       QStringLiteral("_ws.malformed"), QStringLiteral("-e"), QStringLiteral("_ws.expert.message"),
       QStringLiteral("-E"), QStringLiteral("occurrence=a"), QStringLiteral("-E"), QStringLiteral("aggregator=|")},
      clstrError);
  ASSERT_EQ(clstrError, QString());
  const QStringList lstVendor = clstrVendor.split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lstVendor.size(), 2) << clstrVendor.toStdString();
  EXPECT_TRUE(lstVendor[0].startsWith(QStringLiteral("0x80\t"))) << lstVendor[0].toStdString();
  EXPECT_TRUE(lstVendor[1].startsWith(QStringLiteral("0x81\t"))) << lstVendor[1].toStdString();
  for (const QString &clstrLine : lstVendor.mid(0, 2))
  {
    const QStringList lstFields = clstrLine.split('\t');
    EXPECT_TRUE(lstFields.value(1).isEmpty()) << clstrLine.toStdString();
    for (const QString &clstrMessage : lstFields.value(2).split('|', Qt::SkipEmptyParts))
      EXPECT_EQ(clstrMessage, QStringLiteral("Message Parameter isn't 0")) << clstrLine.toStdString();
  }

  // The VITA 49 stream: the receiver's bytes on P + 1 after the vendor response,
  // cut into packets, each decoded by the VITA 49 dissector.
  const QString clstrPayload = RunTshark(
      m_clstrTshark,
      {QStringLiteral("-r"), m_clstrCapture, QStringLiteral("-o"), QStringLiteral("tcp.desegment_tcp_streams:FALSE"),
       QStringLiteral("-Y"), QStringLiteral("tcp.srcport==%1 && tcp.len>0").arg(usPort + 1), QStringLiteral("-T"),
       QStringLiteral("fields"), QStringLiteral("-e"), QStringLiteral("tcp.seq"), QStringLiteral("-e"),
       QStringLiteral("tcp.payload")},
      clstrError);
  ASSERT_EQ(clstrError, QString());
  QMap<qulonglong, QByteArray> mapSegments;
  for (const QString &clstrLine : clstrPayload.split('\n', Qt::SkipEmptyParts))
  {
    const QStringList lstFields = clstrLine.split('\t');
    ASSERT_EQ(lstFields.size(), 2) << clstrLine.toStdString();
    mapSegments.insert(lstFields[0].toULongLong(),
                       QByteArray::fromHex(QString(lstFields[1]).remove(QLatin1Char(':')).toLatin1()));
  }
  QByteArray baStream;
  for (auto it = mapSegments.cbegin(); it != mapSegments.cend(); ++it)
  {
    ASSERT_EQ(static_cast<qulonglong>(baStream.size()) + 1, it.key()) << "gap in the captured stream";
    baStream += it.value();
  }
  ASSERT_GE(baStream.size(), 16);
  EXPECT_EQ(baStream.left(3), QByteArray("HS\x81", 3));
  QList<QByteArray> lstPackets;
  for (qsizetype iPos = 16; iPos + 4 <= baStream.size();)
  {
    const qsizetype iBytes =
        4 * static_cast<qsizetype>(qFromBigEndian<uint32_t>(baStream.constData() + iPos) & 0xFFFFu);
    ASSERT_GT(iBytes, 0);
    if (iPos + iBytes > baStream.size())
      break; // cut off by the end of the capture
    lstPackets << baStream.mid(iPos, iBytes);
    iPos += iBytes;
  }
  ASSERT_GE(lstPackets.size(), iIfPackets + 3);
  const QString clstrUdpCapture = m_clstrFolder + QStringLiteral("/vrt.pcap");
  QFile clFile(clstrUdpCapture);
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
  ASSERT_GT(clFile.write(VrtAsUdpCapture(lstPackets)), 0);
  clFile.close();

  const QString clstrVrtFaults = RunTshark(
      m_clstrTshark, {QStringLiteral("-r"), clstrUdpCapture, QStringLiteral("-Y"), VrtFaultFilter}, clstrError);
  ASSERT_EQ(clstrError, QString());
  EXPECT_EQ(clstrVrtFaults.trimmed(), QString()) << "VRT packets with faults";
  const QString clstrVrt =
      RunTshark(m_clstrTshark,
                {QStringLiteral("-r"), clstrUdpCapture, QStringLiteral("-Y"), QStringLiteral("vrt"),
                 QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"), QStringLiteral("vrt.sid"),
                 QStringLiteral("-e"), QStringLiteral("vrt.type")},
                clstrError);
  ASSERT_EQ(clstrError, QString());
  QMap<QString, int> mapStreams;
  for (const QString &clstrLine : clstrVrt.split('\n', Qt::SkipEmptyParts))
    ++mapStreams[clstrLine.trimmed()];
  EXPECT_EQ(clstrVrt.count('\n'), lstPackets.size());
  EXPECT_GE(mapStreams.value(QStringLiteral("0x90000001\t4")), 1);
  EXPECT_GE(mapStreams.value(QStringLiteral("0x90000002\t4")), 1);
  EXPECT_GE(mapStreams.value(QStringLiteral("0x90000004\t5")), 1);
  EXPECT_GE(mapStreams.value(QStringLiteral("0x90000003\t1")), iIfPackets);
}
} // namespace test_sim_tshark_cpp
