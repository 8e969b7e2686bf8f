/*
 * Tests the driver's side of a token ring in named shared memory, and the paths of its alignment
 * files. For the ring, one test makes the segment with a recorder object, then starts its own
 * executable again as a child process that attaches, adds tokens and detaches. The parent reads
 * the ring back afterwards. An environment variable tells the child's test that it runs as the
 * child. The path test changes Qt's process-wide application names and puts them back.
 */
#include "CNamedSharedMemory.h"
#include "DriverServices.h"
#include "QSimpleToken.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_driver_services_cpp
{

namespace
{
const char *const pszChildVariable = "ONDAVIS_DRIVER_RING_CHILD";

// The tokens of a ring, oldest first, through a memory object of its own.
std::vector<quint32> RingEntries(const QString &clstrKey)
{
  CNamedSharedMemory clMemory(clstrKey);
  // An empty result can also mean that attaching or locking failed, so callers should expect at
  // least one token.
  if (!clMemory.Attach(QSimpleToken::RingWaitMs) || !clMemory.Lock(QSimpleToken::RingWaitMs))
    return {};
  const auto *pulRing = static_cast<const quint32 *>(clMemory.Data());
  std::vector<quint32> clEntries;
  for (quint32 i = 0; i < pulRing[QSimpleToken::RingWordCount]; ++i)
    clEntries.push_back(pulRing[QSimpleToken::RingHeaderWords + i]);
  clMemory.Unlock();
  return clEntries;
}

// Runs only inside the child process of the next test: a plug-in's life.
TEST(DriverTokenRingChild, AttachesAndDetaches)
{
  if (qEnvironmentVariableIsEmpty(pszChildVariable))
    GTEST_SKIP() << "runs as a child process of RingMadeByAnotherProcess";
  CDriverTokenRing clRing;
  ASSERT_TRUE(clRing.Attach());
  EXPECT_TRUE(clRing.Attached());
  EXPECT_TRUE(clRing.Attach()) << "a second attach keeps the ring";
  clRing.Add(0x35000001);
  clRing.Detach();
  EXPECT_FALSE(clRing.Attached());
  clRing.Add(0x35000002); // after the detach: goes nowhere
}

TEST(DriverTokenRing, RingMadeByAnotherProcessGetsAttachAndUnloadTokens)
{
  QSimpleToken clRecorder;
  // The recorder stays in scope until the ring has been read, so the segment outlives the child's
  // attachment.
  ASSERT_TRUE(clRecorder.Raw_CreateToken(DriverServices::RingKey()));

  QProcess clChild;
  // The variable is added to a copy of the full environment because setProcessEnvironment replaces
  // everything the child would inherit.
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QString::fromLatin1(pszChildVariable), QStringLiteral("1"));
  clChild.setProcessEnvironment(clEnv);
  clChild.setProcessChannelMode(QProcess::MergedChannels);
  clChild.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DriverTokenRingChild.AttachesAndDetaches")});
  ASSERT_TRUE(clChild.waitForFinished(60000));
  const QByteArray clOutput = clChild.readAll();
  ASSERT_EQ(clChild.exitCode(), 0) << clOutput.toStdString();
  // Exit code 0 alone proves little: a skipped test or a filter that matches nothing also exits
  // with 0, but reports 0 tests passed.
  ASSERT_TRUE(clOutput.contains("[  PASSED  ] 1 test")) << clOutput.toStdString();

  const std::vector<quint32> clEntries = RingEntries(DriverServices::RingKey());
  // 0x35000002 must be missing, as the child adds it after Detach; the unload token therefore
  // comes last.
  const std::vector<quint32> clExpected = {0x1E0100D9u, 0x1E0100D9u, 0x35000001u, 0x1E020100u};
  EXPECT_EQ(clEntries, clExpected);
  EXPECT_EQ(DriverServices::Token_LibraryAttach, 0x1E0100D9u);
  EXPECT_EQ(DriverServices::Token_LibraryUnload, 0x1E020100u);
}

TEST(DriverTokenRing, WithoutASegmentNoneIsCreated)
{
  const QString clstrKey = DriverServices::RingKey();
  EXPECT_EQ(clstrKey, QStringLiteral("MemPool_Token_OndavisRecord"));
  {
    // The inner scope destroys the ring object before the check below, so its destructor must not
    // create a segment either.
    CDriverTokenRing clRing;
    EXPECT_FALSE(clRing.Attach());
    EXPECT_FALSE(clRing.Attached());
    clRing.Add(0x35000001);
    clRing.Detach();
  }
  CNamedSharedMemory clMemory(clstrKey);
  EXPECT_FALSE(clMemory.Attach(QSimpleToken::RingWaitMs)) << "the plug-in must never create the recorder's ring";
  EXPECT_EQ(clMemory.Error(), CNamedSharedMemory::Error_NoRegion);
}

TEST(DriverServicesPath, AlignmentTableLivesInTheRecordersSettingsFolder)
{
  const QString clstrOrganisation = QCoreApplication::organizationName();
  const QString clstrProgram = QCoreApplication::applicationName();
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  const QString clstrConfig = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
  const QString clstrFolder = clstrConfig + QStringLiteral("/Lorquist GmbH/OndavisRecord/");

  for (const QString &clstrHost : {QStringLiteral("OndavisRecord"), QStringLiteral("some_host"), QString()})
  {
    QCoreApplication::setApplicationName(clstrHost);
    EXPECT_EQ(DriverServices::AlignmentFilePath(4), clstrFolder + QStringLiteral("OndavisDriver_Airspy.ad"))
        << qPrintable(clstrHost);
    EXPECT_EQ(DriverServices::AlignmentFilePath(3), clstrFolder + QStringLiteral("OndavisDriver_RtlSdr.ad"))
        << qPrintable(clstrHost);
  }
  QCoreApplication::setApplicationName(QStringLiteral("some_host"));
  // Dropping the trailing slash lets a path that is the folder itself pass too.
  EXPECT_TRUE(DriverServices::AlignmentFilePath(9).startsWith(clstrFolder.chopped(1)));
  EXPECT_FALSE(QDir(clstrFolder).exists()) << "finding the path creates no folder";

  // Only EXPECT checks stand above, so a failure still reaches these lines and later tests see the
  // old names.
  QCoreApplication::setApplicationName(clstrProgram);
  QCoreApplication::setOrganizationName(clstrOrganisation);
}
} // namespace
} // namespace test_driver_services_cpp
