// The import thread on recorder files: good, damaged and foreign files, the
// per-file report, refused records, stopping part-way and appending.
#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "RecordBytes.h"
#include "SQLget.h"
#include "SqlStoreTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_load_thread_cpp
{

using namespace SqlStoreTest;

namespace
{
constexpr qint64 tHour = SqlHour_MSecs;

struct StructRun
{
  QStringList clMessages; // messages before the end
  QString clstrReport;
  int iLastProgress = 0;
  bool bEnded = false;
};

class LoadThread : public SqlStore
{
protected:
  // A recorder's hourly file of location 7: configuration records, then
  // iCount measurements of assignment 12, one a second from tStart.
  File RecorderFile(quint64 ullMagic, qint64 tStart, int iCount)
  {
    File clFile = {Header(ullMagic, 7, tStart), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    for (int i = 0; i < iCount; ++i)
      clFile.push_back(Measurement(tStart + i * 1000, 12));
    return clFile;
  }

  QString Write(const QString &clstrName, const File &clFile, uint32_t ulFlags = CARDEVO_FLAG_BLOCKS)
  {
    const QString clstrPath = m_clDir.filePath(clstrName);
    CCardevoFileFormat clWriter;
    EXPECT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, ulFlags).toStdString(), "");
    for (size_t i = 1; i < clFile.size(); ++i)
      EXPECT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
    EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
    return clstrPath;
  }

  // Starts the thread and collects what it reports until its end.
  StructRun Run(COndavisLoadThread &clThread, const std::function<void()> &pfStart)
  {
    StructRun stRun;
    QMetaObject::Connection clMessage = QObject::connect(&clThread, &COndavisLoadThread::Signal_LoadThread_Message,
                                                         [&](uint ulHandle, const QString &clstrMsg, bool bThreadEnd)
                                                         {
                                                           EXPECT_EQ(ulHandle, 1u);
                                                           if (bThreadEnd)
                                                           {
                                                             stRun.bEnded = true;
                                                             stRun.clstrReport = clThread.ReportText();
                                                             if (!clstrMsg.isEmpty())
                                                               stRun.clMessages << clstrMsg;
                                                           }
                                                           else
                                                             stRun.clMessages << clstrMsg;
                                                         });
    QMetaObject::Connection clProgress = QObject::connect(&clThread, &COndavisLoadThread::Signal_StatusBar_progressBar,
                                                          [&](uint, int iValue) { stRun.iLastProgress = iValue; });
    pfStart();
    QElapsedTimer clTimer;
    clTimer.start();
    while (!stRun.bEnded && clTimer.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(stRun.bEnded);
    QCoreApplication::processEvents();
    QObject::disconnect(clMessage);
    QObject::disconnect(clProgress);
    EXPECT_FALSE(clThread.isRunning());
    return stRun;
  }

  StructRun Import(COndavisLoadThread &clThread, const QStringList &clFiles)
  {
    return Run(clThread, [&] { clThread.StartThread(clFiles); });
  }

  // A recorder's file whose spectra hold every 16-bit level value once (16
  // spectra of 4096 levels, every fourth with found carriers) and a carrier
  // measurement: levels as the spectrum engine hands them over, floats that
  // the writer turns into exactly that value.
  File AllLevelsFile(quint64 ullMagic, qint64 tStart)
  {
    File clFile = {Header(ullMagic, 7, tStart), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    for (int iPart = 0; iPart < 16; ++iPart)
    {
      Record pRecord = Measurement(tStart + iPart * 1000, 12, 5, 0x77,
                                   iPart % 4 == 3 ? MeasurementSubKind_SpectrumFind : MeasurementSubKind_SpectrumAvg);
      StructMeasurementSpectrum &stPart = pRecord->stMeasurement.stSpectrum;
      stPart.ulValueCount = MEASUREMENT_SPECTRUM_VALUES;
      stPart.fNoiseLevel = -101.37f;
      for (int i = 0; i < int(MEASUREMENT_SPECTRUM_VALUES); ++i)
      {
        const int iValue = iPart * int(MEASUREMENT_SPECTRUM_VALUES) + i - 32768;
        stPart.afValues[i] = float((iValue + (iValue < 0 ? -0.5 : 0.5)) / 100.0);
        EXPECT_EQ(RecordLevel::ToI16(stPart.afValues[i], false, false), iValue);
      }
      clFile.push_back(pRecord);
    }
    Record pCarrier = Measurement(tStart + 16000, 12, 5, 0x77, MeasurementSubKind_Carrier);
    pCarrier->stMeasurement.stCarrier.afValues[1] = -88.835f;
    clFile.push_back(pCarrier);
    return clFile;
  }

  struct StructReadFrame
  {
    Record pRecord;
    QByteArray clFrame; // as the file holds it
  };
  // The measurements of a file as the file reader delivers them, each with
  // the frame it came from.
  std::vector<StructReadFrame> ReadMeasurements(const QString &clstrPath)
  {
    std::vector<StructReadFrame> clOut;
    CCardevoFileFormat clReader;
    auto pHeader = NewRecord(MonitorFileFormat_Header);
    EXPECT_EQ(clReader.Open_Read(clstrPath, &pHeader->stHeader, 0).toStdString(), "");
    for (;;)
    {
      Record pRecord = NewRecord(MonitorFileFormat_None);
      if (clReader.Read_Next(*pRecord) != MONITOR_STREAM_OK)
        break;
      const uint8_t *pucFrame = nullptr;
      uint32_t ulLength = 0;
      EXPECT_TRUE(clReader.Get_Read_Frame(pucFrame, ulLength));
      if (pRecord->eKind == MonitorFileFormat_Measurement)
        clOut.push_back({pRecord, QByteArray(reinterpret_cast<const char *>(pucFrame), qsizetype(ulLength))});
    }
    return clOut;
  }

  // The measurements of assignment 12 as the database reader gives them,
  // oldest first.
  QList<StructSqlMeasureItem> StoredMeasurements()
  {
    QList<StructSqlMeasureItem> clRows;
    EXPECT_TRUE(m_clSession.Reader()->GetList_Measurement(clRows, SqlNoBound, SqlNoBound, 0, 7, 12, false))
        << m_clSession.Reader()->LastError().toStdString();
    return clRows;
  }

  // Decodes a stored frame; null when it is no measurement.
  static Record DecodeStored(const QByteArray &clFrame)
  {
    Record pRecord = NewRecord(MonitorFileFormat_None);
    const uint32_t ulUsed =
        Record_Decode_Frame(*pRecord, reinterpret_cast<const uint8_t *>(clFrame.constData()), uint32_t(clFrame.size()));
    return Record_Result_IsOk(ulUsed) && pRecord->eKind == MonitorFileFormat_Measurement ? pRecord : nullptr;
  }

  // Levels, noise and extra level bit for bit.
  static bool SameLevels(const StructMonitorFileFormat &stA, const StructMonitorFileFormat &stB)
  {
    const StructMonitorMeasurement &a = stA.stMeasurement;
    const StructMonitorMeasurement &b = stB.stMeasurement;
    if (a.ucSubKind != b.ucSubKind || std::memcmp(&a.fExtraLevel, &b.fExtraLevel, sizeof(float)) != 0)
      return false;
    if (a.ucSubKind == MeasurementSubKind_Carrier)
      return std::memcmp(&a.stCarrier, &b.stCarrier, sizeof(a.stCarrier)) == 0;
    return a.stSpectrum.ulValueCount == b.stSpectrum.ulValueCount &&
           std::memcmp(&a.stSpectrum.fNoiseLevel, &b.stSpectrum.fNoiseLevel, sizeof(float)) == 0 &&
           std::memcmp(a.stSpectrum.afValues, b.stSpectrum.afValues, sizeof(float) * a.stSpectrum.ulValueCount) == 0;
  }

  static QString Block(const QString &clstrPath, const QString &clstrLines)
  {
    return QStringLiteral("Imported data:\nFile\t\t: %1\nLocation\t\t: Roof\nDevice\t\t: SER-0042\n")
               .arg(clstrPath.right(40)) +
           clstrLines;
  }
};

TEST_F(LoadThread, ThreeRecorderFilesOneDamagedOneForeign)
{
  const QString clstrGood = Write(QStringLiteral("2024-06-20_10.00_Roof.mf"), RecorderFile(0xA1, tJune, 200));
  // Plain frames, so that a damaged frame costs only itself.
  const QString clstrDamaged =
      Write(QStringLiteral("2024-06-20_11.00_Roof.mf"), RecorderFile(0xA2, tJune + tHour, 100), 0);
  QFile clFile(clstrDamaged);
  ASSERT_TRUE(clFile.open(QIODevice::ReadWrite));
  QByteArray clBytes = clFile.readAll();
  const qsizetype iMiddle = clBytes.size() / 2;
  for (qsizetype i = iMiddle; i < iMiddle + 64; ++i)
    clBytes[i] = char(clBytes[i] ^ 0x5A);
  clBytes.chop(300); // and the last frame is cut off
  ASSERT_TRUE(clFile.seek(0));
  ASSERT_EQ(clFile.write(clBytes), clBytes.size());
  ASSERT_TRUE(clFile.resize(clBytes.size()));
  clFile.close();
  const QString clstrForeign = m_clDir.filePath(QStringLiteral("notes.mf"));
  QFile clText(clstrForeign);
  ASSERT_TRUE(clText.open(QIODevice::WriteOnly));
  clText.write("This is a text file, not a measurement file.\n");
  clText.close();

  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  const StructRun stRun = Import(clThread, {clstrGood, clstrForeign, clstrDamaged});

  ASSERT_EQ(stRun.clMessages.size(), 1) << stRun.clMessages.join('\n').toStdString();
  EXPECT_TRUE(stRun.clMessages[0].startsWith("Can not load: Can not open File:")) << stRun.clMessages[0].toStdString();
  EXPECT_EQ(stRun.iLastProgress, -1);

  // Every good record of both files is stored; the damaged stretch and the
  // cut-off frame are lost, and the file says so.
  const QStringList clStored = Rows("SELECT FileNr, count(*) FROM Measurement_7_Table GROUP BY FileNr;");
  ASSERT_EQ(clStored.size(), 2);
  EXPECT_EQ(clStored[0], "1|200");
  const int iDamagedStored = clStored[1].section('|', 1).toInt();
  EXPECT_GE(iDamagedStored, 90);
  EXPECT_LT(iDamagedStored, 100);
  // The cut-off frame keeps the damaged file from counting as read to its end.
  EXPECT_EQ(Rows("SELECT FileNr, FileLoadFlags FROM File_Table ORDER BY FileNr;"), (QStringList{"1|1", "2|2"}));
  EXPECT_EQ(Count("Measurement_7_Hour_Table"), "2");

  // Each file reports its own counts and span.
  const QString clstrExpected =
      Block(clstrGood, "SDR HW\t\t: 1\nRecords\t\t: 1\nMeasurement\t: 200\nStatus\t\t: File loaded until end\n"
                       "Duration\t\t: 0 days, 00:03:19 (hh:mm:ss)\nStart\t\t: 2024-06-20 10:00:00\n"
                       "End\t\t: 2024-06-20 10:03:19\n") +
      Block(clstrDamaged, QStringLiteral("SDR HW\t\t: 1\nRecords\t\t: 1\nMeasurement\t: %1\n"
                                         "Status\t\t: File was corrupt, data may lost\n")
                              .arg(iDamagedStored));
  EXPECT_TRUE(stRun.clstrReport.startsWith(clstrExpected)) << stRun.clstrReport.toStdString();
  EXPECT_TRUE(stRun.clstrReport.contains("Start\t\t: 2024-06-20 11:00:00\n")) << stRun.clstrReport.toStdString();
}

// A file of only its header (its recorder was killed before the first
// flush) holds nothing to look at: it is skipped with a word each time, and
// no file row is made for it. A file stored already is refused.
TEST_F(LoadThread, HeaderOnlyFileIsSkippedWithAWordAndAStoredFileIsRefused)
{
  const QString clstrHeader = Write(QStringLiteral("header.mf"), {Header(0xB1, 7, tJune)});
  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  for (int iRun = 0; iRun < 2; ++iRun)
  {
    SCOPED_TRACE(iRun);
    const StructRun stRun = Import(clThread, {clstrHeader});
    EXPECT_EQ(stRun.clMessages,
              QStringList{QStringLiteral("%1 holds no measurement and is not imported").arg(clstrHeader)});
    EXPECT_EQ(stRun.clstrReport, QString());
    EXPECT_EQ(Count("File_Table"), "0");
    // Nothing of it was ever stored: not "already stored".
    EXPECT_EQ(clThread.Progress().iSkipped, 0);
    EXPECT_EQ(clThread.ResultText(), QStringLiteral("Import ended: files stored: 0 of 1, 0 skipped as already stored, "
                                                    "1 without measurement, 0 damaged; measurements stored: 0"));
  }

  const QString clstrOne = Write(QStringLiteral("one.mf"), RecorderFile(0xB2, tJune, 1));
  StructRun stRun = Import(clThread, {clstrOne});
  EXPECT_TRUE(stRun.clMessages.isEmpty()) << qPrintable(stRun.clMessages.join('\n'));
  EXPECT_EQ(Count("File_Table"), "1");
  stRun = Import(clThread, {clstrOne});
  EXPECT_EQ(stRun.clMessages,
            QStringList{QStringLiteral("%1: Can not add data to SQL-DB: File already stored!").arg(clstrOne)});
  EXPECT_EQ(stRun.clstrReport, Block(clstrOne, QString())) << "a refused header ends the file at once";
  EXPECT_EQ(Count("File_Table"), "1");
}

TEST_F(LoadThread, DamagedCopyIsReplacedByALargerCopyOnly)
{
  // Plain frames: a cut copy keeps every frame before the cut.
  const QString clstrWhole = Write(QStringLiteral("2024-06-20_10.00_Roof.mf"), RecorderFile(0xE1, tJune, 100), 0);
  QFile clWhole(clstrWhole);
  ASSERT_TRUE(clWhole.open(QIODevice::ReadOnly));
  const QByteArray clBytes = clWhole.readAll();
  clWhole.close();
  const auto fnCopy = [this, &clBytes](const QString &clstrName, qsizetype iSize)
  {
    const QString clstrPath = m_clDir.filePath(clstrName);
    QFile clFile(clstrPath);
    EXPECT_TRUE(clFile.open(QIODevice::WriteOnly));
    EXPECT_EQ(clFile.write(clBytes.left(iSize)), iSize);
    return clstrPath;
  };
  // Two copies of the same file cut short, one shorter than the other.
  const QString clstrHalf = fnCopy(QStringLiteral("half.mf"), clBytes.size() / 2 + 7);
  const QString clstrThird = fnCopy(QStringLiteral("third.mf"), clBytes.size() / 3 + 7);
  const QString clstrRefused = QStringLiteral("%1: Can not add data to SQL-DB: File already stored!");

  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  StructRun stRun = Import(clThread, {clstrHalf});
  EXPECT_TRUE(stRun.clMessages.isEmpty()) << stRun.clMessages.join('\n').toStdString();
  const int iHalf = Count("Measurement_7_Table").toInt();
  ASSERT_GT(iHalf, 30);
  ASSERT_LT(iHalf, 60);
  ASSERT_EQ(Rows("SELECT FileLoadFlags & 1 FROM File_Table;"), QStringList{"0"}) << "not read to its end";

  // The same copy again, and a smaller one, change nothing.
  for (const QString &clstrCopy : {clstrHalf, clstrThird})
  {
    stRun = Import(clThread, {clstrCopy});
    EXPECT_EQ(stRun.clMessages, QStringList{clstrRefused.arg(clstrCopy)});
    EXPECT_EQ(Count("Measurement_7_Table").toInt(), iHalf);
    EXPECT_EQ(Count("File_Table"), "1");
  }

  // The whole file takes the damaged copy's place in one step.
  stRun = Import(clThread, {clstrWhole});
  EXPECT_TRUE(stRun.clMessages.isEmpty()) << stRun.clMessages.join('\n').toStdString();
  EXPECT_EQ(Count("Measurement_7_Table"), "100");
  EXPECT_EQ(Rows("SELECT count(DISTINCT MeasureTime) FROM Measurement_7_Table;"), QStringList{"100"});
  EXPECT_EQ(Rows("SELECT FileNr, FileLoadFlags FROM File_Table;"), QStringList{"2|1"});
  EXPECT_EQ(Rows("SELECT DISTINCT FileNr FROM Measurement_7_Table;"), QStringList{"2"});

  // A whole file is never replaced, not even by itself.
  stRun = Import(clThread, {clstrWhole});
  EXPECT_EQ(stRun.clMessages, QStringList{clstrRefused.arg(clstrWhole)});
  EXPECT_EQ(Count("Measurement_7_Table"), "100");
  EXPECT_FALSE(m_clSession.IsTransactionOpen());
}

TEST_F(LoadThread, RefusedRecordRollsTheWholeFileBack)
{
  // A measurement of a record configuration the file never names.
  File clBad = RecorderFile(0xC1, tJune, 120);
  clBad.insert(clBad.begin() + 100, Measurement(tJune + 500, 12, 17));
  const QString clstrBad = Write(QStringLiteral("bad.mf"), clBad);
  const QString clstrGood = Write(QStringLiteral("good.mf"), RecorderFile(0xC2, tJune + tHour, 10));

  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  StructRun stRun = Import(clThread, {clstrBad, clstrGood});
  EXPECT_EQ(stRun.clMessages,
            QStringList{"Cannot add data to SQL-DB: Can not add data to SQL-DB: Record-Cfg 17 is unknown!!"});
  // Nothing of the refused file stays, the next file is imported whole.
  EXPECT_EQ(Rows("SELECT FileMagic FROM File_Table;"), QStringList{"194"});
  EXPECT_EQ(Count("Measurement_7_Table"), "10");
  EXPECT_EQ(Rows("SELECT min(MeasureCounter) FROM Measurement_7_Table;"), QStringList{"1"});
  EXPECT_TRUE(
      stRun.clstrReport.startsWith(Block(clstrBad, "Status\t\t: SQL-DB rejects to add data\nDuration\t\t: 0 days, ")))
      << stRun.clstrReport.toStdString();
  EXPECT_FALSE(m_clSession.IsTransactionOpen());

  // Once the configuration is known the file goes in.
  ASSERT_EQ(SqlStore::Import({Header(0xC3, 7, tJune - tHour), RecordCfg(17, "Other")}), "");
  stRun = Import(clThread, {clstrBad});
  EXPECT_TRUE(stRun.clMessages.isEmpty()) << stRun.clMessages.join('\n').toStdString();
  EXPECT_EQ(Count("Measurement_7_Table"), "131");
}

TEST_F(LoadThread, StopPartWayKeepsNothingOfTheFile)
{
  const QString clstrFirst = Write(QStringLiteral("first.mf"), RecorderFile(0xD1, tJune, 5));
  const QString clstrLarge = Write(QStringLiteral("large.mf"), RecorderFile(0xD2, tJune + tHour, 20000));
  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  const StructRun stRun = Run(clThread,
                              [&]
                              {
                                clThread.StartThread({clstrFirst, clstrLarge});
                                // Until the large file is under way.
                                QElapsedTimer clTimer;
                                clTimer.start();
                                while (clThread.ReportText().count("Imported data:") < 2 && clTimer.elapsed() < 60000)
                                  QThread::msleep(1);
                                clThread.StopThread();
                              });
  EXPECT_TRUE(stRun.clMessages.isEmpty());
  EXPECT_FALSE(m_clSession.IsTransactionOpen());
  EXPECT_EQ(Rows("SELECT FileMagic FROM File_Table;"), QStringList{"209"});
  EXPECT_EQ(Count("Measurement_7_Table"), "5");

  // The stopped file can be imported again, after the counters of the first.
  const StructRun stAgain = Import(clThread, {clstrLarge});
  EXPECT_TRUE(stAgain.clMessages.isEmpty()) << stAgain.clMessages.join('\n').toStdString();
  EXPECT_EQ(Rows("SELECT count(*), min(MeasureCounter), max(MeasureCounter) FROM Measurement_7_Table;"),
            QStringList{"20005|1|20005"});
  EXPECT_TRUE(stAgain.clstrReport.contains("Measurement\t: 20000\n")) << stAgain.clstrReport.toStdString();
}

TEST_F(LoadThread, AppendAndStartMessages)
{
  const QString clstrA = Write(QStringLiteral("a.mf"), RecorderFile(0xE1, tJune, 3000));
  const QString clstrB = Write(QStringLiteral("b.mf"), RecorderFile(0xE2, tJune + tHour, 3));
  const QString clstrC = Write(QStringLiteral("c.mf"), RecorderFile(0xE3, tJune + 2 * tHour, 4));
  COndavisLoadThread clThread(nullptr, &m_clSession, 1);

  StructRun stRun = Run(clThread, [&] { clThread.StartThread(QStringList()); });
  EXPECT_EQ(stRun.clMessages, QStringList{"Can not load, no file name"});
  stRun = Run(clThread, [&] { clThread.StartThread(static_cast<CVirtualMonitorFileFormat *>(nullptr)); });
  EXPECT_EQ(stRun.clMessages, QStringList{"Can not load, no resouce"});

  // Appended while running: behind the pending ones.
  stRun = Run(clThread,
              [&]
              {
                clThread.StartThread({clstrA});
                clThread.AppendToThread({clstrB});
              });
  EXPECT_EQ(stRun.clstrReport.count("Imported data:"), 2);
  EXPECT_LT(stRun.clstrReport.indexOf(clstrA.right(40)), stRun.clstrReport.indexOf(clstrB.right(40)));
  // Appended after the end: a new import with only the new file.
  stRun = Run(clThread, [&] { clThread.AppendToThread({clstrC}); });
  EXPECT_EQ(stRun.clstrReport.count("Imported data:"), 1);
  EXPECT_TRUE(stRun.clstrReport.contains("Measurement\t: 4\n"));
  EXPECT_EQ(Count("Measurement_7_Table"), "3007");
}

// A database on a full file system: the import's rows fit in SQLite's cache,
// so the disk refuses them only at the commit. A file is counted when its
// commit went through, not before; one whose commit failed is reported as
// not stored, with the reason, and nothing of it stays. The file system's
// limit is the process's file size limit, which makes a write beyond it fail
// as a full disk does.
TEST_F(LoadThread, AFileWhoseCommitFailsOnAFullDiskIsReportedNotStored)
{
  const QString clstrFirst = Write(QStringLiteral("first.mf"), RecorderFile(0x3A1, tJune, 200));
  const QStringList clstrlFull = {Write(QStringLiteral("second.mf"), RecorderFile(0x3A2, tJune + tHour, 200)),
                                  Write(QStringLiteral("third.mf"), RecorderFile(0x3A3, tJune + 2 * tHour, 200))};
  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  const qint64 llBefore = QFileInfo(m_clstrFile).size();
  StructRun stRun = Import(clThread, {clstrFirst});
  ASSERT_EQ(clThread.Progress().iStored, 1);
  const qint64 llSize = QFileInfo(m_clstrFile).size();
  ASSERT_GT(llSize, llBefore);

  struct rlimit stLimit = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &stLimit), 0);
  const struct rlimit stKept = stLimit;
  const auto pfnSignal = std::signal(SIGXFSZ, SIG_IGN);
  // Room for half a file more.
  stLimit.rlim_cur = rlim_t(llSize + (llSize - llBefore) / 2);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &stLimit), 0);
  stRun = Import(clThread, clstrlFull);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &stKept), 0);
  std::signal(SIGXFSZ, pfnSignal);

  const COndavisLoadThread::StructProgress stFull = clThread.Progress();
  EXPECT_EQ(stFull.iStored, 0);
  EXPECT_EQ(stFull.iNotStored, 2);
  EXPECT_EQ(stFull.iDamaged, 0);
  EXPECT_EQ(stFull.ullMeasurements, 0u);
  // SQLite names a write beyond the limit an I/O error, a full device a full disk.
  EXPECT_TRUE(stFull.clstrNotStored.startsWith(QStringLiteral("Can not add data to SQL-DB: ")))
      << stFull.clstrNotStored.toStdString();
  const QString clstrResult = clThread.ResultText();
  EXPECT_TRUE(clstrResult.startsWith(QStringLiteral("Import ended: files stored: 0 of 2, 0 skipped as already stored, "
                                                    "0 damaged, 2 not stored; measurements stored: 0 (not stored: ")))
      << clstrResult.toStdString();
  ASSERT_EQ(stRun.clMessages.size(), 2) << stRun.clMessages.join('\n').toStdString();
  EXPECT_TRUE(stRun.clMessages[0].startsWith(QStringLiteral("Cannot add data to SQL-DB: ")))
      << stRun.clMessages[0].toStdString();
  EXPECT_TRUE(stRun.clstrReport.contains(QStringLiteral("Status\t\t: Not stored: ")))
      << stRun.clstrReport.toStdString();
  EXPECT_EQ(Count("Measurement_7_Table"), "200");
  EXPECT_EQ(Count("File_Table"), "1");
  EXPECT_FALSE(m_clSession.IsTransactionOpen());

  // With room again, both go in whole.
  stRun = Import(clThread, clstrlFull);
  EXPECT_TRUE(stRun.clMessages.isEmpty()) << stRun.clMessages.join('\n').toStdString();
  EXPECT_EQ(clThread.Progress().iStored, 2);
  EXPECT_EQ(clThread.Progress().ullMeasurements, 400u);
  EXPECT_EQ(Count("Measurement_7_Table"), "600");
  EXPECT_EQ(Rows("SELECT count(DISTINCT MeasureCounter) FROM Measurement_7_Table;"), QStringList{"600"});
}

// Another program on the same database file: a writer that holds the lock,
// and a reader whose read transaction keeps the commit waiting. The import
// waits for them on its own thread, says so, and goes on when they are gone;
// a file whose lock never came free is counted busy, not damaged.
TEST_F(LoadThread, ALockedDatabaseIsWaitedForAndAFileThatWaitedInVainIsBusy)
{
  const QString clstrA = Write(QStringLiteral("a.mf"), RecorderFile(0x4A1, tJune, 50));
  const QString clstrB = Write(QStringLiteral("b.mf"), RecorderFile(0x4A2, tJune + tHour, 50));
  const QString clstrC = Write(QStringLiteral("c.mf"), RecorderFile(0x4A3, tJune + 2 * tHour, 50));
  const QString clstrD = Write(QStringLiteral("d.mf"), RecorderFile(0x4A4, tJune + 3 * tHour, 50));
  const QString clstrConnection = QStringLiteral("other_program");
  {
    QSqlDatabase clOther = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrConnection);
    clOther.setDatabaseName(m_clstrFile);
    ASSERT_TRUE(clOther.open());
    QSqlQuery clHolder(clOther);
    COndavisLoadThread clThread(nullptr, &m_clSession, 1);

    struct StructCase
    {
      const char *pszName;
      const char *pszLock; // what the other program runs before the import
      bool bRelease;       // gives the lock up once the import waits
      QStringList clstrlFiles;
      int iStored, iBusy;
    };
    const StructCase astCases[] = {
        {"writer that stays", "BEGIN IMMEDIATE", false, {clstrA, clstrB}, 0, 2},
        {"writer that goes", "BEGIN IMMEDIATE", true, {clstrA, clstrB}, 2, 0},
        {"reader that goes", "BEGIN; SELECT count(*) FROM File_Table", true, {clstrC, clstrD}, 2, 0},
    };
    for (const StructCase &stCase : astCases)
    {
      SCOPED_TRACE(stCase.pszName);
      for (const QString &clstrStatement : QString::fromLatin1(stCase.pszLock).split(QStringLiteral("; ")))
        ASSERT_TRUE(clHolder.exec(clstrStatement)) << clHolder.lastError().text().toStdString();
      clHolder.finish();
      clThread.SetBusyWaitLimit(stCase.bRelease ? 120000 : 1000);
      const QString clstrWaiting = QStringLiteral("SQL-DB is busy (locked by another program), waiting");
      bool bReleased = false;
      const StructRun stRun = Run(clThread,
                                  [&]
                                  {
                                    // The import thread's messages reach this thread queued: a
                                    // list it appends to while this one reads it would race.
                                    QObject clHere;
                                    bool bWaiting = false;
                                    QObject::connect(&clThread, &COndavisLoadThread::Signal_LoadThread_Message, &clHere,
                                                     [&](uint, const QString &clstrMsg, bool)
                                                     { bWaiting = bWaiting || clstrMsg.endsWith(clstrWaiting); });
                                    clThread.StartThread(stCase.clstrlFiles);
                                    if (!stCase.bRelease)
                                      return;
                                    // The GUI thread stays free while the import waits.
                                    QElapsedTimer clTimer;
                                    clTimer.start();
                                    while (clTimer.elapsed() < 120000 && !bWaiting)
                                      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                                    bReleased = clHolder.exec(QStringLiteral("ROLLBACK"));
                                  });
      if (!stCase.bRelease)
        ASSERT_TRUE(clHolder.exec(QStringLiteral("ROLLBACK")));
      else
        EXPECT_TRUE(bReleased);
      const COndavisLoadThread::StructProgress stDone = clThread.Progress();
      EXPECT_EQ(stDone.iStored, stCase.iStored);
      EXPECT_EQ(stDone.iBusy, stCase.iBusy);
      EXPECT_EQ(stDone.iDamaged, 0);
      ASSERT_FALSE(stRun.clMessages.isEmpty());
      EXPECT_TRUE(stRun.clMessages[0].endsWith(clstrWaiting)) << stRun.clMessages.join('\n').toStdString();
      if (stCase.iBusy)
      {
        EXPECT_TRUE(clThread.ResultText().contains(QStringLiteral(", 2 not stored as the SQL-DB stayed busy, ")))
            << clThread.ResultText().toStdString();
      }
    }
    EXPECT_EQ(Count("Measurement_7_Table"), "200");
    EXPECT_FALSE(m_clSession.IsTransactionOpen());
  }
  QSqlDatabase::removeDatabase(clstrConnection);
}

// Two viewers import into one database at the same time: each waits for the
// other's file in turn, and every file of both goes in.
TEST_F(LoadThread, TwoImportsIntoOneDatabaseStoreEveryFile)
{
  CSQLsession clSecond;
  ASSERT_EQ(clSecond.Open(m_clstrFile).toStdString(), "");
  QStringList clstrlFirst, clstrlSecond;
  for (int i = 0; i < 4; ++i)
  {
    clstrlFirst << Write(QStringLiteral("v1_%1.mf").arg(i), RecorderFile(0x5A0 + i, tJune + i * tHour, 400));
    clstrlSecond << Write(QStringLiteral("v2_%1.mf").arg(i), RecorderFile(0x5B0 + i, tJune + (8 + i) * tHour, 400));
  }
  COndavisLoadThread clOne(nullptr, &m_clSession, 1);
  COndavisLoadThread clTwo(nullptr, &clSecond, 1);
  QSignalSpy clEndOne(&clOne, &COndavisLoadThread::Signal_LoadThread_Message);
  QSignalSpy clEndTwo(&clTwo, &COndavisLoadThread::Signal_LoadThread_Message);
  clOne.StartThread(clstrlFirst);
  clTwo.StartThread(clstrlSecond);
  const auto fnEnded = [](const QSignalSpy &clSpy)
  { return std::any_of(clSpy.begin(), clSpy.end(), [](const QList<QVariant> &l) { return l[2].toBool(); }); };
  QElapsedTimer clTimer;
  clTimer.start();
  while (!(fnEnded(clEndOne) && fnEnded(clEndTwo)) && clTimer.elapsed() < 240000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(clOne.wait(60000));
  ASSERT_TRUE(clTwo.wait(60000));
  for (const COndavisLoadThread *pclThread : {&clOne, &clTwo})
  {
    EXPECT_EQ(pclThread->Progress().iStored, 4) << pclThread->ResultText().toStdString();
    EXPECT_EQ(pclThread->Progress().iDamaged, 0);
    EXPECT_EQ(pclThread->Progress().ullMeasurements, 1600u);
  }
  EXPECT_EQ(Count("Measurement_7_Table"), "3200");
  EXPECT_EQ(Rows("SELECT count(DISTINCT MeasureCounter) FROM Measurement_7_Table;"), QStringList{"3200"});
  EXPECT_EQ(Count("File_Table"), "8");
}

TEST_F(LoadThread, WithoutDatabaseEveryFileIsReported)
{
  const QString clstrA = Write(QStringLiteral("a.mf"), RecorderFile(0xF1, tJune, 3));
  CSQLsession clClosed;
  COndavisLoadThread clThread(nullptr, &clClosed, 1);
  const StructRun stRun = Import(clThread, {clstrA});
  EXPECT_EQ(stRun.clMessages,
            (QStringList{QStringLiteral("%1: Can not add data to SQL-DB: No SQL-DB open!").arg(clstrA),
                         QStringLiteral("%1: Can not add data to SQL-DB: No SQL-DB open!").arg(clstrA)}));
}
} // namespace

namespace
{
// A stream opened elsewhere whose records carry their own header record.
TEST_F(LoadThread, ExternalStreamIsImportedAndCannotBeAppendedTo)
{
  const QString clstrPath = m_clDir.filePath(QStringLiteral("stream.mf"));
  {
    const File clFile = RecorderFile(0x71, tJune, 30);
    CCardevoFileFormat clWriter;
    ASSERT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, 0).toStdString(), "");
    ASSERT_EQ(clWriter.Write_Header(clFile.front()->stHeader), MONITOR_STREAM_OK);
    for (size_t i = 1; i < clFile.size(); ++i)
      ASSERT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
    ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  }
  CCardevoFileFormat clStream;
  auto pHeader = NewRecord(MonitorFileFormat_Header);
  ASSERT_EQ(clStream.Open_Read(clstrPath, &pHeader->stHeader, 0).toStdString(), "");

  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  StructRun stRun = Run(clThread,
                        [&]
                        {
                          clThread.StartThread(&clStream);
                          clThread.AppendToThread({clstrPath});
                        });
  EXPECT_EQ(stRun.clMessages, QStringList{"Can append to external load class"});
  EXPECT_EQ(Count("Measurement_7_Table"), "30");
  EXPECT_EQ(stRun.clstrReport, "SDR HW\t\t: 1\nRecords\t\t: 1\nMeasurement\t: 30\n"
                               "Duration\t\t: 0 days, 00:00:29 (hh:mm:ss)\n"
                               "Start\t\t: 2024-06-20 10:00:00\nEnd\t\t: 2024-06-20 10:00:29\n");
  EXPECT_EQ(clStream.Get_Read_Status(), 0u) << "the stream's read side is closed at its end";
}
// A measurement is stored as the frame the file holds, so every level comes
// back exactly as recorded; encoding the read record again moved some of them
// by a hundredth of a dB. Frames the database keeps in another form (the
// 8-bit levels of the older frame types) are converted as before.
TEST_F(LoadThread, MeasurementsAreStoredAsTheFileHoldsThem)
{
  const QString clstrFile = Write(QStringLiteral("2024-06-20_10.00_Roof.mf"), AllLevelsFile(0xB1, tJune));
  const QString clstrOldFrames = m_clDir.filePath(QStringLiteral("2024-06-20_11.00_Roof.mf"));
  {
    const File clFile = AllLevelsFile(0xB2, tJune + tHour);
    CCardevoFileFormat clWriter;
    ASSERT_EQ(clWriter.Open_Write(clstrOldFrames, &clFile.front()->stHeader, CARDEVO_FLAG_BLOCKS).toStdString(), "");
    ASSERT_EQ(clWriter.Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, 1).toStdString(), "");
    for (size_t i = 1; i < clFile.size(); ++i)
      ASSERT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
    ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  }
  const std::vector<StructReadFrame> clRead = ReadMeasurements(clstrFile);
  const std::vector<StructReadFrame> clReadOld = ReadMeasurements(clstrOldFrames);
  ASSERT_EQ(clRead.size(), 17u);
  ASSERT_EQ(clReadOld.size(), 17u);

  // The fixture holds what the old way lost: the read records encoded again
  // give other levels.
  int iMoved = 0;
  for (const StructReadFrame &stRead : clRead)
  {
    const Record pAgain = DecodeStored(Frame(*stRead.pRecord));
    ASSERT_TRUE(pAgain);
    const StructMeasurementSpectrum &stA = stRead.pRecord->stMeasurement.stSpectrum;
    for (uint32_t i = 0; stRead.pRecord->stMeasurement.ucSubKind != MeasurementSubKind_Carrier && i < stA.ulValueCount;
         ++i)
      iMoved += stA.afValues[i] != pAgain->stMeasurement.stSpectrum.afValues[i] ? 1 : 0;
  }
  EXPECT_GT(iMoved, 0);

  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  const StructRun stRun = Import(clThread, {clstrFile, clstrOldFrames});
  EXPECT_TRUE(stRun.clMessages.isEmpty()) << stRun.clMessages.join('\n').toStdString();

  const QList<StructSqlMeasureItem> clRows = StoredMeasurements();
  ASSERT_EQ(clRows.size(), 34);
  for (int i = 0; i < 17; ++i)
  {
    SCOPED_TRACE(i);
    // As the file holds it, byte for byte, and read back level for level.
    EXPECT_TRUE(clRows[i].MeasureData == clRead[size_t(i)].clFrame);
    const Record pStored = DecodeStored(clRows[i].MeasureData);
    ASSERT_TRUE(pStored);
    EXPECT_TRUE(SameLevels(*pStored, *clRead[size_t(i)].pRecord));

    // The 8-bit form becomes the 16-bit form with the same levels.
    const QByteArray &clConverted = clRows[17 + i].MeasureData;
    const uint8_t ucOldType = uint8_t(clReadOld[size_t(i)].clFrame.at(4));
    EXPECT_TRUE(ucOldType == 26 || ucOldType == 27 || ucOldType == 28) << int(ucOldType);
    EXPECT_TRUE(clConverted == Frame(*clReadOld[size_t(i)].pRecord));
    const Record pConverted = DecodeStored(clConverted);
    ASSERT_TRUE(pConverted);
    EXPECT_TRUE(SameLevels(*pConverted, *clReadOld[size_t(i)].pRecord));
  }
}

// A database whose measurement frames were encoded again from the read
// records (as every import stored them before) reads as it did, beside the
// measurements of a newer import in the same tables.
TEST_F(LoadThread, DatabaseOfEncodedFramesStillReads)
{
  const QString clstrOld = Write(QStringLiteral("2024-06-20_10.00_Roof.mf"), AllLevelsFile(0xC1, tJune));
  const QString clstrNew = Write(QStringLiteral("2024-06-20_11.00_Roof.mf"), AllLevelsFile(0xC2, tJune + tHour));
  // The older way: every record read from the file and handed to the store
  // without its frame, which encodes it.
  {
    CCardevoFileFormat clReader;
    auto pHeader = NewRecord(MonitorFileFormat_Header);
    ASSERT_EQ(clReader.Open_Read(clstrOld, &pHeader->stHeader, 0).toStdString(), "");
    File clRecords{pHeader};
    for (;;)
    {
      Record pRecord = NewRecord(MonitorFileFormat_None);
      if (clReader.Read_Next(*pRecord) != MONITOR_STREAM_OK)
        break;
      clRecords.push_back(pRecord);
    }
    ASSERT_EQ(SqlStore::Import(clRecords), "");
  }
  COndavisLoadThread clThread(nullptr, &m_clSession, 1);
  const StructRun stRun = Import(clThread, {clstrNew});
  EXPECT_TRUE(stRun.clMessages.isEmpty()) << stRun.clMessages.join('\n').toStdString();

  const std::vector<StructReadFrame> clOld = ReadMeasurements(clstrOld);
  const std::vector<StructReadFrame> clNew = ReadMeasurements(clstrNew);
  ASSERT_EQ(clOld.size(), 17u);
  ASSERT_EQ(clNew.size(), 17u);
  const QList<StructSqlMeasureItem> clRows = StoredMeasurements();
  ASSERT_EQ(clRows.size(), 34);
  int iDiffer = 0;
  for (int i = 0; i < 17; ++i)
  {
    SCOPED_TRACE(i);
    // The older rows hold the encoded frames and decode to what they held.
    const Record pExpected = DecodeStored(Frame(*clOld[size_t(i)].pRecord));
    ASSERT_TRUE(pExpected);
    EXPECT_TRUE(clRows[i].MeasureData == Frame(*clOld[size_t(i)].pRecord));
    const Record pOldRow = DecodeStored(clRows[i].MeasureData);
    ASSERT_TRUE(pOldRow);
    EXPECT_TRUE(SameLevels(*pOldRow, *pExpected));
    iDiffer += clRows[i].MeasureData != clOld[size_t(i)].clFrame ? 1 : 0;
    // The newer rows are the file's frames.
    EXPECT_TRUE(clRows[17 + i].MeasureData == clNew[size_t(i)].clFrame);
    const Record pNewRow = DecodeStored(clRows[17 + i].MeasureData);
    ASSERT_TRUE(pNewRow);
    EXPECT_TRUE(SameLevels(*pNewRow, *clNew[size_t(i)].pRecord));
    EXPECT_EQ(clRows[i].MeasureTime + tHour, clRows[17 + i].MeasureTime);
  }
  EXPECT_GT(iDiffer, 0) << "the older rows were meant to differ from the file";
}
} // namespace
} // namespace test_load_thread_cpp
