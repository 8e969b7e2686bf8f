// The real recorder with the real ThinkRF plug-in measuring a receiver
// simulator that runs inside the test: one spectrum job over 95 to 105 MHz
// with the simulator's tone at 100 MHz. Tests that use it link thinkrf_sim
// and define ONDAVIS_THINKRF_PLUGIN.
#pragma once

#include "RecorderE2ESupport.h"
#include "ThinkRfSimulator.h"

#include <memory>

namespace RecorderE2E
{
// Span / points gives the resolution (rate / 4096 at a decimation of 8);
// only the 15.625 MS/s row can hold the span.
constexpr StructSpectrumJob ThinkRfJob{"thinkRF", "SIM0042", 42, 1, 101, 95000000, 105000000, 2621};
constexpr double ThinkRfToneHz = 100000000.0;

class ThinkRfRecorderTest : public RecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(ThinkRfJob.pszSerial);
    stOptions.dToneHz = ThinkRfToneHz;
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    const QString clstrConnect = QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort());

    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN), SpectrumJobConfig(ThinkRfJob),
           LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                            QStringLiteral("OndavisDriver_thinkRF"), clstrConnect));
  }

  void TearDown() override
  {
    RecorderTest::TearDown();
    m_pSim.reset();
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
};
} // namespace RecorderE2E
