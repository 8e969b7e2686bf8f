// The real recorder while a backup or sync program renames its copy over the
// open hourly file, or the file is removed: the recorder says so and goes on
// in a file named as a second file of the same minute (beside the copy, or
// under the free name), and every measurement it delivered is afterwards in
// a file of the folder. The copy stays as the other program left it.
#include "CLocalSettings.h"
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

// This file's own names: test programs compile several test files as one unit.
namespace test_replaced_file_e2e_cpp
{

namespace
{
using RecorderE2E::AddMeasured;
using RecorderE2E::Measured;


class RecorderReplacedFile : public RecorderE2E::RecorderTest
{
protected:
  // The folder's measurement files by name.
  QStringList Files() const
  {
    return QDir(m_clRecordDir.path()).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name);
  }
  std::set<Measured> Delivered() const
  {
    std::set<Measured> clSeen;
    for (const NetComTest::RecordPtr &pstRecord : m_pClient->m_clRecords)
      AddMeasured(clSeen, *pstRecord);
    return clSeen;
  }

  // What another program does to the open hourly file.
  enum class EnumTake
  {
    CopyRenamedOver, // a backup or sync program's copy, renamed over it
    Removed,         // the name removed
  };

  // Runs the recorder until measurements have reached its hourly file, lets
  // eTake happen to that file, and then until the recorder has gone on
  // writing in a file of the folder; every measurement it delivered must be
  // in the folder's files afterwards.
  void RecordWhileTaken(EnumTake eTake)
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    RecorderE2E::StructJobTuning stTuning;
    stTuning.usPoints = 4096;
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A"), QStringLiteral("Job B")}, AssignRunType_Loop,
                                       RecorderE2E::RoofNr(), stTuning),
           RecorderE2E::UncompressedLocationSettings(m_usPort, m_clRecordDir.path()), RecorderE2E::StubEnvironment());
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    const QDir clFolder(m_clRecordDir.path());

    // The hour's file, once measurements have reached it.
    QString clstrOpen;
    ASSERT_TRUE(NetComTest::WaitFor(
        [&]
        {
          const QStringList clstrlNames = Files();
          clstrOpen = clstrlNames.size() == 1 ? clFolder.filePath(clstrlNames.first()) : QString();
          return !clstrOpen.isEmpty() && QFileInfo(clstrOpen).size() > 256 * 1024;
        },
        3 * WaitMs))
        << qPrintable(StdErr());

    // The recorder goes on in the file its naming gives a second file of the
    // same minute: beside the copy, or under the removed name.
    QByteArray clCopy;
    QString clstrNext = clstrOpen;
    qint64 llTaken = 0;
    if (eTake == EnumTake::CopyRenamedOver)
    {
      // A backup program's way: a copy made beside it, renamed over it.
      const QString clstrTemp = clFolder.filePath(QStringLiteral(".backup.tmp"));
      clCopy = RecorderE2E::ReadAll(clstrOpen);
      ASSERT_TRUE(RecorderE2E::WriteAll(clstrTemp, clCopy));
      ASSERT_EQ(std::rename(QFile::encodeName(clstrTemp).constData(), QFile::encodeName(clstrOpen).constData()), 0);
      clstrNext = clstrOpen.left(clstrOpen.size() - 3) + QStringLiteral("_2.mf");
      llTaken = clCopy.size();
    }
    else
    {
      llTaken = QFileInfo(clstrOpen).size();
      ASSERT_TRUE(QFile::remove(clstrOpen));
    }
    const size_t nAtTaking = Delivered().size();

    EXPECT_TRUE(NetComTest::WaitFor(
        [&] { return QFileInfo(clstrNext).size() > llTaken && Delivered().size() >= nAtTaking + 300; }, 3 * WaitMs))
        << qPrintable(Files().join(QLatin1Char(' '))) << "\n"
        << qPrintable(StdErr());
    EXPECT_TRUE(NetComTest::WaitFor(
        [&]
        {
          return QString::fromUtf8(RecorderE2E::StatusTexts(*m_pClient))
              .contains(QStringLiteral("The file '%1' was replaced or deleted by another program while it was being "
                                       "written: writing goes on in '%2'")
                            .arg(clstrOpen, clstrNext));
        },
        WaitMs))
        << RecorderE2E::StatusTexts(*m_pClient).toStdString();

    const std::set<Measured> clDelivered = Delivered();
    m_pClient.reset();
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());

    if (eTake == EnumTake::CopyRenamedOver)
    {
      EXPECT_EQ(RecorderE2E::ReadAll(clstrOpen), clCopy) << "the other program's copy";
      EXPECT_EQ(Files(), QStringList({QFileInfo(clstrOpen).fileName(), QFileInfo(clstrNext).fileName()}));
    }
    else
    {
      EXPECT_EQ(Files(), QStringList{QFileInfo(clstrNext).fileName()});
    }
    std::set<Measured> clStored;
    for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
      AddMeasured(clStored, *pstRecord);
    size_t nMissing = 0;
    for (const Measured &stMeasured : clDelivered)
      nMissing += clStored.count(stMeasured) == 0 ? 1 : 0;
    EXPECT_GT(clDelivered.size(), nAtTaking);
    EXPECT_EQ(nMissing, 0u) << "of " << clDelivered.size() << " measurements delivered, " << nAtTaking
                            << " before the file was taken";
  }
};

TEST_F(RecorderReplacedFile, CopyRenamedOverTheOpenFileLosesNoMeasurement)
{
  RecordWhileTaken(EnumTake::CopyRenamedOver);
}

TEST_F(RecorderReplacedFile, OpenFileRemovedLosesNoMeasurement)
{
  RecordWhileTaken(EnumTake::Removed);
}
} // namespace
} // namespace test_replaced_file_e2e_cpp
