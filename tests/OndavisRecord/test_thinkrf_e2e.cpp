// The recorder with the real ThinkRF plug-in end to end: the program measures
// from a simulated receiver through its configured network address, and a
// viewer on the link receives the job's spectra.
#include "CCardevoConfig.h"
#include "CLocalSettings.h"
#include "CNamedSemaphore.h"
#include "NetComTestSupport.h"
#include "QOndavisBasic.h"
#include "RecorderE2ESupport.h"
#include "ThinkRfSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using NetComTest::RecordPtr;

// The job: 95 to 105 MHz. Span / points gives the resolution (rate / 4096 at
// a decimation of 8); only the 15.625 MS/s row can hold the span.
constexpr qint64 FreqStart = 95000000;
constexpr qint64 FreqStop = 105000000;
constexpr quint16 Points = 2621;
constexpr quint32 SdrNr = 42;
constexpr quint32 AssignNr = 101;
constexpr quint32 RecordCfgNr = 1;
const char *const Serial = "SIM0042";

// One looping spectrum job on the simulated receiver, found by maker and serial.
QByteArray DeviceConfig()
{
  StructMonitorRecordCfg stCfg{};
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "FM band");
  stCfg.RecordCfgType = RecordCfgType_Spectrum;
  stCfg.stRange.llFreqStart = FreqStart;
  stCfg.stRange.llFreqStop = FreqStop;
  stCfg.stRange.ulDuration = 10000;
  stCfg.stRange.ulMeasureTime = 100;
  stCfg.stRange.usPoints = Points;
  stCfg.stRange.ucBinsPerPoint = 1;
  stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  return RecorderE2E::OneJobConfig("thinkRF", Serial, SdrNr, stCfg, RecordCfgNr, AssignNr);
}

class RecorderThinkRf : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(Serial);
    stOptions.dToneHz = 100000000.0;
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    const QString clstrConnect = QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort());

    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN), DeviceConfig(),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                                         QStringLiteral("OndavisDriver_thinkRF"), clstrConnect));
  }

  void TearDown() override
  {
    RecorderTest::TearDown();
    m_pSim.reset();
  }

  std::vector<const StructMonitorMeasurement *> Results() const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement && pRecord->stMeasurement.ulAssignRecordNr == AssignNr)
        clFound.push_back(&pRecord->stMeasurement);
    return clFound;
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
};

TEST_F(RecorderThinkRf, ConfiguredNetworkReceiverMeasuresTheJobAndTheViewerGetsItsSpectra)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());
  for (const StructMonitorMeasurement *pstResult : Results())
  {
    EXPECT_EQ(pstResult->ulRecordCfgNr, RecordCfgNr);
    EXPECT_EQ(pstResult->ulSdrNr, SdrNr);
    // The measured band lies within the job's and holds its centre.
    EXPECT_GE(pstResult->ullFreqStart, quint64(FreqStart));
    EXPECT_LE(pstResult->ullFreqStop, quint64(FreqStop));
    EXPECT_LT(pstResult->ullFreqStart, quint64(100000000));
    EXPECT_GT(pstResult->ullFreqStop, quint64(100000000));
  }
  // The plug-in really drove the simulated receiver.
  EXPECT_FALSE(m_pSim->ScpiTexts().isEmpty());
}
} // namespace
