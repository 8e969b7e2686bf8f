// The real OndavisRecord program with the RTL-SDR plug-in over the librtlsdr
// stand-in, in the continuous and in the "slow" scan: results on the link and
// in the hourly file, jobs that end by their time limit and start again, and a
// receiver unplugged and plugged in again.
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "RecorderE2ESupport.h"
#include "StandInControl.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace RecorderRtlSdrTest_cpp
{

namespace
{
using NetComTest::RecordPtr;

// The recorder numbers a receiver by the CRC key of its serial.
const quint32 SdrNr = RecorderE2E::DeviceKey("00000001");
constexpr quint32 AssignNr = 101;
constexpr quint32 RecordCfgNr = 1;
constexpr qint64 CentreHz = 100000000;
constexpr quint64 SpanHz = 1000000;
const QString kPlugged = QStringLiteral("DEVICES=R820T,00000001");

// One looping job on the stand-in's R820T: 99.5 to 100.5 MHz at 2000 Hz
// (row 3), 500 points, ending every 1000 ms by its time limit.
QByteArray DeviceConfig()
{
  return RecorderE2E::SingleJobConfig("RtlSdr", "00000001", SdrNr, AssignNr,
                                      [](StructMonitorRecordCfg &stCfg)
                                      {
                                        stCfg.RecordCfgNr = RecordCfgNr;
                                        std::snprintf(stCfg.szName, sizeof stCfg.szName, "Tone");
                                        stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
                                        stCfg.stCentre.llFreqCentre = CentreHz;
                                        stCfg.stCentre.ullSpan = SpanHz;
                                        stCfg.stCentre.ulDuration = 1000;
                                        stCfg.stCentre.ulMeasureTime = 100;
                                        stCfg.stCentre.usResolution = (2 << 4) | 3;
                                        stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
                                        stCfg.stCentre.usPoints = 500;
                                      });
}

// The bin of the tone at 100.2 MHz: 700 kHz above 99.5 MHz at 2000 Hz.
constexpr long ToneBin = 350;

long PeakBin(const StructMonitorMeasurement &stResult)
{
  const float *pfValues = stResult.stSpectrum.afValues;
  const uint32_t ulCount = std::min<uint32_t>(stResult.stSpectrum.ulValueCount, MEASUREMENT_SPECTRUM_VALUES);
  return long(std::max_element(pfValues, pfValues + ulCount) - pfValues);
}

class RecorderRtlSdr : public RecorderE2E::RecorderTest, public ::testing::WithParamInterface<bool>
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    m_clControl.Write({kPlugged, Tone(), CallLog()});
    if (GetParam())
    {
      ASSERT_TRUE(RecorderE2E::WriteAll(m_clProgramDir.filePath(QStringLiteral("CardevoDriver_RtlSdr.ini")),
                                        "[FFT]\nScanType=slow\n"));
    }
    QProcessEnvironment clEnv;
    clEnv.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ONDAVIS_RTLSDR_STANDIN_DIR));
    clEnv.insert(QStringLiteral("ONDAVIS_RTLSDR_CONTROL"), m_clControl.Path());
    Launch(QStringLiteral(ONDAVIS_RTLSDR_PLUGIN), DeviceConfig(),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
  }

  std::vector<const StructMonitorMeasurement *> Results() const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement && pRecord->stMeasurement.ulAssignRecordNr == AssignNr)
        clFound.push_back(&pRecord->stMeasurement);
    return clFound;
  }

  QString Tone() const { return QStringLiteral("TONE_HZ=100200000"); }
  QString CallLog() const { return QStringLiteral("CALL_LOG=") + m_clControlDir.filePath(QStringLiteral("calls.txt")); }

  QTemporaryDir m_clControlDir;
  CRtlSdrControl m_clControl{m_clControlDir.path()};
};

TEST_P(RecorderRtlSdr, MeasuresTheToneEndsJobsByTheirLimitAndSurvivesAnUnplug)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  // Several results: the job ends by its time limit and the loop starts it again.
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());
  const StructMonitorMeasurement *pstBefore = nullptr;
  for (const StructMonitorMeasurement *pstResult : Results())
  {
    EXPECT_EQ(pstResult->ulSdrNr, SdrNr);
    EXPECT_EQ(pstResult->ullFreqStart, quint64(CentreHz - qint64(SpanHz / 2)));
    EXPECT_EQ(pstResult->ullFreqStop, quint64(CentreHz + qint64(SpanHz / 2)));
    EXPECT_EQ(pstResult->stSpectrum.ulValueCount, 500u);
    EXPECT_NEAR(PeakBin(*pstResult), ToneBin, 1);
    // Each result stamps its own sweep: none starts with an earlier one.
    if (pstBefore)
    {
      EXPECT_GT(pstResult->tMeasureTime, pstBefore->tMeasureTime) << "each result stamps its own sweep";
      EXPECT_GE(pstResult->tMeasureTime + pstResult->ulDuration, pstBefore->tMeasureTime + pstBefore->ulDuration);
    }
    pstBefore = pstResult;
  }

  // Unplugged: the running job ends with the driver's event; when the receiver
  // goes between two runs of the job, the next start is refused with -5.
  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001,,,unplugged"), Tone(), CallLog()});
  ASSERT_TRUE(NetComTest::WaitFor(
      [this]()
      {
        const QString clstrErr = StdErr();
        return clstrErr.contains(QLatin1String("(Return: RTL-SDR: Lost device)")) ||
               clstrErr.contains(QLatin1String("(Return: -5)"));
      },
      WaitMs))
      << qPrintable(StdErr());
  const size_t uiBefore = Results().size();
  m_clControl.Write({kPlugged, Tone(), CallLog()});
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return Results().size() >= uiBefore + 2; }, 120000)) << qPrintable(StdErr());

  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  // The scan reads as its settings say: block by block, or continuously.
  const QByteArray clCalls = RecorderE2E::ReadAll(m_clControlDir.filePath(QStringLiteral("calls.txt")));
  EXPECT_EQ(clCalls.contains("read_sync"), GetParam());
  EXPECT_EQ(clCalls.contains("read_async"), !GetParam());
  size_t uiInFile = 0;
  for (const RecordPtr &pRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
  {
    if (pRecord->eKind != MonitorFileFormat_Measurement)
      continue;
    ++uiInFile;
    EXPECT_NEAR(PeakBin(pRecord->stMeasurement), ToneBin, 1) << "the hourly file holds the tone in its bin";
  }
  EXPECT_GT(uiInFile, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scans, RecorderRtlSdr, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &stInfo)
                         { return stInfo.param ? std::string("Slow") : std::string("Continuous"); });
} // namespace
} // namespace RecorderRtlSdrTest_cpp
