// The document's spectrum export: exact file text for small stored and live
// spectra, which hold and average columns belong, the bin frequencies of a
// full spectrum, and that a failed export says so and keeps the file that
// was there.
#include "DocTestSupport.h"

#include <QDir>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_export_csv_cpp
{

namespace
{
// Milliseconds since the epoch; the uneven 123 shows whether the "Record time" row keeps the
// millisecond part.
constexpr qint64 T0 = 1704110400123; // 2024-01-01 12:00:00.123 UTC

// Zeroing the whole record gives each field a test does not set a known value. Such a record, with
// kind None, also stands for a hold not kept yet or a view without a record.
StructMonitorFileFormat Blank(EnumMonitorFileFormat eKind)
{
  StructMonitorFileFormat stRecord;
  std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
  stRecord.eKind = eKind;
  return stRecord;
}

// A spectrum of sub-kind 1 with levels fFirst, fFirst + 1, ...
StructMonitorFileFormat Spectrum(quint64 ullStart, quint64 ullStop, quint32 ulCount, float fFirst, bool bDbm)
{
  // ulCount must fit into afValues, as the loop below writes without a check; the largest count
  // used here is 4096.
  StructMonitorFileFormat stRecord = Blank(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &stM = stRecord.stMeasurement;
  stM.ulVersion = 3;
  stM.tMeasureTime = T0;
  stM.ulDuration = 100;
  stM.ullFreqStart = ullStart;
  stM.ullFreqStop = ullStop;
  // -32768 marks gain, attenuator and level offset as not set, so the export leaves out their
  // legend rows. Zero would not do: a level offset of 0 is written as "0.00 [dB]".
  stM.sSdrGain = -32768;
  stM.sAttenuator = -32768;
  stM.sLevelOffset = -32768;
  // This sub-kind gives the "Spectrum (avg)" at the start of the description row.
  stM.ucSubKind = MeasurementSubKind_SpectrumAvg;
  stM.stSpectrum.ullSegmentStart = ullStart;
  stM.stSpectrum.ullSegmentStop = ullStop;
  // The flag selects [dBm] or [dB] in the column headings, and an average whose flag differs from
  // the current spectrum's is not written.
  stM.stSpectrum.ulFlags = bDbm ? MEASUREMENT_FLAG_DBM : 0;
  stM.stSpectrum.ulValueCount = ulCount;
  // Levels climb by 1 per point, so a shifted or swapped row shows up in the text: 4 points from
  // -80.5 give -80.5, -79.5, -78.5, -77.5.
  for (quint32 i = 0; i < ulCount; ++i)
    stM.stSpectrum.afValues[i] = fFirst + float(i);
  return stRecord;
}

// A file that can not be opened reads as "<missing>", so a failed comparison tells it from an
// empty file.
QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray("<missing>");
}

// Each test gets its own folder and document. A test first fills a view set with ShowSmall, then
// changes record, settings or results in place, and exports last, since the export reads what the
// document holds at that moment.
class ExportCsv : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    // Hold and average columns start switched off; a test that wants them turns them on itself.
    m_pDoc->Settings().bMinMaxHold = 0;
    m_pDoc->Settings().bAvgMinMax = 0;
  }

  // The view set iView shows a 4-point dBm spectrum of job "FM band" on a
  // described receiver.
  StructViewData &ShowSmall(int iView)
  {
    // Raw_Export_Csv takes only a path, so the view set to export has to be made the active one
    // here.
    m_pDoc->Data()->lActiveView = iView;
    StructViewData &stSet = m_pDoc->Data()->astView[iView];
    // Tests that loop over cases reuse the same view set; clearing it keeps results of the case
    // before out of the next one.
    stSet.Clear();
    stSet.stRecord = Spectrum(100000000, 101000000, 4, -80.5f, true);
    StructJobCfg &stJob = stSet.stJobCfg;
    // A version other than 0 makes the export write the "Record name" row; the live test sets it
    // back to 0 to drop that row.
    stJob.stRecordCfg.ulVersion = 1;
    std::strcpy(stJob.stRecordCfg.szName, "FM band");
    stJob.stSdrInfo.ulVersion = 2;
    std::strcpy(stJob.stSdrInfo.SdrHw, "Stub");
    std::strcpy(stJob.stSdrInfo.SdrSer, "STUB0001");
    // The first two parameter bytes are the receiver and stream counts. With 1 in both, neither
    // number gets a legend row.
    stJob.stSdrInfo.aucParam[0] = 1;
    stJob.stSdrInfo.aucParam[1] = 1;
    // The reference points into the document's own data, so what a test changes through it is what
    // gets exported. It must not be used once the document is gone.
    return stSet;
  }

  // Holds and average as the view preparation leaves them.
  static void SetResult(StructViewData &stSet, const StructMonitorFileFormat &stMin,
                        const StructMonitorFileFormat &stMax, const StructMonitorFileFormat &stAverage)
  {
    // Kind and payload are set together, as the payload is filled for a spectrum result. stShown
    // is the spectrum that comes out in the "Average" column.
    StructMeasResult &stResult = stSet.astResult[VIEW_DATA_SPECTRUM];
    stResult.lKind = MeasResult_Spectrum;
    stResult.uPayload.stSpectrum.stMinHold = stMin;
    stResult.uPayload.stSpectrum.stMaxHold = stMax;
    stResult.uPayload.stSpectrum.stShown = stAverage;
  }

  // Builds the path only and creates nothing, so a test can check afterwards that an export left
  // no file.
  QString File(const char *pszName) const { return m_clDir.filePath(QString::fromUtf8(pszName)); }

  // Declared before the document so that it is destroyed after it: the folder is removed only when
  // the document is gone.
  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
};
} // namespace

TEST_F(ExportCsv, StoredSpectrumWithTwoColumns)
{
  StructViewData &stSet = ShowSmall(0);
  // Holds present but not switched on: not written.
  SetResult(stSet, Spectrum(100000000, 101000000, 4, -90, true), Spectrum(100000000, 101000000, 4, -70, true),
            Spectrum(100000000, 101000000, 4, -75, true));
  // Any value but the unset mark brings the "Gain Level" row; attenuator and level offset stay
  // unset and get none.
  stSet.stRecord.stMeasurement.sSdrGain = -10;
  const QString clstrFile = File("stored.csv");
  ASSERT_EQ(m_pDoc->Raw_Export_Csv(clstrFile), QString());
  // The resolution is the span over the point count, 1 MHz / 4 = 250000 Hz, and 100.5MHz is the
  // middle of the span. Rows carry the start of each bin, so the last one is 100750000 and not the
  // stop frequency. Cells holding a space are quoted, others such as Stub are not.
  EXPECT_EQ(ReadAll(clstrFile).toStdString(),
            "Legend\n"
            "\"Record name:\";\"FM band\"\n"
            "\"Record time:\";\"2024-01-01 12:00:00.123 UTC\"\n"
            "Duration:;\"100 [ms]\"\n"
            "\"Record description:\";\"Spectrum (avg) 100.5MHz, Bandwdith: 1MHz, Resolution: 250000Hz\"\n"
            "\"SDR type:\";Stub\n"
            "\"SDR serial number:\";STUB0001\n"
            "\"Gain Level:\";-10\n"
            "\n"
            "\"Frequency [Hz]\";\"Current [dBm]\"\n"
            "100000000;-80.5\n"
            "100250000;-79.5\n"
            "100500000;-78.5\n"
            "100750000;-77.5\n");
}

TEST_F(ExportCsv, LiveSpectrumWithHoldAverageAndReceiverRows)
{
  StructViewData &stSet = ShowSmall(1);
  m_pDoc->Settings().bMinMaxHold = 1;
  m_pDoc->Settings().bAvgMinMax = 1;
  // Three different first levels make a mix-up of the minimum, maximum and average columns
  // visible.
  SetResult(stSet, Spectrum(100000000, 101000000, 4, -90, true), Spectrum(100000000, 101000000, 4, -70, true),
            Spectrum(100000000, 101000000, 4, -75, true));
  StructMonitorMeasurement &stM = stSet.stRecord.stMeasurement;
  stM.ucSdrReceiver = 1;
  stM.ucSdrStream = 3;
  stM.sAttenuator = 20;
  stM.sLevelOffset = -150;
  // Two receivers and four streams: both counts are above one, so the numbers 1 and 3 set above
  // each get a row.
  stSet.stJobCfg.stSdrInfo.aucParam[0] = 2;
  stSet.stJobCfg.stSdrInfo.aucParam[1] = 4;
  stSet.stJobCfg.stRecordCfg.ulVersion = 0; // no name row
  const QString clstrFile = File("live.csv");
  ASSERT_EQ(m_pDoc->Raw_Export_Csv(clstrFile), QString());
  EXPECT_EQ(ReadAll(clstrFile).toStdString(),
            "Legend\n"
            "\"Record time:\";\"2024-01-01 12:00:00.123 UTC\"\n"
            "Duration:;\"100 [ms]\"\n"
            "\"Record description:\";\"Spectrum (avg) 100.5MHz, Bandwdith: 1MHz, Resolution: 250000Hz\"\n"
            "\"SDR type:\";Stub\n"
            "\"SDR serial number:\";STUB0001\n"
            "\"Receiver number:\";1\n"
            "\"Stream number:\";3\n"
            "Attenuator:;20\n"
            "\"Insertion Loss:\";\"-1.50 [dB]\"\n"
            "\n"
            "\"Frequency [Hz]\";\"Current [dBm]\";\"Minimum [dBm]\";\"Maximum [dBm]\";\"Average [dBm]\"\n"
            "100000000;-80.5;-90;-70;-75\n"
            "100250000;-79.5;-89;-69;-74\n"
            "100500000;-78.5;-88;-68;-73\n"
            "100750000;-77.5;-87;-67;-72\n");
}

// Levels as a receiver reports them (tenths of a dB and finer) are written
// with the digits the float holds, no float noise, and read back unchanged.
TEST_F(ExportCsv, LevelsWithoutFloatNoise)
{
  StructViewData &stSet = ShowSmall(0);
  // -93.3f is really about -93.300003, which a plain conversion to double would bring into the
  // text; -120.25 is held exactly and must keep both decimals.
  const float afLevels[4] = {-93.3f, -0.1f, -120.25f, 12.7f};
  std::memcpy(stSet.stRecord.stMeasurement.stSpectrum.afValues, afLevels, sizeof afLevels);
  const QString clstrFile = File("noise.csv");
  ASSERT_EQ(m_pDoc->Raw_Export_Csv(clstrFile), QString());
  const QList<QByteArray> clLines = ReadAll(clstrFile).split('\n');
  // The header row is searched for, as the number of legend rows before it depends on the record.
  // A missing header gives -1 and stops the test at the next check.
  const qsizetype iHeader = clLines.indexOf(QByteArray("\"Frequency [Hz]\";\"Current [dBm]\""));
  ASSERT_GT(iHeader, 0);
  EXPECT_EQ(clLines.mid(iHeader + 1, 4),
            (QList<QByteArray>{"100000000;-93.3", "100250000;-0.1", "100500000;-120.25", "100750000;12.7"}));
  for (int i = 0; i < 4; ++i)
  {
    // The second cell of each data row is the level. It is parsed back as a float and compared for
    // equality, without a tolerance, so one lost digit that matters fails here.
    const QByteArray clCell = clLines.value(iHeader + 1 + i).split(';').value(1);
    EXPECT_EQ(std::strtof(clCell.constData(), nullptr), afLevels[i]) << clCell.constData();
  }
}

// The insertion loss is kept in hundredths of a dB and written in dB; the
// receiver and stream rows appear only for a receiver with more than one (a
// count byte of 0 means one).
TEST_F(ExportCsv, InsertionLossInDbAndReceiverRowsByCount)
{
  // The loss cases cover the sign, the padding (5 becomes "0.05") and the ends of the range: 32766
  // is still a value, while 32767 and -32768 both mean not set.
  const struct
  {
    const char *pszCase;
    qint16 sLevelOffset;
    quint8 ucReceivers, ucStreams;
    QList<QByteArray> clRows; // legend rows after the serial number
  } astCase[] = {
      {"2.5 dB", 250, 1, 1, {"\"Insertion Loss:\";\"2.50 [dB]\""}},
      {"-1.5 dB", -150, 0, 0, {"\"Insertion Loss:\";\"-1.50 [dB]\""}},
      {"hundredths", 5, 1, 0, {"\"Insertion Loss:\";\"0.05 [dB]\""}},
      {"largest", 32766, 1, 1, {"\"Insertion Loss:\";\"327.66 [dB]\""}},
      {"zero", 0, 1, 1, {"\"Insertion Loss:\";\"0.00 [dB]\""}},
      {"not set (low)", -32768, 1, 1, {}},
      {"not set (high)", 32767, 1, 1, {}},
      {"two receivers", -32768, 2, 0, {"\"Receiver number:\";1"}},
      {"two streams", -32768, 0, 2, {"\"Stream number:\";3"}},
      {"both", 100, 3, 2,
       {"\"Receiver number:\";1", "\"Stream number:\";3", "\"Insertion Loss:\";\"1.00 [dB]\""}},
  };
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.pszCase);
    StructViewData &stSet = ShowSmall(1);
    StructMonitorMeasurement &stM = stSet.stRecord.stMeasurement;
    // Receiver and stream number are the same in every case, so only the counts decide whether
    // their rows appear.
    stM.ucSdrReceiver = 1;
    stM.ucSdrStream = 3;
    stM.sLevelOffset = stCase.sLevelOffset;
    stSet.stJobCfg.stSdrInfo.aucParam[0] = stCase.ucReceivers;
    stSet.stJobCfg.stSdrInfo.aucParam[1] = stCase.ucStreams;
    const QString clstrFile = File("loss.csv");
    ASSERT_EQ(m_pDoc->Raw_Export_Csv(clstrFile), QString());
    const QList<QByteArray> clLines = ReadAll(clstrFile).split('\n');
    const qsizetype iSerial = clLines.indexOf(QByteArray("\"SDR serial number:\";STUB0001"));
    // The first empty line ends the legend; the empty entry after the final line break comes later
    // and is not found by this search.
    const qsizetype iBlank = clLines.indexOf(QByteArray());
    ASSERT_GT(iSerial, 0);
    ASSERT_GT(iBlank, iSerial);
    // Takes the rows strictly between serial number and blank line. With the serial number at 6
    // and the blank line at 8 that is 8 - 6 - 1 = 1 row; for a loss not set the blank line follows
    // at 7 and the list is empty.
    EXPECT_EQ(clLines.mid(iSerial + 1, iBlank - iSerial - 1), stCase.clRows);
  }
}

TEST_F(ExportCsv, OnlyMatchingHoldAndAverageColumnsAreWritten)
{
  // Builds a spectrum with the range, point count and unit of the one ShowSmall puts up, so a case
  // differs from it only where it says so.
  const auto Same = [](float fFirst) { return Spectrum(100000000, 101000000, 4, fFirst, true); };
  // Each column is judged by itself: a minimum with 8 points instead of 4 drops out while the
  // maximum beside it stays, although one setting switches both.
  const struct
  {
    const char *pszCase;
    bool bHold;
    bool bAverage;
    StructMonitorFileFormat stMin;
    StructMonitorFileFormat stMax;
    StructMonitorFileFormat stAverage;
    const char *pszHeader;
  } astCase[] = {
      {"both off", false, false, Same(-90), Same(-70), Same(-75), "\"Frequency [Hz]\";\"Current [dBm]\""},
      {"minimum of another point count", true, false, Spectrum(100000000, 101000000, 8, -90, true), Same(-70),
       Same(-75), "\"Frequency [Hz]\";\"Current [dBm]\";\"Maximum [dBm]\""},
      {"maximum over another range", true, true, Same(-90), Spectrum(100000000, 102000000, 4, -70, true), Same(-75),
       "\"Frequency [Hz]\";\"Current [dBm]\";\"Minimum [dBm]\";\"Average [dBm]\""},
      {"average in dB, current in dBm", false, true, Same(-90), Same(-70),
       Spectrum(100000000, 101000000, 4, -75, false), "\"Frequency [Hz]\";\"Current [dBm]\""},
      {"no hold kept yet", true, true, Blank(MonitorFileFormat_None), Blank(MonitorFileFormat_None), Same(-75),
       "\"Frequency [Hz]\";\"Current [dBm]\";\"Average [dBm]\""},
  };
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.pszCase);
    StructViewData &stSet = ShowSmall(1);
    m_pDoc->Settings().bMinMaxHold = stCase.bHold ? 1 : 0;
    m_pDoc->Settings().bAvgMinMax = stCase.bAverage ? 1 : 0;
    SetResult(stSet, stCase.stMin, stCase.stMax, stCase.stAverage);
    const QString clstrFile = File("columns.csv");
    ASSERT_EQ(m_pDoc->Raw_Export_Csv(clstrFile), QString());
    const QList<QByteArray> clLines = ReadAll(clstrFile).split('\n');
    // The header row follows the blank line after the legend. Without a blank line the search
    // gives -1, the sum is 0 and the check below stops the test.
    const qsizetype iHeader = clLines.indexOf(QByteArray()) + 1;
    ASSERT_GT(iHeader, 0);
    EXPECT_EQ(clLines.value(iHeader).toStdString(), stCase.pszHeader);
    // Every data row has as many cells as the header.
    EXPECT_EQ(clLines.value(iHeader + 1).count(';'), clLines.value(iHeader).count(';'));
  }
}

TEST_F(ExportCsv, FullSpectrumRowsStartAtTheRoundedBinStarts)
{
  StructViewData &stSet = ShowSmall(1);
  // A bin is 40000000 / 4096 = 9765.625 Hz wide, so the bin starts are not whole numbers: the
  // second, 9765.625, is written as 9766 and the third, 19531.25, as 19531.
  stSet.stRecord = Spectrum(0, 40000000, 4096, -100, false);
  const QString clstrFile = File("full.csv");
  ASSERT_EQ(m_pDoc->Raw_Export_Csv(clstrFile), QString());
  const QList<QByteArray> clLines = ReadAll(clstrFile).split('\n');
  const qsizetype iHeader = clLines.indexOf(QByteArray("\"Frequency [Hz]\";\"Current [dB]\""));
  ASSERT_GT(iHeader, 0);
  EXPECT_EQ(clLines.value(iHeader + 1), "0;-100");
  EXPECT_EQ(clLines.value(iHeader + 2), "9766;-99");
  EXPECT_EQ(clLines.value(iHeader + 3), "19531;-98");
  // The last bin starts at 4095 * 9765.625 = 39990234.375 Hz, and its level is -100 + 4095 = 3995.
  // Rounding the bin width first would be far off by this row.
  EXPECT_EQ(clLines.value(iHeader + 4096), "39990234;3995");
  EXPECT_EQ(clLines.value(iHeader + 4097), "");
  // Header, 4096 data rows and the empty entry behind the final line break: nothing else may
  // follow.
  EXPECT_EQ(clLines.size(), iHeader + 4098);
}

TEST_F(ExportCsv, NothingShownCreatesNoFile)
{
  const struct
  {
    const char *pszCase;
    StructMonitorFileFormat stRecord;
  } astCase[] = {
      {"no record", Blank(MonitorFileFormat_None)},
      {"no measurement", Blank(MonitorFileFormat_SdrInfo)},
      {"channel table",
       []
       {
         // Range, points and levels are those of a usable spectrum; the sub-kind alone must make
         // the export refuse it.
         StructMonitorFileFormat st = Spectrum(0, 1000, 4, 0, false);
         st.stMeasurement.ucSubKind = MeasurementSubKind_Tetra;
         return st;
       }()},
  };
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.pszCase);
    ShowSmall(1).stRecord = stCase.stRecord;
    const QString clstrFile = File("none.csv");
    EXPECT_EQ(m_pDoc->Raw_Export_Csv(clstrFile),
              QStringLiteral("Can not save file:\n<%1>\nError: 'No measurement present!'").arg(clstrFile));
    EXPECT_FALSE(QFileInfo::exists(clstrFile));
  }
}

TEST_F(ExportCsv, FailuresAreReportedAndKeepTheOldFile)
{
  // 4096 rows take far more than the 1000 bytes allowed below, so the export can not finish under
  // the limit.
  ShowSmall(1).stRecord = Spectrum(0, 40000000, 4096, -100, false);
  const QString clstrFile = File("kept.csv");
  {
    // The inner block closes the file, which also writes out its buffer, before the export meets
    // it.
    QFile clOld(clstrFile);
    ASSERT_TRUE(clOld.open(QIODevice::WriteOnly));
    clOld.write("the operator's earlier export\n");
  }

  // The disk fills up halfway: the file-size limit makes the writes fail.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG; the signal's default action
  // would end the whole test program.
  struct rlimit stOld;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &stOld), 0);
  struct rlimit stSmall = stOld;
  // Only the soft limit is lowered. A process without privileges could not raise a lowered hard
  // limit again.
  stSmall.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &stSmall), 0);
  const QString clstrError = m_pDoc->Raw_Export_Csv(clstrFile);
  // The limit holds for the whole process, so it is lifted before any check can write test output
  // to a file.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &stOld), 0);
  EXPECT_EQ(clstrError, QStringLiteral("Can not save file:\n<%1>\nError: '%2'")
                            .arg(clstrFile, QString::fromLocal8Bit(std::strerror(EFBIG))));
  EXPECT_EQ(ReadAll(clstrFile), "the operator's earlier export\n");
  // No half-written file is left beside it.
  EXPECT_EQ(QDir(m_clDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.csv")});

  // A folder that does not exist.
  const QString clstrMissing = File("missing/x.csv");
  // The folder is not created on the way: the export hands back the system's text for ENOENT.
  EXPECT_EQ(m_pDoc->Raw_Export_Csv(clstrMissing),
            QStringLiteral("Can not save file:\n<%1>\nError: '%2'")
                .arg(clstrMissing, QString::fromLocal8Bit(std::strerror(ENOENT))));

  // Afterwards the export replaces the old file as asked.
  ASSERT_EQ(m_pDoc->Raw_Export_Csv(clstrFile), QString());
  // A successful export after two failed ones also shows that neither left the document unable to
  // write.
  EXPECT_TRUE(ReadAll(clstrFile).startsWith("Legend\n"));
  EXPECT_EQ(QDir(m_clDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.csv")});
}
} // namespace test_doc_export_csv_cpp
