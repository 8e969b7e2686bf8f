// The recorder with the real Airspy plug-in end to end: the program measures
// from the libairspy stand-in (loaded by soname, as Debian's library would
// be), writes the spectra into its hourly file, loses the receiver when it is
// unplugged and measures again once it is back.
#include "AirspyStandinControl.h"
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_airspy_e2e_cpp
{

namespace
{
using NetComTest::RecordPtr;

// The recorder numbers a receiver by the CRC key of its serial ("0x" + hex).
const quint32 SdrNr = RecorderE2E::DeviceKey("0x35ac63dc2d8c7a4f");
constexpr quint32 AssignNr = 101;
constexpr quint32 RecordCfgNr = 1;
constexpr const char *Serial = "35ac63dc2d8c7a4f";
constexpr quint64 ToneHz = 100250000;

// Column 5 of the 10 MS/s row, looping: by default 1 MHz about 100 MHz in one
// tuning, 100 ms a result.
QByteArray DeviceConfig(qint64 llCentre = 100000000, quint64 ullSpan = 1000000, quint16 usPoints = 410,
                        quint32 ulMeasureMs = 100, quint32 ulDurationMs = 1000, quint16 usResolution = 0x05)
{
  const std::string clstrSerial = std::string("0x") + Serial;
  return RecorderE2E::SingleJobConfig("AirSpy", clstrSerial.c_str(), SdrNr, AssignNr,
                                      [&](StructMonitorRecordCfg &stCfg)
                                      {
                                        stCfg.RecordCfgNr = RecordCfgNr;
                                        std::snprintf(stCfg.szName, sizeof stCfg.szName, "Airband");
                                        stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
                                        stCfg.stCentre.llFreqCentre = llCentre;
                                        stCfg.stCentre.ullSpan = ullSpan;
                                        stCfg.stCentre.ulDuration = ulDurationMs;
                                        stCfg.stCentre.ulMeasureTime = ulMeasureMs;
                                        stCfg.stCentre.usResolution = usResolution;
                                        stCfg.stCentre.usPoints = usPoints;
                                        stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
                                      });
}

class RecorderAirspy : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clControlDir.isValid());
    m_clstrControl = m_clControlDir.filePath(QStringLiteral("airspy_control.txt"));
    ASSERT_TRUE(Plug(true));
    QProcessEnvironment clEnv;
    clEnv.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ONDAVIS_FIXTURE_DIR));
    clEnv.insert(QStringLiteral("ONDAVIS_AIRSPY_CONTROL"), m_clstrControl);
    Environment(clEnv);
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_AIRSPY_PLUGIN), Config(),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
  }

  virtual QByteArray Config() const { return DeviceConfig(); }
  virtual void Environment(QProcessEnvironment &) const {}

  bool Plug(bool bPlugged)
  {
    std::map<std::string, std::string> clScript{{"serials", Serial}, {"tone_hz", std::to_string(ToneHz)}};
    if (!bPlugged)
      clScript["unplug"] = Serial;
    return AirspyStandin::Script(clScript, m_clstrControl);
  }

  std::vector<const StructMonitorMeasurement *> Results() const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement && pRecord->stMeasurement.ulAssignRecordNr == AssignNr)
        clFound.push_back(&pRecord->stMeasurement);
    return clFound;
  }

  // SdrInfo records of the receiver sent while the recorder could not find it.
  size_t MissingReports() const
  {
    size_t uiCount = 0;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_SdrInfo &&
          !(pRecord->stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED) &&
          std::strstr(pRecord->stSdrInfo.SdrSer, Serial))
        ++uiCount;
    return uiCount;
  }

  // Every status text the viewer received, joined.
  QByteArray StatusTexts() const { return RecorderE2E::StatusTexts(*m_pClient); }

  std::vector<RecordPtr> FileMeasurements()
  {
    std::vector<RecordPtr> clRecords;
    if (QDir(m_clRecordDir.path()).entryList({QStringLiteral("*.mf")}, QDir::Files).isEmpty())
      return clRecords;
    for (RecordPtr &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
      if (pstRecord->eKind == MonitorFileFormat_Measurement && pstRecord->stMeasurement.ulAssignRecordNr == AssignNr)
        clRecords.push_back(std::move(pstRecord));
    return clRecords;
  }

  QTemporaryDir m_clControlDir;
  QString m_clstrControl;
};

TEST_F(RecorderAirspy, ToneReachesTheHourlyFileAndAnUnpluggedReceiverComesBack)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());

  // Unplugged: the job ends with the driver's loss report, and the next
  // search no longer lists the receiver.
  const size_t uiMissing = MissingReports();
  ASSERT_TRUE(Plug(false));
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return StatusTexts().contains("AirSpy: SDR lost"); }, WaitMs))
      << qPrintable(StdErr());

  ASSERT_TRUE(NetComTest::WaitFor([&]() { return MissingReports() > uiMissing; }, WaitMs)) << qPrintable(StdErr());

  // Plugged back in: the next search finds it and measurements resume.
  const size_t uiBefore = Results().size();
  ASSERT_TRUE(Plug(true));
  EXPECT_TRUE(NetComTest::WaitFor([&]() { return Results().size() >= uiBefore + 3; }, WaitMs)) << qPrintable(StdErr());

  // The hourly file holds the spectra, highest at the tone. The saver writes
  // whole compressed blocks (one a minute) and the rest when the file
  // closes: stopped, the recorder closes it.
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  const std::vector<RecordPtr> clSaved = FileMeasurements();
  ASSERT_FALSE(clSaved.empty());
  for (const RecordPtr &pRecord : clSaved)
  {
    const StructMonitorMeasurement &stResult = pRecord->stMeasurement;
    EXPECT_EQ(stResult.ulSdrNr, SdrNr);
    const StructMeasurementSpectrum &stSpectrum = stResult.stSpectrum;
    ASSERT_EQ(stSpectrum.ulValueCount, 410u);
    const double dBinHz =
        double(stSpectrum.ullSegmentStop - stSpectrum.ullSegmentStart) / double(stSpectrum.ulValueCount);
    const int iToneBin = int(std::lround(double(ToneHz - stSpectrum.ullSegmentStart) / dBinHz));
    const int iPeak =
        int(std::max_element(stSpectrum.afValues, stSpectrum.afValues + stSpectrum.ulValueCount) - stSpectrum.afValues);
    EXPECT_NEAR(iPeak, iToneBin, 1);
  }
}

// A sweep slower than the recorder's answer margin: 150 MHz about 500 MHz at
// 2.5 MS/s (2441 Hz bins), in 107 tunings of 1.4 MHz (about 11 s), time limit
// 1 ms. The recorder gives the run the time the plug-in plans for one sweep,
// so it delivers instead of being stopped as hung, paused and started again
// without ever recording. The low rate keeps the stand-in and the plug-in
// well within a busy machine's share of a core: at 10 MS/s a machine loaded
// six times over its cores took three sweeps' time for one.
class RecorderAirspySlowSweep : public RecorderAirspy
{
protected:
  QByteArray Config() const override { return DeviceConfig(500000000, 150000000, 0, 100, 1, 0x13); }
  void Environment(QProcessEnvironment &clEnv) const override
  {
    // Short of one sweep (a deadline of the margin alone ends every run
    // early), yet room for a busy machine; the hang pause short, so that a
    // run stopped early would start again (and fail again) several times
    // within the wait.
    clEnv.insert(QStringLiteral("ONDAVIS_TEST_ANSWER_MARGIN_MS"), QStringLiteral("7000"));
    clEnv.insert(QStringLiteral("ONDAVIS_TEST_HANG_BACKOFF_MS"), QStringLiteral("100"));
  }
};

TEST_F(RecorderAirspySlowSweep, EachSweepDeliversItsResult)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return Results().size() >= 2; }, 3 * WaitMs)) << qPrintable(StdErr());
  for (const StructMonitorMeasurement *pstResult : Results())
  {
    // The job's band, within two of its points (each joins 16 FFT bins).
    ASSERT_GT(pstResult->stSpectrum.ulValueCount, 3000u);
    const double dPointHz = 150000000.0 / pstResult->stSpectrum.ulValueCount;
    EXPECT_NEAR(double(pstResult->stSpectrum.ullSegmentStart), 425000000.0, 2.0 * dPointHz);
    EXPECT_NEAR(double(pstResult->stSpectrum.ullSegmentStop), 575000000.0, 2.0 * dPointHz);
  }
  EXPECT_FALSE(StdErr().contains(QStringLiteral("did not answer"))) << qPrintable(StdErr());
  EXPECT_FALSE(StdErr().contains(QStringLiteral("Timeout for job"))) << qPrintable(StdErr());
}
} // namespace
} // namespace test_airspy_e2e_cpp
