// The real recorder running the ThinkRF plug-in against a receiver simulator
// that runs inside the test. A test target using it links thinkrf_sim and
// defines ONDAVIS_THINKRF_PLUGIN (the plug-in's path).
#pragma once

#include "RecorderE2ESupport.h"
#include "ThinkRfSimulator.h"

#include <memory>

namespace RecorderE2E
{
class ThinkRfRecorderTest : public RecorderTest
{
protected:
  // Starts the simulator (receiver serial clstrSerial, one tone at dToneHz),
  // then the recorder of location "Roof" with clDeviceConfig and the
  // simulator as its one receiver.
  void StartThinkRf(const QByteArray &clDeviceConfig, const QString &clstrSerial, double dToneHz)
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = clstrSerial;
    stOptions.dToneHz = dToneHz;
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
