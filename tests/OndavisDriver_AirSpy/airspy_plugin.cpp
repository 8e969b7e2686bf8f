// OndavisDriver_AirSpy.so loaded like the recorder loads it.
#include "AirspyCallbackLog.h"
#include "CNamedSharedMemory.h"
#include "QSimpleToken.h"
#include "RingLeftOvers.h"
#include "ZynDriver.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QProcess>
#include <QTest>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace airspy_plugin_cpp
{

namespace
{
struct CPlugin
{
  QLibrary clLibrary{QStringLiteral(ONDAVIS_AIRSPY_PLUGIN)};
#define AIRSPY_MEMBER(name) Pfn##name p##name = nullptr;
  ZYN_DRIVER_FOR_EACH_EXPORT(AIRSPY_MEMBER)
#undef AIRSPY_MEMBER

  bool Load()
  {
    if (!clLibrary.load())
      return false;
    bool bAll = true;
#define AIRSPY_BIND(name)                                                                                              \
  p##name = reinterpret_cast<Pfn##name>(clLibrary.resolve(#name));                                                     \
  bAll = bAll && p##name;
    ZYN_DRIVER_FOR_EACH_EXPORT(AIRSPY_BIND)
#undef AIRSPY_BIND
    return bAll;
  }
};

int32_t Init(CPlugin &clPlugin, StructZynDriverInfo *pstInfo)
{
  const StructZynDriverVersion stVersion{ZYN_DRIVER_STRUCT_VERSION, ZYN_DRIVER_API_LEVEL};
  pstInfo->iVersion = ZYN_DRIVER_INFO_VERSION;
  return clPlugin.pZynDriver_Init(&stVersion, pstInfo);
}

std::vector<quint32> RingEntries(QSimpleToken &clRecorder)
{
  CNamedSharedMemory clView(QStringLiteral("MemPool_Token_OndavisRecord"));
  std::vector<quint32> clEntries;
  if (!clView.Attach(QSimpleToken::RingWaitMs) || !clView.Lock(QSimpleToken::RingWaitMs))
    return clEntries;
  const auto *pulRing = static_cast<const quint32 *>(clView.Data());
  for (quint32 i = 0; i < pulRing[QSimpleToken::RingWordCount]; ++i)
    clEntries.push_back(pulRing[QSimpleToken::RingHeaderWords + i]);
  clView.Unlock();
  Q_UNUSED(clRecorder);
  return clEntries;
}

class AirspyPlugin : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (qEnvironmentVariableIsSet("ONDAVIS_AIRSPY_DEBIAN"))
      GTEST_SKIP() << "runs with the stand-in only";
  }
};

// Runs only as the child process of the next test: the plug-in's whole life
// in a process of its own, so its end runs (a library with Qt's unique
// symbols is only really unloaded when its process ends).
TEST(AirspyPluginChild, LivesAndEnds)
{
  if (!qEnvironmentVariableIsSet("ONDAVIS_AIRSPY_CHILD"))
    GTEST_SKIP() << "runs as a child process of ExportsAnswerAsTheDriverInterfaceSays";
  static CPlugin *s_pPlugin = new CPlugin; // ends with the process
  ASSERT_TRUE(s_pPlugin->Load()) << qPrintable(s_pPlugin->clLibrary.errorString());
  QSimpleToken clView;
  EXPECT_EQ(RingEntries(clView), std::vector<quint32>{0x1E0100D9u}) << "attach token at load";
  StructZynDriverInfo stInfo{};
  ASSERT_EQ(Init(*s_pPlugin, &stInfo), ZynDriver_Ok);
  EXPECT_EQ(s_pPlugin->pZynDriver_Deinit(), ZynDriver_Ok);
}

TEST_F(AirspyPlugin, LoadAndEndOfTheLibraryReachTheRecordersRing)
{
  QSimpleToken clRecorder;
  ASSERT_TRUE(clRecorder.Raw_CreateToken(QStringLiteral("MemPool_Token_OndavisRecord")));
  QProcess clChild;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_AIRSPY_CHILD"), QStringLiteral("1"));
  clChild.setProcessEnvironment(clEnv);
  clChild.setProcessChannelMode(QProcess::MergedChannels);
  clChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AirspyPluginChild.*")});
  ASSERT_TRUE(clChild.waitForFinished(60000));
  const QByteArray clOutput = clChild.readAll();
  ASSERT_EQ(clChild.exitCode(), 0) << clOutput.toStdString();
  ASSERT_TRUE(clOutput.contains("[  PASSED  ] 1 test")) << clOutput.toStdString();
  const std::vector<quint32> clExpected = {0x1E0100D9u, 0x1E020100u};
  EXPECT_EQ(RingEntries(clRecorder), clExpected);
}

// A ring whose lock a stopped process holds: the library's load gives the
// ring up after a bounded wait, says so once, and the driver works without
// it. The load runs in a child process that is given up on after a generous
// wait, so a wait without end fails here instead of hanging the test.
TEST_F(AirspyPlugin, ARingWhoseLockIsHeldHoldsNoLoad)
{
  const QString clstrKey = QStringLiteral("MemPool_Token_OndavisRecord");
  RingLeftOvers::CStoppedRingHolder clHolder(clstrKey);
  ASSERT_TRUE(clHolder.IsHolding()) << clHolder.Errors().toStdString();
  QProcess clChild;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_AIRSPY_LOCKED_CHILD"), QStringLiteral("1"));
  clChild.setProcessEnvironment(clEnv);
  clChild.setProcessChannelMode(QProcess::MergedChannels);
  clChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AirspyPluginLockedChild.*")});
  const bool bEnded = clChild.waitForFinished(60000);
  if (!bEnded)
  {
    clChild.kill();
    clChild.waitForFinished(60000);
  }
  const QByteArray clOutput = clChild.readAll();
  ASSERT_TRUE(bEnded) << "the load still waited after 60 s";
  ASSERT_EQ(clChild.exitCode(), 0) << clOutput.toStdString();
  ASSERT_TRUE(clOutput.contains("[  PASSED  ] 1 test")) << clOutput.toStdString();
  EXPECT_EQ(clOutput.count("Trace ring MemPool_Token_OndavisRecord is not used"), 1) << clOutput.toStdString();
}

// Runs only as the child process of the test above.
TEST(AirspyPluginLockedChild, LoadsAndWorksWithoutTheRing)
{
  if (!qEnvironmentVariableIsSet("ONDAVIS_AIRSPY_LOCKED_CHILD"))
    GTEST_SKIP() << "runs as a child process of ARingWhoseLockIsHeldHoldsNoLoad";
  static CPlugin *s_pPlugin = new CPlugin; // ends with the process
  ASSERT_TRUE(s_pPlugin->Load()) << qPrintable(s_pPlugin->clLibrary.errorString());
  StructZynDriverInfo stInfo{};
  ASSERT_EQ(Init(*s_pPlugin, &stInfo), ZynDriver_Ok);
  EXPECT_EQ(s_pPlugin->pZynDriver_Deinit(), ZynDriver_Ok);
}

TEST_F(AirspyPlugin, ExportsAnswerAsTheDriverInterfaceSays)
{
  {
    CPlugin clPlugin;
    ASSERT_TRUE(clPlugin.Load()) << qPrintable(clPlugin.clLibrary.errorString());

    // Before Init nothing runs; the handle is still used up.
    StructZynRecordCfg stCfg{};
    int32_t iHandle = -7;
    EXPECT_EQ(clPlugin.pZynDriver_StartRecord(&stCfg, &iHandle), ZynDriver_GeneralError);
    EXPECT_EQ(iHandle, 1);

    StructZynDriverInfo stInfo{};
    stInfo.iVersion = 1;
    const StructZynDriverVersion stLevel2{1, 2};
    const StructZynDriverInfo stBefore = stInfo;
    EXPECT_EQ(clPlugin.pZynDriver_Init(&stLevel2, &stInfo), ZynDriver_VersionNotSupported);
    EXPECT_EQ(std::memcmp(&stInfo, &stBefore, sizeof stInfo), 0);
    EXPECT_EQ(clPlugin.pZynDriver_Init(&stLevel2, nullptr), ZynDriver_GeneralError);
    ASSERT_EQ(Init(clPlugin, &stInfo), ZynDriver_Ok);
    EXPECT_STREQ(stInfo.szName, "AirSpy");
    EXPECT_STREQ(stInfo.szVersion, "V25.12.1.14");
    EXPECT_EQ(stInfo.uiFileVersion, 0x190C010Eu);
    EXPECT_EQ(stInfo.aiProperty[0], 3);
    EXPECT_EQ(stInfo.aiProperty[1], 2);
    EXPECT_EQ(stInfo.aiProperty[2], 4);
    EXPECT_EQ(stInfo.aiProperty[3], 1);

    // A missing configuration or handle pointer: -1, nothing written, no
    // handle used up.
    iHandle = -7;
    EXPECT_EQ(clPlugin.pZynDriver_StartRecord(nullptr, &iHandle), ZynDriver_GeneralError);
    EXPECT_EQ(iHandle, -7);
    EXPECT_EQ(clPlugin.pZynDriver_StartRecord(&stCfg, nullptr), ZynDriver_GeneralError);

    const StructZynSdrDevice *pList = nullptr;
    EXPECT_EQ(clPlugin.pZynDriver_GetDeviceList(&pList), ZynDriver_NotSupported);
    EXPECT_EQ(clPlugin.pZynDriver_GetDeviceList(nullptr), ZynDriver_NotSupported);
    EXPECT_EQ(clPlugin.pZynDriver_AddNewDevice(2, "0x1", 0), ZynDriver_NotSupported);
    EXPECT_EQ(clPlugin.pZynDriver_DeleteDevice("0x1"), ZynDriver_NotSupported);

    // A request of version 2 is dropped; the same request twice is answered
    // once, or twice when the first run was taken before the second came.
    // The dropped one has a log of its own.
    CAirspyCallbackLog clLog, clDropped;
    StructZynSearchRequest stRequest{};
    stRequest.iVersion = 2;
    stRequest.pUserData = &clDropped;
    stRequest.pfnCallback = &CAirspyCallbackLog::SearchCallback;
    EXPECT_EQ(clPlugin.pZynDriver_Search(&stRequest), ZynDriver_Ok);
    stRequest.iVersion = 1;
    stRequest.pUserData = &clLog;
    EXPECT_EQ(clPlugin.pZynDriver_Search(&stRequest), ZynDriver_Ok);
    EXPECT_EQ(clPlugin.pZynDriver_Search(&stRequest), ZynDriver_Ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clLog.Searches().empty(); }, 30000));
    // No callback runs once Deinit has returned: the answers then are all
    // there will be.
    EXPECT_EQ(clPlugin.pZynDriver_Deinit(), ZynDriver_Ok);
    EXPECT_TRUE(clDropped.Searches().empty());
    EXPECT_LE(clLog.Searches().size(), 2u);
    EXPECT_EQ(clLog.Searches().front().size(), 1u);

    // The job with a handle from the counter: Init restarted it at 0.
    ASSERT_EQ(Init(clPlugin, &stInfo), ZynDriver_Ok);
    StructZynRecordCfg stJob{};
    iHandle = 0;
    EXPECT_EQ(clPlugin.pZynDriver_StartRecord(&stJob, &iHandle), ZynDriver_Ok);
    EXPECT_EQ(iHandle, 1);
    EXPECT_EQ(clPlugin.pZynDriver_Deinit(), ZynDriver_Ok);
  }
}

TEST(AirspyPluginDebian, WithoutAReceiverInitSucceedsAndTheListIsEmpty)
{
  if (!qEnvironmentVariableIsSet("ONDAVIS_AIRSPY_DEBIAN"))
    GTEST_SKIP() << "runs against Debian's libairspy only";
  CPlugin clPlugin;
  ASSERT_TRUE(clPlugin.Load()) << qPrintable(clPlugin.clLibrary.errorString());
  void *pAirspy = ::dlopen("libairspy.so.0", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(pAirspy, nullptr) << "the plug-in loads libairspy at once";
  EXPECT_EQ(::dlsym(pAirspy, "OndavisAirspyStandin_Stats"), nullptr) << "the stand-in, not Debian's library";
  ::dlclose(pAirspy);
  StructZynDriverInfo stInfo{};
  ASSERT_EQ(Init(clPlugin, &stInfo), ZynDriver_Ok);
  CAirspyCallbackLog clLog;
  StructZynSearchRequest stRequest{};
  stRequest.iVersion = 1;
  stRequest.pUserData = &clLog;
  stRequest.pfnCallback = &CAirspyCallbackLog::SearchCallback;
  EXPECT_EQ(clPlugin.pZynDriver_Search(&stRequest), ZynDriver_Ok);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clLog.Searches().empty(); }, 30000));
  EXPECT_TRUE(clLog.Searches().front().empty());
  EXPECT_EQ(clPlugin.pZynDriver_Deinit(), ZynDriver_Ok);
}
} // namespace
} // namespace airspy_plugin_cpp
