// The result saver's files written through a full disk and imported as a
// user does: every result that reached a file is stored, also those of a
// job configured while writing was paused (its file did not name it, and
// the import refused them as of an unknown configuration).
#include "COndavisSaveResult.h"
#include "ImportTestSupport.h"
#include "RecordTypes.h"
#include "SqlStoreTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_full_disk_import_cpp
{

namespace
{
using namespace SqlStoreTest;

constexpr quint32 LocationNr = 7;

class FullDiskImport : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrFolder = m_clDir.filePath(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(m_clstrFolder));
    m_pclSaver = std::make_unique<COndavisSaveResult>();
    m_pclSaver->Raw_Set_Clock([this] { return m_tNow.load(); });
    // The disk: writes take what room there is, then fail; its free space is
    // what the files leave of it.
    m_pclSaver->Raw_Set_Free_Space([this](const QString &) { return std::max<qint64>(0, m_llCapacity - Used()); });
    m_pclSaver->Raw_Set_Device_Write(
        [this](QFile &clFile, const char *pData, qint64 llSize) -> qint64
        {
          clFile.flush();
          const qint64 llTake = std::min(llSize, m_llCapacity.load() - Used());
          return llTake <= 0 ? -1 : clFile.write(pData, llTake);
        });
    QObject::connect(
        m_pclSaver.get(), &COndavisSaveResult::Signal_Save_Status, m_pclSaver.get(),
        [this](const QString &clstrMessage, int, int)
        {
          if (clstrMessage.contains(QStringLiteral("Failed to write into file")))
            m_bRefused = true;
        },
        Qt::DirectConnection);
  }
  void TearDown() override { m_pclSaver.reset(); }

  QStringList Files() const
  {
    QStringList clstrlPaths;
    const QDir clDir(m_clstrFolder);
    for (const QString &clstrName : clDir.entryList(QDir::Files, QDir::Name))
      clstrlPaths << clDir.filePath(clstrName);
    return clstrlPaths;
  }
  qint64 Used() const
  {
    qint64 llUsed = 0;
    for (const QString &clstrPath : Files())
      llUsed += QFileInfo(clstrPath).size();
    return llUsed;
  }
  void SetRoom(qint64 llRoom) { m_llCapacity = llRoom < 0 ? qint64(1) << 40 : Used() + llRoom; }

  // Hands a record over and waits until the saver thread has handled it.
  void Push(const Record &pRecord)
  {
    const quint64 ullBefore = m_pclSaver->Raw_Handled_Count() + quint64(m_pclSaver->Raw_Pending_Count());
    m_pclSaver->Raw_Append_Record(pRecord.get(), false);
    // The saver thread runs beside the test: a busy machine may keep it
    // waiting for many seconds.
    const QDeadlineTimer clDeadline(120000);
    while (m_pclSaver->Raw_Handled_Count() < ullBefore + 1 && !clDeadline.hasExpired())
      QThread::msleep(2);
    ASSERT_GE(m_pclSaver->Raw_Handled_Count(), ullBefore + 1);
  }
  // A full spectrum of noisy levels tStep ms after the last: a block of a
  // few of them is larger than a new file's start.
  void Measure(qint64 tStep, quint32 ulAssignNr, quint32 ulRecordCfgNr)
  {
    m_tNow += tStep;
    Record pRecord = Measurement(m_tNow, ulAssignNr, ulRecordCfgNr);
    StructMeasurementSpectrum &stSpectrum = pRecord->stMeasurement.stSpectrum;
    stSpectrum.ulValueCount = MEASUREMENT_SPECTRUM_VALUES;
    for (quint32 i = 0; i < MEASUREMENT_SPECTRUM_VALUES; ++i)
    {
      m_ulNoise = m_ulNoise * 1664525u + 1013904223u;
      stSpectrum.afValues[i] = -95.0f + float(m_ulNoise >> 20) / 1024.0f;
    }
    ASSERT_NO_FATAL_FAILURE(Push(pRecord));
    ++m_iHanded;
  }

  QTemporaryDir m_clDir;
  QString m_clstrFolder;
  std::atomic<qint64> m_tNow{tJune + 600000};
  std::atomic<qint64> m_llCapacity{qint64(1) << 40};
  std::atomic<bool> m_bRefused{false};
  quint32 m_ulNoise = 12345;
  int m_iHanded = 0;
  std::unique_ptr<COndavisSaveResult> m_pclSaver;
};

TEST_F(FullDiskImport, AJobConfiguredDuringAPauseIsStoredWithItsResults)
{
  const Record pHeader = Header(0, LocationNr, tJune);
  StructSaveResultCfg stCfg;
  stCfg.clstrFolder = m_clstrFolder;
  stCfg.pstHeader = &pHeader->stHeader;
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  for (const Record &pRecord : {RecordCfg(5), SdrInfo(0x77), AssignRecord(12, LocationNr, 5, 0x77)})
    ASSERT_NO_FATAL_FAILURE(Push(pRecord));
  for (int i = 0; i < 4; ++i)
    ASSERT_NO_FATAL_FAILURE(Measure(25000, 12, 5));

  // Full: the next block finds room for a few bytes only.
  SetRoom(100);
  while (!m_bRefused.load())
  {
    ASSERT_LT(m_iHanded, 20) << "the disk never refused a block";
    ASSERT_NO_FATAL_FAILURE(Measure(25000, 12, 5));
  }
  // A job is configured during the pause; room returns a moment later.
  ASSERT_NO_FATAL_FAILURE(Push(RecordCfg(6, "Second band")));
  ASSERT_NO_FATAL_FAILURE(Push(AssignRecord(60, LocationNr, 6, 0x77)));
  m_tNow += 2000;
  SetRoom(-1);
  for (int i = 0; i < 4; ++i)
    ASSERT_NO_FATAL_FAILURE(Measure(10000, 60, 6));
  m_pclSaver->Slot_StopThread();

  int iInFiles = 0;
  for (const QString &clstrPath : Files())
  {
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    ASSERT_EQ(clReader.Open_Read(clstrPath, &stHeader, 0), QString());
    const Record pRecord = NewRecord(MonitorFileFormat_None);
    while (clReader.Read_Next(*pRecord) == MONITOR_STREAM_OK)
      iInFiles += pRecord->eKind == MonitorFileFormat_Measurement;
  }
  ASSERT_EQ(quint64(iInFiles) + m_pclSaver->Raw_Dropped_Count(), quint64(m_iHanded));

  const QString clstrDb = m_clDir.filePath(QStringLiteral("import.db"));
  const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDb, Files(), 120000);
  ASSERT_TRUE(stImport.clstrCreateError.isEmpty()) << qPrintable(stImport.clstrCreateError);
  ASSERT_TRUE(stImport.bEnded);
  EXPECT_EQ(ImportTest::StoredMeasurements(clstrDb), iInFiles)
      << qPrintable(stImport.clstrReport) << "\n"
      << qPrintable(stImport.clstrlMessages.join(QLatin1Char('\n')));
}
} // namespace
} // namespace test_full_disk_import_cpp
