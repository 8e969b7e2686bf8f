// The real recorder with the real ThinkRF plug-in measuring a receiver
// simulator that runs inside the test. By default one spectrum job over 95 to
// 105 MHz with the simulator's tone at 100 MHz; a fixture may start another
// configuration instead. Tests that use it link thinkrf_sim and define
// ONDAVIS_THINKRF_PLUGIN (the plug-in's path).
#pragma once

#include "RecorderE2ESupport.h"
#include "ThinkRfSimulator.h"

#include <memory>

namespace RecorderE2E
{
// Span / points gives the resolution (rate / 4096 at a decimation of 8);
// only the 15.625 MS/s row can hold the span.
// The plug-in names an identified receiver by its model and serial.
inline const StructSpectrumJob ThinkRfJob{"thinkRF", "SIM0042", DeviceKey("R55x0-408: SIM0042"), 1, 101, 95000000,
                                          105000000, 2621};
constexpr double ThinkRfToneHz = 100000000.0;

class ThinkRfRecorderTest : public RecorderTest
{
protected:
  void SetUp() override
  {
    StartThinkRf(SpectrumJobConfig(ThinkRfJob), QString::fromLatin1(ThinkRfJob.pszSerial), ThinkRfToneHz);
  }

  // Starts the simulator (receiver serial clstrSerial, one tone at dToneHz,
  // levels, DC offset and I/Q imbalance as stLevels gives them), then the recorder of location "Roof" with
  // clDeviceConfig and the simulator as its one receiver.
  void StartThinkRf(const QByteArray &clDeviceConfig, const QString &clstrSerial, double dToneHz,
                    const StructThinkRfSimOptions &stLevels = {})
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = clstrSerial;
    stOptions.dToneHz = dToneHz;
    stOptions.fToneDbm = stLevels.fToneDbm;
    stOptions.fNoiseDbmPerHz = stLevels.fNoiseDbmPerHz;
    stOptions.dTone2Hz = stLevels.dTone2Hz;
    stOptions.fTone2Dbm = stLevels.fTone2Dbm;
    stOptions.fDcDbm = stLevels.fDcDbm;
    stOptions.fIqGainDb = stLevels.fIqGainDb;
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    const QString clstrConnect = QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort());
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN), clDeviceConfig,
           LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                            QStringLiteral("OndavisDriver_thinkRF"), clstrConnect));
  }

  // The recorder stops before its receiver goes. A test that keeps a viewer
  // on the recorder drops it before calling this.
  void TearDown() override
  {
    RecorderTest::TearDown();
    m_pSim.reset();
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
};
} // namespace RecorderE2E
