// The standalone ThinkRfSimulator program: options, the ports it prints, its
// log and its end on SIGTERM.
#include "HiSlipTestClient.h"

#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sim_program_cpp
{

namespace
{
const QString Program = QStringLiteral(ONDAVIS_FIXTURE_DIR "/ThinkRfSimulator");

// Reads the program's start lines up to "address ..."; the HiSLIP port, or 0.
uint16_t ReadPorts(QProcess &clProcess, QByteArray &baOutput, uint16_t &usDataPort)
{
  while (!baOutput.contains("address "))
  {
    if (!clProcess.waitForReadyRead(10000))
      return 0;
    baOutput += clProcess.readAllStandardOutput();
  }
  uint16_t usPort = 0;
  for (const QByteArray &baLine : baOutput.split('\n'))
  {
    if (baLine.startsWith("hislip-port "))
      usPort = static_cast<uint16_t>(baLine.mid(12).toUInt());
    if (baLine.startsWith("data-port "))
      usDataPort = static_cast<uint16_t>(baLine.mid(10).toUInt());
  }
  return usPort;
}
} // namespace

TEST(SimProgram, ServesUntilTerminated)
{
  QProcess clProcess;
  clProcess.start(Program, {QStringLiteral("--model"), QStringLiteral("427"), QStringLiteral("--serial"),
                            QStringLiteral("A12"), QStringLiteral("--firmware"), QStringLiteral("1.6.0"),
                            QStringLiteral("--fault"), QStringLiteral("wrong-version"), QStringLiteral("--log")});
  ASSERT_TRUE(clProcess.waitForStarted(10000));
  QByteArray baOutput;
  uint16_t usDataPort = 0;
  const uint16_t usPort = ReadPorts(clProcess, baOutput, usDataPort);
  ASSERT_NE(usPort, 0) << baOutput.toStdString();
  EXPECT_EQ(usDataPort, usPort + 1);
  EXPECT_TRUE(baOutput.startsWith("model R5500-427 serial A12 firmware 1.6.0\n")) << baOutput.toStdString();
  EXPECT_TRUE(baOutput.contains(QStringLiteral("address TCP:127.0.0.1:%1\n").arg(usPort).toLatin1()));

  {
    CHiSlipTestClient clClient(QStringLiteral("127.0.0.1"), usPort);
    ASSERT_EQ(clClient.OpenAll(), QString());
    EXPECT_EQ(clClient.ServerVersion(), 0x0201);
    QByteArray baReply;
    ASSERT_EQ(clClient.Query("*IDN?", baReply), QString());
    EXPECT_EQ(baReply, "ThinkRF,R5500-427,A12,1.6.0\n");
    // Firmware 1.6 has no data-size command.
    ASSERT_EQ(clClient.Query(":SOURce:DIGital:DATA:SIZE? MAX;:SYSTem:ERRor?", baReply), QString());
    EXPECT_EQ(baReply, "-113,\"Undefined header\"\n");
  }
  while (!baOutput.contains("SYSTem:ERRor?") && clProcess.waitForReadyRead(10000))
    baOutput += clProcess.readAllStandardOutput();
  EXPECT_TRUE(baOutput.contains("scpi 1: *IDN?\n")) << baOutput.toStdString();

  clProcess.terminate();
  ASSERT_TRUE(clProcess.waitForFinished(10000));
  EXPECT_EQ(clProcess.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(clProcess.exitCode(), 0);
}

TEST(SimProgram, RefusesBadOptionsAndBusyPorts)
{
  // A port whose next port is taken cannot serve the data channel.
  QTcpServer clBusy;
  ASSERT_TRUE(clBusy.listen(QHostAddress::LocalHost, 0));
  const QString clstrBelowBusy = QString::number(clBusy.serverPort() - 1);

  const struct
  {
    QStringList lstArguments;
    int iExitCode;
    const char *pszMessage;
  } aCases[] = {
      {{QStringLiteral("--model"), QStringLiteral("999")}, 2, "Invalid --model"},
      {{QStringLiteral("--fault"), QStringLiteral("nope")}, 2, "Unknown --fault"},
      {{QStringLiteral("--port"), QStringLiteral("70000")}, 2, "Invalid --port"},
      {{QStringLiteral("--firmware"), QStringLiteral("1.x")}, 2, "Invalid --firmware"},
      {{QStringLiteral("--spp"), QStringLiteral("0")}, 2, "Invalid --spp"},
      {{QStringLiteral("--port"), clstrBelowBusy}, 1, "Can not listen"},
  };
  for (const auto &sCase : aCases)
  {
    QProcess clProcess;
    clProcess.start(Program, sCase.lstArguments);
    ASSERT_TRUE(clProcess.waitForFinished(10000)) << sCase.lstArguments.join(' ').toStdString();
    EXPECT_EQ(clProcess.exitCode(), sCase.iExitCode) << sCase.lstArguments.join(' ').toStdString();
    EXPECT_TRUE(clProcess.readAllStandardError().contains(sCase.pszMessage)) << sCase.pszMessage;
  }
}
} // namespace test_sim_program_cpp
