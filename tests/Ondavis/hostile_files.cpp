// The viewer against hostile files, each opened or imported from the menu and
// from the command line: measurement files of zero length, cut off, with
// flipped bits, with a frame of impossible length or of an unknown type, a
// FIFO; database files that are not SQLite, that hold another program's
// tables (each gives a clear message), or that another process holds locked
// (waited for, then opened). In every case
// the database open before loses nothing (tables, rows, integrity), and the
// viewer goes on working.
#include "CCardevoFileFormat.h"
#include "CModalSeam.h"
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "MainWindow.h"
#include "RecordCodec.h"
#include "SqlStoreTestSupport.h"
#include "Sqlite3Cli.h"

#include <QProcess>
#include <QStatusBar>
#include <QSignalSpy>
#include <functional>
#include <sys/stat.h>

// This file's own names: test programs compile several test files as one unit.
namespace hostile_files_cpp
{

using namespace SqlStoreTest;

namespace
{
// Keeps every message box's text and answers it.
class CMessageSeam : public CModalSeam
{
public:
  CMessageSeam() { CModalSeam::Install(this); }
  ~CMessageSeam() override { CModalSeam::Install(nullptr); }
  QMessageBox::StandardButton Message(QMessageBox::Icon, QWidget *, const QString &, const QString &clstrText,
                                      QMessageBox::StandardButtons eButtons, QMessageBox::StandardButton) override
  {
    m_clstrlTexts.append(clstrText);
    return eButtons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Abort;
  }
  QStringList OpenFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  bool OpenUrl(const QUrl &) override { return true; }
  QStringList m_clstrlTexts;
};

constexpr quint32 LocationNr = 7;

// An hourly file of iCount measurements, one a second, as plain frames
// (bFlags 0) so that bytes added behind them are read as frames too.
QString WriteFile(const QString &clstrPath, quint64 ullMagic, int iCount)
{
  File clFile = {Header(ullMagic, LocationNr, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, LocationNr, 5, 0x77)};
  for (int i = 0; i < iCount; ++i)
    clFile.push_back(Measurement(tJune + i * 1000, 12));
  return WriteRecords(clstrPath, clFile, 0);
}

QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

void WriteAll(const QString &clstrPath, const QByteArray &clBytes)
{
  QFile clFile(clstrPath);
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(clFile.write(clBytes), clBytes.size());
}

// A frame of 64 payload bytes whose header announces ulTotal bytes in all
// (0: its true length).
QByteArray Frame(uint8_t ucType, uint32_t ulTotal)
{
  QByteArray clFrame(int(RECORD_FRAME_HEADER_SIZE) + 64, '\x5A');
  Record_Write_FrameHeader(ucType, 0, reinterpret_cast<uint8_t *>(clFrame.data()), 64);
  for (int i = 0; ulTotal != 0 && i < 4; ++i)
    clFrame[i] = char(ulTotal >> (24 - 8 * i));
  return clFrame;
}

// What must not change in a database: its tables, its rows of measurements,
// its integrity.
struct StructDatabaseState
{
  QStringList clstrlTables;
  QStringList clstrlMeasurements;
  QStringList clstrlIntegrity;
  bool operator==(const StructDatabaseState &o) const
  {
    return clstrlTables == o.clstrlTables && clstrlMeasurements == o.clstrlMeasurements &&
           clstrlIntegrity == o.clstrlIntegrity;
  }
};
StructDatabaseState StateOf(const QString &clstrDatabase)
{
  return {Sqlite3_Lines(clstrDatabase, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name;")),
          Sqlite3_Lines(clstrDatabase, QStringLiteral("SELECT MeasureTime FROM Measurement_%1_Table ORDER BY "
                                                      "MeasureTime;")
                                           .arg(LocationNr)),
          Sqlite3_Lines(clstrDatabase, QStringLiteral("PRAGMA integrity_check;"))};
}

class HostileFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    DocTest::ClearOwnSettings();
    // The earlier database: one file of 20 measurements imported.
    m_clstrEarlier = m_clDir.filePath(QStringLiteral("earlier.mfdb"));
    m_clstrGood = WriteFile(m_clDir.filePath(QStringLiteral("good.mf")), 0x9001, 20);
    {
      auto pclWindow = std::make_unique<CMainWindow>();
      COndavisDoc *pclDoc = pclWindow->Document();
      ASSERT_NE(pclDoc, nullptr);
      ASSERT_EQ(pclDoc->Raw_Sql_Create(m_clstrEarlier), QString());
      ASSERT_NO_FATAL_FAILURE(ImportAndWait(*pclWindow, [&] { pclWindow->Raw_Menu_File_Import({m_clstrGood}); }));
      pclDoc->Raw_Sql_Close();
    }
    m_stEarlier = StateOf(m_clstrEarlier);
    ASSERT_EQ(m_stEarlier.clstrlMeasurements.size(), 20);
    ASSERT_EQ(m_stEarlier.clstrlIntegrity, QStringList{QStringLiteral("ok")});
  }

  // Runs fnStart and waits for the end of the import it starts.
  static void ImportAndWait(CMainWindow &clWindow, const std::function<void()> &fnStart)
  {
    QSignalSpy clResult(clWindow.Document(), &COndavisDoc::Signal_LoadThread_Result);
    fnStart();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return clResult.count() > 0; }, 60000)) << "the import does not end";
  }

  // The viewer still works: the earlier database opens and takes a new file.
  void StillWorks(CMainWindow &clWindow)
  {
    COndavisDoc *pclDoc = clWindow.Document();
    if (pclDoc->Raw_Sql_IsOpen())
      pclDoc->Raw_Sql_Close();
    ASSERT_EQ(pclDoc->Raw_Sql_Open(m_clstrEarlier), QString());
    ++m_iNew;
    const QString clstrNew =
        WriteFile(m_clDir.filePath(QStringLiteral("new-%1.mf").arg(m_iNew)), 0xA000 + quint64(m_iNew), 3);
    ASSERT_NO_FATAL_FAILURE(ImportAndWait(clWindow, [&] { clWindow.Raw_Menu_File_Import({clstrNew}); }));
    pclDoc->Raw_Sql_Close();
    EXPECT_EQ(StateOf(m_clstrEarlier).clstrlIntegrity, QStringList{QStringLiteral("ok")});
    m_stEarlier = StateOf(m_clstrEarlier);
  }

  QTemporaryDir m_clDir;
  QString m_clstrEarlier;
  QString m_clstrGood;
  StructDatabaseState m_stEarlier;
  int m_iNew = 0;
};

struct StructFileCase
{
  const char *pszName;
  std::function<void(const QString &clstrPath, const QString &clstrGood)> fnMake;
};

const StructFileCase astMeasurementFiles[] = {
    {"zero-length", [](const QString &clstrPath, const QString &) { WriteAll(clstrPath, QByteArray()); }},
    {"truncated",
     [](const QString &clstrPath, const QString &)
     {
       const QByteArray clBytes = ReadAll(WriteFile(clstrPath, 0x9101, 40));
       WriteAll(clstrPath, clBytes.left(clBytes.size() * 3 / 5));
     }},
    {"bit-flipped",
     [](const QString &clstrPath, const QString &)
     {
       QByteArray clBytes = ReadAll(WriteFile(clstrPath, 0x9102, 40));
       for (qsizetype i = clBytes.size() / 3; i < clBytes.size(); i += 97)
         clBytes[i] = char(clBytes[i] ^ 0x10);
       WriteAll(clstrPath, clBytes);
     }},
    {"huge-length",
     [](const QString &clstrPath, const QString &)
     {
       QByteArray clBytes = ReadAll(WriteFile(clstrPath, 0x9103, 10));
       clBytes += Frame(8, 0xFFFFFFF0u);
       WriteAll(clstrPath, clBytes);
     }},
    {"unknown-type",
     [](const QString &clstrPath, const QString &)
     {
       QByteArray clBytes = ReadAll(WriteFile(clstrPath, 0x9104, 10));
       clBytes += Frame(0xEE, 0);
       WriteAll(clstrPath, clBytes);
     }},
    {"fifo",
     [](const QString &clstrPath, const QString &)
     { ASSERT_EQ(::mkfifo(QFile::encodeName(clstrPath).constData(), 0600), 0); }},
};
} // namespace

// Each hostile measurement file imported into the earlier database, from the
// import menu and as a command-line argument: the import ends with its
// result on show, the measurements stored before are all there and the
// database is whole.
TEST_F(HostileFiles, MeasurementFilesFromTheMenuAndTheCommandLine)
{
  CMessageSeam clSeam;
  for (const bool bCommandLine : {false, true})
    for (const StructFileCase &stCase : astMeasurementFiles)
    {
      SCOPED_TRACE(QStringLiteral("%1 from the %2")
                       .arg(QLatin1String(stCase.pszName),
                            bCommandLine ? QStringLiteral("command line") : QStringLiteral("menu"))
                       .toStdString());
      const QString clstrFile =
          m_clDir.filePath(QStringLiteral("%1-%2.mf").arg(QLatin1String(stCase.pszName)).arg(bCommandLine));
      ASSERT_NO_FATAL_FAILURE(stCase.fnMake(clstrFile, m_clstrGood));
      const QByteArray clBefore = QFileInfo(clstrFile).isFile() ? ReadAll(clstrFile) : QByteArray();

      CMainWindow clWindow;
      QSignalSpy clMessages(clWindow.Document(), qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage));
      if (bCommandLine)
      {
        clWindow.Raw_SetStartupFiles({m_clstrEarlier, clstrFile});
        ASSERT_NO_FATAL_FAILURE(ImportAndWait(clWindow, [&] { clWindow.show(); }));
      }
      else
      {
        clWindow.Raw_Menu_File_Connect(m_clstrEarlier);
        ASSERT_TRUE(clWindow.Document()->Raw_Sql_IsOpen());
        ASSERT_NO_FATAL_FAILURE(ImportAndWait(clWindow, [&] { clWindow.Raw_Menu_File_Import({clstrFile}); }));
      }
      QStringList clstrlTexts;
      for (const QList<QVariant> &clArguments : std::as_const(clMessages))
        clstrlTexts.append(clArguments.first().toString());
      EXPECT_TRUE(clstrlTexts.last().startsWith(QStringLiteral("Import ended: "))) << clstrlTexts.join('|').toStdString();
      EXPECT_TRUE(clSeam.m_clstrlTexts.isEmpty()) << clSeam.m_clstrlTexts.join('|').toStdString();
      clSeam.m_clstrlTexts.clear();
      clWindow.Document()->Raw_Sql_Close();

      // Nothing stored before is lost; what a damaged file held up to its
      // damage may be added.
      const StructDatabaseState stAfter = StateOf(m_clstrEarlier);
      EXPECT_EQ(stAfter.clstrlIntegrity, QStringList{QStringLiteral("ok")});
      for (const QString &clstrTable : m_stEarlier.clstrlTables)
        EXPECT_TRUE(stAfter.clstrlTables.contains(clstrTable)) << clstrTable.toStdString();
      for (const QString &clstrTime : m_stEarlier.clstrlMeasurements)
        EXPECT_TRUE(stAfter.clstrlMeasurements.contains(clstrTime)) << clstrTime.toStdString();
      if (QFileInfo(clstrFile).isFile())
      {
        EXPECT_TRUE(ReadAll(clstrFile) == clBefore) << "the import changed the file it read";
      }
      ASSERT_NO_FATAL_FAILURE(StillWorks(clWindow));
    }
}

// Database files that cannot be used, opened from the menu and from the
// command line: a message that says why, nothing opened, the earlier
// database and the hostile file as they were, and the viewer still works.
TEST_F(HostileFiles, DatabaseFilesFromTheMenuAndTheCommandLine)
{
  CMessageSeam clSeam;
  const QString clstrNoise = m_clDir.filePath(QStringLiteral("noise.mfdb"));
  QByteArray clNoise(8192, '\0');
  for (int i = 0; i < clNoise.size(); ++i)
    clNoise[i] = char((i * 7919 + 13) & 0xFF);
  WriteAll(clstrNoise, clNoise);
  const QString clstrForeign = m_clDir.filePath(QStringLiteral("foreign.mfdb"));
  Sqlite3_Lines(clstrForeign, QStringLiteral("CREATE TABLE Customer(Name TEXT, Town TEXT); INSERT INTO Customer "
                                             "VALUES('a', 'b');"));
  const struct
  {
    const char *pszName;
    QString clstrFile;
    bool bCompareBytes;
  } astCases[] = {{"not SQLite", clstrNoise, true}, {"foreign schema", clstrForeign, true}};
  for (const bool bCommandLine : {false, true})
    for (const auto &stCase : astCases)
    {
      SCOPED_TRACE(QStringLiteral("%1 from the %2")
                       .arg(QLatin1String(stCase.pszName),
                            bCommandLine ? QStringLiteral("command line") : QStringLiteral("menu"))
                       .toStdString());
      const QByteArray clBefore = ReadAll(stCase.clstrFile);
      CMainWindow clWindow;
      if (bCommandLine)
      {
        clWindow.Raw_SetStartupFiles({stCase.clstrFile});
        clWindow.show();
      }
      else
      {
        clWindow.Raw_Menu_File_Connect(m_clstrEarlier);
        ASSERT_TRUE(clWindow.Document()->Raw_Sql_IsOpen());
        clWindow.Raw_Menu_File_Connect(stCase.clstrFile);
      }
      ASSERT_EQ(clSeam.m_clstrlTexts.size(), 1) << clSeam.m_clstrlTexts.join('|').toStdString();
      EXPECT_TRUE(clSeam.m_clstrlTexts.first().startsWith(QStringLiteral("Can not open SQL-DB:")))
          << clSeam.m_clstrlTexts.first().toStdString();
      clSeam.m_clstrlTexts.clear();
      EXPECT_FALSE(clWindow.Document()->Raw_Sql_IsOpen());
      EXPECT_EQ(clWindow.CurrentDatabase(), QString());
      EXPECT_TRUE(StateOf(m_clstrEarlier) == m_stEarlier);
      if (stCase.bCompareBytes)
      {
        EXPECT_TRUE(ReadAll(stCase.clstrFile) == clBefore) << "the open changed the file";
      }
      ASSERT_NO_FATAL_FAILURE(StillWorks(clWindow));
    }
}

// A database another program holds locked (a write transaction open), named
// on the command line with a measurement file, and from the menu: no error
// and no frozen window, the status bar says it is busy, and once the holder
// lets go the database opens and the start-up import goes into it.
TEST_F(HostileFiles, LockedDatabaseIsWaitedForThenOpenedAndImportedInto)
{
  CMessageSeam clSeam;
  for (const bool bCommandLine : {true, false})
  {
    SCOPED_TRACE(bCommandLine ? "command line" : "menu");
    const QString clstrLocked = m_clDir.filePath(QStringLiteral("locked-%1.mfdb").arg(bCommandLine));
    ASSERT_TRUE(QFile::copy(m_clstrEarlier, clstrLocked));
    const QString clstrNew =
        WriteFile(m_clDir.filePath(QStringLiteral("arrives-%1.mf").arg(bCommandLine)), 0xB000 + bCommandLine, 5);

    QProcess clHolder;
    clHolder.start(QStringLiteral("sqlite3"), {clstrLocked});
    ASSERT_TRUE(clHolder.waitForStarted(60000));
    clHolder.write("BEGIN EXCLUSIVE;\nDELETE FROM File_Table;\nSELECT 'held';\n");
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          clHolder.waitForReadyRead(100);
          return clHolder.readAllStandardOutput().contains("held") || clHolder.state() != QProcess::Running;
        },
        60000));
    ASSERT_EQ(clHolder.state(), QProcess::Running);

    CMainWindow clWindow;
    QSignalSpy clResult(clWindow.Document(), &COndavisDoc::Signal_LoadThread_Result);
    if (bCommandLine)
    {
      clWindow.Raw_SetStartupFiles({clstrLocked, clstrNew});
      clWindow.show();
    }
    else
    {
      clWindow.Raw_Menu_File_Connect(clstrLocked);
      clWindow.Raw_Menu_File_Import({clstrNew});
    }
    // The open gave up at once instead of blocking the window, and says why.
    EXPECT_TRUE(clSeam.m_clstrlTexts.isEmpty()) << clSeam.m_clstrlTexts.join('|').toStdString();
    EXPECT_FALSE(clWindow.Document()->Raw_Sql_IsOpen());
    EXPECT_EQ(clWindow.BusyDatabase(), clstrLocked);
    EXPECT_TRUE(clWindow.statusBar()->currentMessage().contains(QStringLiteral("busy")))
        << clWindow.statusBar()->currentMessage().toStdString();
    // Still waiting while the holder keeps its lock: the window's events run.
    ASSERT_FALSE(DocTest::WaitFor([&]() { return clWindow.Document()->Raw_Sql_IsOpen(); }, 1500));
    EXPECT_EQ(clResult.count(), 0);

    clHolder.write("ROLLBACK;\n.quit\n");
    clHolder.closeWriteChannel();
    ASSERT_TRUE(clHolder.waitForFinished(60000));
    ASSERT_TRUE(DocTest::WaitFor([&]() { return clResult.count() > 0; }, 120000)) << "the import never started";
    EXPECT_TRUE(clWindow.Document()->Raw_Sql_IsOpen());
    EXPECT_EQ(clWindow.CurrentDatabase(), clstrLocked);
    EXPECT_EQ(clWindow.BusyDatabase(), QString());
    EXPECT_TRUE(clSeam.m_clstrlTexts.isEmpty()) << clSeam.m_clstrlTexts.join('|').toStdString();
    clWindow.Document()->Raw_Sql_Close();
    // The holder's work was its own; the 20 earlier and 5 new measurements.
    const StructDatabaseState stAfter = StateOf(clstrLocked);
    EXPECT_EQ(stAfter.clstrlIntegrity, QStringList{QStringLiteral("ok")});
    EXPECT_EQ(stAfter.clstrlMeasurements.size(), 25);
    clSeam.m_clstrlTexts.clear();
  }
}
} // namespace hostile_files_cpp
