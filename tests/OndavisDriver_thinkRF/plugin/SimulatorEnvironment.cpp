// Conformance of the real ThinkRF plug-in: simulated receivers are started
// before the first test and handed to the harness by address (without the
// "TCP:" prefix, which the driver adds). ONDAVIS_THINKRF_SIMULATORS sets how
// many (default 1).
#include "ThinkRfSimulator.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
class CSimulatorEnvironment : public testing::Environment
{
public:
  void SetUp() override
  {
    bool bOk = false;
    int iCount = qEnvironmentVariableIntValue("ONDAVIS_THINKRF_SIMULATORS", &bOk);
    if (!bOk || iCount < 1)
      iCount = 1;
    QStringList lstAddresses;
    for (int i = 0; i < iCount; ++i)
    {
      StructThinkRfSimOptions sOptions;
      sOptions.clstrSerial = QStringLiteral("SIM%1").arg(i + 1, 4, 10, QLatin1Char('0'));
      auto pSim = std::make_unique<CThinkRfSimulator>(sOptions);
      ASSERT_EQ(pSim->Start(), QString());
      lstAddresses << QStringLiteral("127.0.0.1:%1").arg(pSim->HislipPort());
      m_lstSims.push_back(std::move(pSim));
    }
    qputenv("ONDAVIS_CONFORMANCE_ADD_DEVICES", lstAddresses.join(QLatin1Char(';')).toUtf8());
  }

  void TearDown() override { m_lstSims.clear(); }

private:
  std::vector<std::unique_ptr<CThinkRfSimulator>> m_lstSims;
};

const testing::Environment *const g_pEnvironment = testing::AddGlobalTestEnvironment(new CSimulatorEnvironment);
} // namespace
