// The main window's commands with the dialogs answered by a script: an
// hourly file the real recorder wrote is imported into a database the import
// creates beside it, databases are created, refused and dropped from the
// recent list, settings files go out and come back, styles load their sheets,
// the user guide is found, alignment tables reach the real recorder, the
// spectrum is exported, and every menu code reaches the panels once.
#include "CAlignmentFile.h"
#include "CColorScheme.h"
#include "CDialogSeam.h"
#include "CModalSeam.h"
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "FakeDeviceInstance.h"
#include "MainWindow.h"
#include "QDeviceInstanceSql.h"
#include "QRecentFileList.h"
#include "RecordCodec.h"
#include "RecorderE2ESupport.h"
#include "SqlViewTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <limits>

namespace
{
// Answers file dialogs and questions from lists a test fills, and keeps
// what was asked.
class CScriptedSeam : public CModalSeam
{
public:
  // Installing in the constructor makes this object the one the window's commands ask, for as long
  // as it lives. The destructor installs nullptr and does not bring back an earlier seam, so two
  // of these must not overlap. Declare it before the CMainWindow: locals are destroyed in reverse
  // order, so the window is then torn down while the script still answers.
  CScriptedSeam() { CModalSeam::Install(this); }
  ~CScriptedSeam() override { CModalSeam::Install(nullptr); }

  // Each box is recorded first, whatever its kind, so a test can check its icon, text and buttons
  // even where no answer was prepared.
  QMessageBox::StandardButton Message(QMessageBox::Icon eIcon, QWidget *, const QString &clstrTitle,
                                      const QString &clstrText, QMessageBox::StandardButtons eButtons,
                                      QMessageBox::StandardButton) override
  {
    m_clMessages.append({eIcon, clstrTitle, clstrText, eButtons});
    // Prepared answers are used up by Question boxes alone; a warning or error leaves the list
    // untouched, so it cannot shift the answers meant for later questions.
    if (eIcon == QMessageBox::Question && !m_clAnswers.isEmpty())
      return m_clAnswers.takeFirst();
    // Without a prepared answer the box is acknowledged with Ok if it offers that, otherwise Abort
    // is returned, even if Abort is not among the buttons. A Yes/Abort question with an empty list
    // therefore counts as declined.
    return eButtons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Abort;
  }
  // One entry of m_clOpen is the whole selection made in one dialog, so {{a}, {b}} answers two
  // dialogs with one file each, not one dialog with two files. When the list has run out, the
  // empty selection stands for a cancelled dialog.
  QStringList OpenFileNames(QWidget *, const QString &clstrTitle, const QString &, const QString &) override
  {
    m_clstrlDialogs.append(clstrTitle);
    return m_clOpen.isEmpty() ? QStringList() : m_clOpen.takeFirst();
  }
  // A null string is returned when no name is left, which is how a cancelled save dialog looks to
  // the caller. Tests rely on this to run a command up to its dialog without writing a file.
  QString SaveFileName(QWidget *, const QString &clstrTitle, const QString &, const QString &) override
  {
    m_clstrlDialogs.append(clstrTitle);
    return m_clstrlSave.isEmpty() ? QString() : m_clstrlSave.takeFirst();
  }
  // No program is started: the address is kept for the test, and m_bOpens decides what the caller
  // is told about the result.
  bool OpenUrl(const QUrl &clUrl) override
  {
    m_clUrls.append(clUrl);
    return m_bOpens;
  }

  // Message() fills this by aggregate initialisation, so the order of the members must stay the
  // order of the values there.
  struct StructMessage
  {
    QMessageBox::Icon eIcon;
    QString clstrTitle;
    QString clstrText;
    QMessageBox::StandardButtons eButtons;
  };
  QList<StructMessage> m_clMessages;
  QList<QMessageBox::StandardButton> m_clAnswers;
  QList<QStringList> m_clOpen;
  QStringList m_clstrlSave;
  QStringList m_clstrlDialogs;
  QList<QUrl> m_clUrls;
  bool m_bOpens = true; // the desktop has a program for the file

  QStringList Texts() const
  {
    QStringList clstrl;
    for (const StructMessage &st : m_clMessages)
      clstrl.append(st.clstrText);
    return clstrl;
  }
};

// The object is a function static because the display name must already be set when it is built;
// the name found at the first call stays in use for the rest of the process. All tests share this
// one object.
QSettings *OwnSettings()
{
  static QSettings clSettings(QStringLiteral("Lorquist"), QGuiApplication::applicationDisplayName());
  return &clSettings;
}

// Both fixtures call this before a window exists, so that a recent list, style or path stored by
// an earlier test is not picked up by the next one. sync() writes the removal out at once rather
// than at some later turn of the event loop.
void ClearOwn()
{
  OwnSettings()->clear();
  OwnSettings()->sync();
}

// Compares settings files by content: two files are equal if they hold the same keys and values,
// whatever the order of their lines. allKeys() also returns the keys inside groups, such as
// RealTimeView/AvgTime. A file that does not exist gives an empty map.
QMap<QString, QVariant> IniValues(const QString &clstrPath)
{
  QSettings clIni(clstrPath, QSettings::IniFormat);
  QMap<QString, QVariant> clValues;
  for (const QString &clstrKey : clIni.allKeys())
    clValues.insert(clstrKey, clIni.value(clstrKey));
  return clValues;
}

// An existing file is truncated. The result is true if the whole array was accepted; for an empty
// array write() returns 0, which equals the size, so an empty file is created and counts as
// success. The QFile closes itself on return.
bool WriteFile(const QString &clstrPath, const QByteArray &clData)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::WriteOnly) && clFile.write(clData) == clData.size();
}

// The window's document against the real recorder with the stub plug-in.
class WindowRecorderTest : public RecorderE2E::RecorderTest
{
protected:
  // The order matters: the settings are emptied, the directories and port prepared, the recorder
  // started and then the test's own client connected. A fatal failure inside Prepare() would by
  // itself only leave Prepare(), so the macro passes it on and SetUp() ends there; googletest then
  // skips the test body.
  void SetUp() override
  {
    ClearOwn();
    ASSERT_NO_FATAL_FAILURE(Prepare());
    // The name "Roof" goes both into the job configuration, as a checksum, and into the location
    // settings, so the two must be changed together. The import test later looks for "Roof" in the
    // database and for "Job A" in the exported file.
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           // Numbered as a viewer numbers this recorder's location, so
           // the stored job, receiver and location fit together.
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}, AssignRunType_Loop, Record_Crc32("Roof", 4)),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
           RecorderE2E::StubEnvironment());
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  }

  // Counts what the fixture's own client has received, so it may be called only while m_pClient is
  // set; the tests reset that pointer once they need no more from it.
  size_t LinkMeasurements() const { return size_t(RecorderE2E::DistinctMeasurements(m_pClient->m_clRecords)); }

  bool WaitStateRead(COndavisDoc &clDoc, QVirtualDeviceInstance *pclInstance)
  {
    return DocTest::WaitStateRead(clDoc, pclInstance, WaitMs);
  }
  // Every request of the location is served. It then rests with its link
  // closed, or kept open: a second after a location is selected, the
  // document keeps its link for the live view, which on a busy machine
  // happens while a transfer still runs.
  static bool RequestsServed(QVirtualDeviceInstance *pclInstance)
  {
    const auto eState = pclInstance->Get_State();
    // The flags are compared as a whole and not masked, so one further pending request in either
    // state gives false. Idle with the keep flag still set, or connected with no flag at all, also
    // counts as not yet served.
    const quint32 ulFlags = pclInstance->Get_RequestFlags();
    return (eState == QVirtualDeviceInstance::State_Idle && ulFlags == 0) ||
           (eState == QVirtualDeviceInstance::State_connected &&
            ulFlags == QVirtualDeviceInstance::Request_KeepConnection);
  }
};

// For commands that need no recorder: each test starts with empty settings and a temporary
// directory of its own, which is deleted together with the fixture.
class WindowCommandsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ClearOwn();
    ASSERT_TRUE(m_clDir.isValid());
  }
  // The window sets its sheet on the application object, which outlives the test, so it has to be
  // taken off here or the next test would begin with it.
  void TearDown() override { qApp->setStyleSheet(QString()); }
  // Only builds the name; nothing is created, so a test can also use it for files that must not
  // exist.
  QString Path(const char *pszName) const { return m_clDir.filePath(QString::fromUtf8(pszName)); }
  QTemporaryDir m_clDir;
};
} // namespace

TEST_F(WindowRecorderTest, ImportWithoutDatabaseCreatesItBesideTheRecorderFile)
{
  // At least three measurements have come over the link before the recorder is stopped, so there
  // is something to find in its file. The directory is listed after the stop, when the recorder no
  // longer writes to the file that is copied.
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return LinkMeasurements() >= 3; }, WaitMs)) << qPrintable(StdErr());
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  const QStringList clstrlWritten =
      QDir(m_clRecordDir.path()).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(clstrlWritten.isEmpty());

  // The hourly file under an hour's name, in a folder with a dot in its name.
  QTemporaryDir clDir;
  // The dot in the folder shows that the suffix is looked for in the file name alone:
  // m.2024/20240101_1200.mf must become m.2024/20240101_1200.mfdb, and nothing may be cut at the
  // folder's dot.
  ASSERT_TRUE(QDir(clDir.path()).mkdir(QStringLiteral("m.2024")));
  const QString clstrFolder = clDir.filePath(QStringLiteral("m.2024"));
  const QString clstrFile = clstrFolder + QStringLiteral("/20240101_1200.mf");
  ASSERT_TRUE(QFile::copy(QDir(m_clRecordDir.path()).filePath(clstrlWritten.first()), clstrFile));
  const QString clstrDatabase = clstrFolder + QStringLiteral("/20240101_1200.mfdb");

  CScriptedSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  ASSERT_NE(pclDoc, nullptr);
  // The viewer starts on a temporary database; without one the import asks.
  clWindow.Raw_Menu_File_Close();
  ASSERT_FALSE(pclDoc->Raw_Sql_IsOpen());
  // The spy is attached after the start-up database was closed, so tool box signals sent by
  // starting and closing are not counted.
  QSignalSpy clToolBox(pclDoc, &COndavisDoc::Signal_ToolBox_Set);

  // Refused creation: nothing happens.
  clSeam.m_clOpen = {{clstrFile}};
  clSeam.m_clAnswers = {QMessageBox::Abort};
  clWindow.Raw_Menu_File_Import();
  EXPECT_EQ(clSeam.m_clstrlDialogs, QStringList{QStringLiteral("Select the file name(s) of the measurement")});
  ASSERT_EQ(clSeam.Texts(), QStringList{QStringLiteral("No SQL-DB open!\nDo you want create local one?")});
  EXPECT_EQ(clSeam.m_clMessages.at(0).eButtons, QMessageBox::Yes | QMessageBox::Abort);
  EXPECT_FALSE(QFileInfo::exists(clstrDatabase));
  // No load thread under number 1 means that the refused import stopped before any loading was set
  // up, not merely that it stored nothing.
  EXPECT_EQ(pclDoc->Raw_Find_LoadThread(1), nullptr);

  // Yes: the database is made beside the file and the file goes into it.
  clSeam.m_clMessages.clear();
  clSeam.m_clOpen = {{clstrFile}};
  clSeam.m_clAnswers = {QMessageBox::Yes};
  clWindow.Raw_Menu_File_Import();
  // The one message is the question itself; an error while creating or loading would have made it
  // two.
  EXPECT_EQ(clSeam.m_clMessages.size(), 1);
  ASSERT_TRUE(QFileInfo::exists(clstrDatabase));
  EXPECT_EQ(clWindow.CurrentDatabase(), clstrDatabase);
  EXPECT_EQ(clWindow.windowFilePath(), clstrDatabase);
  EXPECT_EQ(clWindow.RecentFiles()->Entries().value(0), clstrDatabase);
  ASSERT_FALSE(clToolBox.isEmpty());
  EXPECT_EQ(clToolBox.last().value(0).toInt(), 1);
  COndavisLoadThread *pclThread = pclDoc->Raw_Find_LoadThread(1);
  ASSERT_NE(pclThread, nullptr);
  // wait() blocks this thread, so signals the load thread queues for the window cannot be
  // delivered meanwhile. The processEvents() after it hands them over before the results are
  // examined.
  ASSERT_TRUE(pclThread->wait(WaitMs));
  QCoreApplication::processEvents();

  QList<StructSqlLocationItem> clLocations;
  {
    // The reader works on the connection the document itself uses, so the document's mutex is held
    // for the query and released with the block.
    QMutexLocker clLock(&pclDoc->m_clMutex);
    CSQLget *pclReader = pclDoc->Data()->clSql.Reader();
    ASSERT_TRUE(pclReader->GetList_Location(clLocations)) << pclReader->LastError().toStdString();
  }
  ASSERT_EQ(clLocations.size(), 1) << pclThread->ReportText().toStdString();
  EXPECT_EQ(clLocations[0].LocationName, QStringLiteral("Roof"));

  // The stored spectrum, shown as the database view, exported.
  {
    // This instance reads the stored location through the document's open reader and is needed
    // only to fill the view. It goes away with the block; what the export uses afterwards is the
    // record prepared in astView[0].
    QDeviceInstanceSql clStored(9000, clstrDatabase, QString(), pclDoc);
    clStored.Set_Database(pclDoc->Data()->clSql.Reader(), clLocations[0].LocationNr);
    ASSERT_TRUE(clStored.Is_CfgLoaded()) << clStored.Get_StatusText().toStdString();
    auto pCopy = std::make_unique<StructViewJobData>();
    ASSERT_TRUE(pclDoc->Raw_Copy_Device_Data(&clStored, 101, pCopy.get()));
    // The export writes the view that lActiveView points to, so the index set here and the entry
    // filled below must agree.
    pclDoc->Data()->lActiveView = 0;
    StructViewData &stSet = pclDoc->Data()->astView[0];
    ASSERT_TRUE(
        pclDoc->Raw_Prepare_Spectrum(*pCopy, std::numeric_limits<qint64>::min(), true, pclDoc->Settings(), stSet));
  }
  // The expected values are taken from the shown record itself, so the file is compared with what
  // the view holds and not with numbers fixed in the test.
  const StructMonitorMeasurement &stShown = pclDoc->Data()->astView[0].stRecord.stMeasurement;
  const quint32 ulPoints = stShown.stSpectrum.ulValueCount;
  ASSERT_GT(ulPoints, 1u);
  const QString clstrCsv = clstrFolder + QStringLiteral("/stored.csv");
  clSeam.m_clstrlSave = {clstrCsv};
  clWindow.Raw_Menu_Meaurement_Export();
  // Still the one question from the import: the export added no error box.
  EXPECT_EQ(clSeam.m_clMessages.size(), 1) << clSeam.Texts().join('\n').toStdString();
  const QList<QByteArray> clLines = RecorderE2E::ReadAll(clstrCsv).split('\n');
  ASSERT_GT(clLines.size(), 10);
  EXPECT_EQ(clLines.value(0), "Legend");
  EXPECT_EQ(clLines.value(1), "\"Record name:\";\"Job A\"");
  EXPECT_EQ(clLines.value(2), "\"Record time:\";\"" +
                                  QDateTime::fromMSecsSinceEpoch(stShown.tMeasureTime, Qt::UTC)
                                      .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                                      .toUtf8() +
                                  " UTC\"");
  EXPECT_TRUE(clLines.contains("\"SDR type:\";Stub"));
  EXPECT_TRUE(clLines.contains("\"SDR serial number:\";STUB0001"));
  // The level column may be headed in dB or in dBm and both are accepted. indexOf() gives -1 if
  // neither line is there, which the assertion below turns into a failure before the index is
  // used.
  const qsizetype iHeader = clLines.indexOf(QByteArray("\"Frequency [Hz]\";\"Current [dB]\"")) >= 0
                                ? clLines.indexOf(QByteArray("\"Frequency [Hz]\";\"Current [dB]\""))
                                : clLines.indexOf(QByteArray("\"Frequency [Hz]\";\"Current [dBm]\""));
  ASSERT_GT(iHeader, 0);
  EXPECT_EQ(clLines.value(iHeader - 1), "");
  // Lines up to and including the header, one for each point, and the empty piece that split()
  // leaves after the final line break. With the header at index 20 and 1000 points that is 20 + 1
  // + 1000 + 1 = 1022.
  EXPECT_EQ(clLines.size(), iHeader + 1 + qsizetype(ulPoints) + 1);
  // The first bin: its frequency, and a level that reads back as the very float shown.
  const QList<QByteArray> clFirst = clLines.value(iHeader + 1).split(';');
  ASSERT_EQ(clFirst.size(), 2);
  EXPECT_EQ(clFirst.at(0), QByteArray::number(stShown.stSpectrum.ullSegmentStart));
  // Exact equality of floats is intended: the level must be written with enough digits that
  // strtof() returns the same value. A shorter number format would look right in the file and fail
  // here.
  EXPECT_EQ(std::strtof(clFirst.at(1).constData(), nullptr), stShown.stSpectrum.afValues[0]) << clFirst.at(1).constData();

  // A second import goes to the same thread.
  const QString clstrSecond = clstrFolder + QStringLiteral("/20240101_1300.mf");
  // The same content under another name, so that this is a separate file to the import. The
  // database is open by now, which is why no further question appears and the message count stays
  // at 1.
  ASSERT_TRUE(QFile::copy(clstrFile, clstrSecond));
  clWindow.Raw_Menu_File_Import(QStringList{clstrSecond});
  EXPECT_EQ(pclDoc->Raw_Find_LoadThread(1), pclThread);
  // Checking the pointer alone would not show a second, idle thread; the length of the list does.
  EXPECT_EQ(pclDoc->Data()->clLoadThreads.size(), 1);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclThread->isFinished(); }, WaitMs));
  EXPECT_EQ(clSeam.m_clMessages.size(), 1);
}

TEST_F(WindowCommandsTest, CreateConnectAndTheRecentList)
{
  CScriptedSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  const QString clstrA = Path("a.mfdb");
  const QString clstrB = Path("b.mfdb");

  // Created through the dialog; marked modified until it is opened again.
  clSeam.m_clstrlSave = {clstrA};
  clWindow.Raw_Menu_File_CreateLocal();
  EXPECT_EQ(clSeam.m_clstrlDialogs, QStringList{QStringLiteral("Choose SQLite database filename")});
  EXPECT_TRUE(pclDoc->Raw_Sql_IsOpen());
  EXPECT_EQ(clWindow.CurrentDatabase(), clstrA);
  EXPECT_TRUE(clWindow.isWindowModified());
  // Given a name, the command skips the dialog. Both ways put the new database at the front of the
  // recent list, so b comes before a; mid(0, 2) leaves out whatever older entries follow.
  clWindow.Raw_Menu_File_CreateLocal(clstrB);
  EXPECT_EQ(clWindow.RecentFiles()->Entries().mid(0, 2), (QStringList{clstrB, clstrA}));

  // An existing database is only replaced after Yes.
  const qint64 iSize = QFileInfo(clstrA).size();
  clSeam.m_clAnswers = {QMessageBox::Abort};
  clWindow.Raw_Menu_File_CreateLocal(clstrA);
  ASSERT_EQ(clSeam.Texts(), QStringList{QStringLiteral("SQLite DB exists already!\nShould it be overwritten?")});
  EXPECT_EQ(clWindow.CurrentDatabase(), clstrB);
  EXPECT_EQ(QFileInfo(clstrA).size(), iSize);

  // Replacing the open database: closed first, then made anew.
  clSeam.m_clMessages.clear();
  clSeam.m_clAnswers = {QMessageBox::Yes};
  clWindow.Raw_Menu_File_CreateLocal(clstrB);
  EXPECT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_TRUE(pclDoc->Raw_Sql_IsOpen());
  EXPECT_EQ(clWindow.CurrentDatabase(), clstrB);
  // A journal left behind from the replaced file could be taken by SQLite for an interrupted
  // transaction of the new database and be rolled back into it.
  EXPECT_FALSE(QFileInfo::exists(clstrB + QStringLiteral("-journal")));

  // Connect through the dialog.
  clSeam.m_clMessages.clear();
  clSeam.m_clOpen = {{clstrA}};
  clWindow.Raw_Menu_File_Connect();
  EXPECT_EQ(clWindow.CurrentDatabase(), clstrA);
  // Creating a database sets the modified mark, as seen above; connecting to an existing one
  // clears it.
  EXPECT_FALSE(clWindow.isWindowModified());
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty());

  // A database deleted since: refused, closed and gone from the recent list.
  clWindow.Raw_Menu_File_Close();
  EXPECT_EQ(clWindow.CurrentDatabase(), QString());
  // The file is removed behind the window's back, after the window has let go of it, so the recent
  // list still offers a path that no longer exists.
  ASSERT_TRUE(QFile::remove(clstrB));
  clWindow.Raw_Menu_File_RecentTriggered(clstrB);
  ASSERT_EQ(clSeam.Texts(), QStringList{QStringLiteral("Can not open SQL-DB: SQLite file does not exist!")});
  EXPECT_EQ(clSeam.m_clMessages.at(0).clstrTitle, QStringLiteral("Error"));
  EXPECT_FALSE(pclDoc->Raw_Sql_IsOpen());
  EXPECT_FALSE(clWindow.RecentFiles()->Entries().contains(clstrB));

  // An action may keep the old path as its data while it is hidden, which is harmless. What must
  // not happen is an entry that is visible and still leads to the removed file.
  for (QAction *pclAction : clWindow.RecentFiles()->Actions())
    EXPECT_FALSE(pclAction->isVisible() && pclAction->data().toString() == clstrB);
  OwnSettings()->sync();
  // The stored list is checked as well as the one in memory, since otherwise the entry would
  // return at the next start.
  EXPECT_FALSE(OwnSettings()->value(QRecentFileList::clstrSettingsKey).toStringList().contains(clstrB));

  // Regenerating needs a database.
  clSeam.m_clMessages.clear();
  clWindow.Raw_Menu_Sql_RegenerateCache();
  ASSERT_EQ(clSeam.Texts(), QStringList{QStringLiteral("No SQL-DB open!")});
  EXPECT_EQ(clSeam.m_clMessages.at(0).eIcon, QMessageBox::Question);
  // The box offers Abort alone. The script has no answers left here and Ok is not offered, so it
  // returns Abort by its fallback.
  EXPECT_EQ(clSeam.m_clMessages.at(0).eButtons, QMessageBox::Abort);
  clWindow.Raw_Menu_File_Connect(clstrA);
  clSeam.m_clMessages.clear();
  clWindow.Raw_Menu_Sql_RegenerateCache();
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty());

  // A name typed in the dialog without the suffix gets it, so that the open
  // dialog's filter lists the database.
  clSeam.m_clstrlSave = {Path("typed")};
  // The file has to carry the suffix on disk as well: typed.mfdb exists and a file named just
  // typed must not have been created on the way.
  clWindow.Raw_Menu_File_CreateLocal();
  EXPECT_EQ(clWindow.CurrentDatabase(), Path("typed.mfdb"));
  EXPECT_TRUE(QFileInfo::exists(Path("typed.mfdb")));
  EXPECT_FALSE(QFileInfo::exists(Path("typed")));
}

// Files handed to the import while a regenerate runs are imported when it
// has ended, and the operator is told so: imported meanwhile, their hours and
// spans would be overwritten with what the regenerate read before them.
TEST_F(WindowCommandsTest, AnImportWaitsForARunningRegenerate)
{
  CScriptedSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  const QString clstrDatabase = Path("shared.mfdb");
  clWindow.Raw_Menu_File_CreateLocal(clstrDatabase);
  ASSERT_TRUE(pclDoc->Raw_Sql_IsOpen());
  const qint64 tHour = SqlHour_MSecs;
  const qint64 tStart = SqlStoreTest::tJune;
  // The two files hold adjoining hours of location 7: the first has the times tStart and tStart +
  // 1000 ms, the second the same two moved by one hour. The checks on hours and span further down
  // depend on these times.
  const QString clstrFirst =
      SqlViewTest::WriteHourlyFile(Path("first.mf"), 7, 0xD1, tStart, 12, {tStart, tStart + 1000});
  const QString clstrSecond = SqlViewTest::WriteHourlyFile(Path("second.mf"), 7, 0xD2, tStart + tHour, 12,
                                                           {tStart + tHour, tStart + tHour + 1000});
  clWindow.Raw_Menu_File_Import({clstrFirst});
  COndavisLoadThread *pclThread = pclDoc->Raw_Find_LoadThread(1);
  ASSERT_NE(pclThread, nullptr);
  // The first import must have ended before the regenerate starts; otherwise a running load thread
  // could not be told from one that the second import started too early.
  ASSERT_TRUE(DocTest::WaitFor([&] { return pclThread->isFinished(); }, 60000));

  // Another program holds the write lock: the regenerate waits for it.
  const QString clstrHolder = QStringLiteral("regenerate_lock_holder");
  {
    // This connection plays the other program. It and its query live in a block of their own
    // because Qt wants no object using a connection to be left when removeDatabase() is called
    // with its name.
    QSqlDatabase clHolder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrHolder);
    clHolder.setDatabaseName(clstrDatabase);
    ASSERT_TRUE(clHolder.open());
    QSqlQuery clLock(clHolder);
    // BEGIN IMMEDIATE takes the write lock at once and not at the first write, so the regenerate
    // started next is certain to find the database locked. This keeps it running for as long as
    // the test needs, with no dependence on timing.
    ASSERT_TRUE(clLock.exec(QStringLiteral("BEGIN IMMEDIATE"))) << clLock.lastError().text().toStdString();
    clWindow.Raw_Menu_Sql_RegenerateCache();
    // Without a regenerate that is really running, the import would start straight away and the
    // checks below would say nothing about waiting.
    ASSERT_TRUE(pclDoc->Raw_Sql_RegenerateRunning());

    clWindow.Raw_Menu_File_Import({clstrSecond});
    EXPECT_EQ(clWindow.statusBar()->currentMessage(),
              QStringLiteral("Regenerate running: the import (files: 1) starts when it has ended."));
    EXPECT_FALSE(pclThread->isRunning());
    EXPECT_TRUE(pclDoc->Raw_Sql_RegenerateRunning());
    // Ends the transaction with nothing written and frees the lock; from here on the regenerate
    // can finish and the waiting import can follow.
    ASSERT_TRUE(clLock.exec(QStringLiteral("ROLLBACK")));
    clHolder.close();
  }
  QSqlDatabase::removeDatabase(clstrHolder);

  // Asks whichever database is open at the time of the call, so after the switch to other.mfdb it
  // counts the files in that one. The mutex is taken for each call and released between polls, so
  // the document's own threads can get on with their work.
  const auto StoredFiles = [&]
  {
    QList<StructSqlFileItem> clFiles;
    QMutexLocker clLock(&pclDoc->m_clMutex);
    pclDoc->Data()->clSql.Reader()->GetList_File(clFiles);
    return clFiles.size();
  };
  // All three conditions are needed. The thread already counts as finished from the first import,
  // and the regenerate may have ended before the waiting import has begun; the second stored file
  // shows that the import really took place.
  ASSERT_TRUE(DocTest::WaitFor(
      [&] { return !pclDoc->Raw_Sql_RegenerateRunning() && pclThread->isFinished() && StoredFiles() == 2; }, 60000))
      << clWindow.statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty()) << clSeam.Texts().join('\n').toStdString();
  {
    // The second file's hour and span are in the summaries the browser reads.
    QMutexLocker clLock(&pclDoc->Data()->clSql.Mutex());
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(pclDoc->Data()->clSql.Driver()));
    ASSERT_TRUE(clQuery.exec(QStringLiteral("SELECT count(*) FROM Measurement_7_Hour_Table")) && clQuery.next());
    // One row for each of the two hours. A regenerate that wrote its older view over the import
    // would leave only the first.
    EXPECT_EQ(clQuery.value(0).toInt(), 2);
    ASSERT_TRUE(
        clQuery.exec(QStringLiteral("SELECT DataStart, DataEnd FROM AssignRecord_Table WHERE LocationNr = 7")) &&
        clQuery.next());
    EXPECT_EQ(clQuery.value(0).toLongLong(), tStart);
    // The span runs from the first time in the first file to the last time in the second: tStart
    // to tStart + one hour + 1000 ms.
    EXPECT_EQ(clQuery.value(1).toLongLong(), tStart + tHour + 1000);
  }

  // Files waiting for a regenerate of a database that another one replaces
  // meanwhile do not go into the new one, and the status bar says so.
  QStringList clShown;
  // The texts are collected as they appear, because a status message may be replaced by the next
  // one before a poll would see it.
  QObject::connect(clWindow.statusBar(), &QStatusBar::messageChanged,
                   [&](const QString &clstrText) { clShown << clstrText; });
  const QString clstrThird = SqlViewTest::WriteHourlyFile(Path("third.mf"), 7, 0xD3, tStart + 2 * tHour, 12,
                                                          {tStart + 2 * tHour});
  {
    QSqlDatabase clHolder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrHolder);
    clHolder.setDatabaseName(clstrDatabase);
    ASSERT_TRUE(clHolder.open());
    QSqlQuery clLock(clHolder);
    ASSERT_TRUE(clLock.exec(QStringLiteral("BEGIN IMMEDIATE"))) << clLock.lastError().text().toStdString();
    clWindow.Raw_Menu_Sql_RegenerateCache();
    ASSERT_TRUE(pclDoc->Raw_Sql_RegenerateRunning());
    clWindow.Raw_Menu_File_Import({clstrThird});
    // The order is what is tested: the regenerate hangs on the lock, the file is waiting for it,
    // and then the database is replaced. This command has to return while the old database is
    // still locked, since the rollback comes after it.
    clWindow.Raw_Menu_File_CreateLocal(Path("other.mfdb"));
    ASSERT_TRUE(clLock.exec(QStringLiteral("ROLLBACK")));
    clHolder.close();
  }
  QSqlDatabase::removeDatabase(clstrHolder);
  const QString clstrNotStarted =
      QStringLiteral("Import not started (files: 1): the SQL-DB was closed before it was free.");
  ASSERT_TRUE(DocTest::WaitFor(
      [&] { return clShown.contains(clstrNotStarted); }, 60000))
      << clShown.join('\n').toStdString();
  EXPECT_EQ(clWindow.CurrentDatabase(), Path("other.mfdb"));
  EXPECT_FALSE(pclThread->isRunning());
  // The count is now taken from other.mfdb: the waiting file belonged to shared.mfdb and must not
  // turn up here.
  EXPECT_EQ(StoredFiles(), 0);
}

TEST_F(WindowCommandsTest, ImportNamesTheDatabaseInsideTheFilesFolder)
{
  // The cases fix how the name is formed. A suffix after the last dot is replaced, so a.b.mf gives
  // a.b.mfdb; a dot in the folder is left alone; a leading dot as in .hidden does not begin a
  // suffix, so .mfdb is appended; a relative path stays relative.
  const struct
  {
    const char *pszFile;
    const char *pszDatabase;
  } astCase[] = {
      {"/m/20240101_1200.mf", "/m/20240101_1200.mfdb"},
      {"/m.d/20240101_1200", "/m.d/20240101_1200.mfdb"},
      {"/m.d/.hidden", "/m.d/.hidden.mfdb"},
      {"/m/a.b.mf", "/m/a.b.mfdb"},
      {"rel.mf", "rel.mfdb"},
  };
  for (const auto &stCase : astCase)
    EXPECT_EQ(CMainWindow::Raw_DatabaseNameFor(QString::fromUtf8(stCase.pszFile)), stCase.pszDatabase)
        << stCase.pszFile;
}

TEST_F(WindowCommandsTest, SettingsFilesGoOutAndComeBack)
{
  CScriptedSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  pclDoc->Settings().lSpectrumStyle = 1;
  pclDoc->Settings().lAvgTime = 42;
  pclDoc->Settings().bMinMaxHold = 1;
  const QString clstrOut = Path("out.ini");
  clSeam.m_clstrlSave = {clstrOut};
  clWindow.Raw_Menu_Settings_Save();
  EXPECT_EQ(clSeam.m_clstrlDialogs, QStringList{QStringLiteral("Save settings file")});
  ASSERT_TRUE(clSeam.m_clMessages.isEmpty()) << clSeam.Texts().join('\n').toStdString();
  // The path of a file that was saved is remembered in the viewer's own settings; the end of this
  // test checks that a failed attempt does not change it.
  EXPECT_EQ(OwnSettings()->value(QStringLiteral("Settings_Path")).toString(), clstrOut);

  // Changed, then loaded back: exported again, the file is the same.
  pclDoc->Settings().lSpectrumStyle = 0;
  pclDoc->Settings().lAvgTime = 7;
  pclDoc->Settings().bMinMaxHold = 0;
  clSeam.m_clOpen = {{clstrOut}};
  clWindow.Raw_Menu_Settings_Load();
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty()) << clSeam.Texts().join('\n').toStdString();
  EXPECT_EQ(pclDoc->Settings().lSpectrumStyle, 1);
  EXPECT_EQ(pclDoc->Settings().lAvgTime, 42);
  const QString clstrAgain = Path("again.ini");
  clWindow.Raw_Menu_Settings_Save(clstrAgain);
  // Comparing whole files covers the keys not checked one by one, bMinMaxHold among them.
  EXPECT_EQ(IniValues(clstrAgain), IniValues(clstrOut));

  // A file that names another text editor or other recorders is asked about.
  const QString clstrEditor = pclDoc->TextEditor();
  const QString clstrForeign = Path("foreign.ini");
  ASSERT_TRUE(QFile::copy(clstrOut, clstrForeign));
  {
    // The block ends the QSettings object, whose destructor writes the pending changes. Without it
    // the window might read the file before they are in it.
    QSettings clIni(clstrForeign, QSettings::IniFormat);
    clIni.setValue(QStringLiteral("TextEditor"), QStringLiteral("/tmp/not-an-editor"));
    clIni.setValue(QStringLiteral("DeviceList/DeviceListCount"), 1);
    clIni.setValue(QStringLiteral("DeviceList/DeviceList_0"), QStringLiteral("TCP:127.0.0.1:9"));
    // An ordinary value beside the two that are asked about. It shows that the answer concerns
    // only those: 13 is loaded even after No.
    clIni.setValue(QStringLiteral("RealTimeView/AvgTime"), 13);
  }
  const int iDevices = int(pclDoc->DeviceList().size());
  // After No the editor and the recorder list stay as they were. The same file loaded again is
  // therefore still a foreign one, and the question comes a second time.
  clSeam.m_clAnswers = {QMessageBox::No};
  clWindow.Raw_Menu_Settings_Load(clstrForeign);
  ASSERT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(clSeam.m_clMessages.at(0).eIcon, QMessageBox::Question);
  EXPECT_TRUE(clSeam.m_clMessages.at(0).clstrText.contains(QStringLiteral("/tmp/not-an-editor")));
  EXPECT_EQ(pclDoc->TextEditor(), clstrEditor);
  EXPECT_EQ(pclDoc->DeviceList().size(), iDevices);
  EXPECT_EQ(pclDoc->Settings().lAvgTime, 13);

  clSeam.m_clMessages.clear();
  clSeam.m_clAnswers = {QMessageBox::Yes};
  clWindow.Raw_Menu_Settings_Load(clstrForeign);
  EXPECT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(pclDoc->TextEditor(), QStringLiteral("/tmp/not-an-editor"));
  // The recorder in the file is added to those already known; the list is not replaced.
  EXPECT_EQ(pclDoc->DeviceList().size(), iDevices + 1);

  // A file that cannot be read changes nothing; a failed export is shown.
  clSeam.m_clMessages.clear();
  clWindow.Raw_Menu_Settings_Load(Path("missing.ini"));
  EXPECT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(pclDoc->Settings().lAvgTime, 13);
  // A FIFO is refused with its reason, not waited on.
  clSeam.m_clMessages.clear();
  const QString clstrFifo = Path("fifo.ini");
  // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does here. If
  // the kind of file were not checked before it is opened, the window would hang at this point.
  ASSERT_EQ(::mkfifo(QFile::encodeName(clstrFifo).constData(), 0600), 0);
  clWindow.Raw_Menu_Settings_Load(clstrFifo);
  ASSERT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(clSeam.m_clMessages.at(0).clstrText,
            QStringLiteral("Error: Settings file '%1' is not a regular file!").arg(clstrFifo));
  EXPECT_EQ(pclDoc->Settings().lAvgTime, 13);
  clSeam.m_clMessages.clear();
  clWindow.Raw_Menu_Settings_Save(DocTest::UnwritableSettingsPath(m_clDir));
  ASSERT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(clSeam.m_clMessages.at(0).eIcon, QMessageBox::Critical);
  // Still the last file that was loaded successfully: the missing file, the FIFO and the failed
  // export have all left the remembered path alone.
  EXPECT_EQ(OwnSettings()->value(QStringLiteral("Settings_Path")).toString(), clstrForeign);
}

TEST_F(WindowCommandsTest, StylesStoreTheirNumberAndLoadTheirSheet)
{
  const QString clstrSheets = QCoreApplication::applicationDirPath() + QStringLiteral("/Icon_svg/stylesheet/");
  // An unreadable sheet gives the text <missing> and not an empty string, so a file that is not
  // there cannot match an application without any sheet.
  const auto Sheet = [&](const char *pszName)
  {
    QFile clFile(clstrSheets + QString::fromUtf8(pszName));
    return clFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(clFile.readAll()) : QStringLiteral("<missing>");
  };
  CMainWindow clWindow;
  // Each row builds on the state the row before it left. Dark, light and dark again test the
  // change in both directions, and the last two rows expect what the third one set.
  const struct
  {
    void (CMainWindow::*pfnSlot)();
    int iStored;
    const char *pszSheet;
  } astCase[] = {
      {&CMainWindow::Raw_Menu_View_DarkFusionStyle, 2, "stylesheet_dark.qss"},
      {&CMainWindow::Raw_Menu_View_LightFusionStyle, 1, "stylesheet_light.qss"},
      {&CMainWindow::Raw_Menu_View_DarkFusionStyle, 2, "stylesheet_dark.qss"},
      // No Windows 11 style here: nothing changes, not even the marks.
      {&CMainWindow::Raw_Menu_View_LightWindows11Style, 2, "stylesheet_dark.qss"},
      {&CMainWindow::Raw_Menu_View_DarkWindows11Style, 2, "stylesheet_dark.qss"},
  };
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.iStored);
    (clWindow.*stCase.pfnSlot)();
    OwnSettings()->sync();
    EXPECT_EQ(OwnSettings()->value(QStringLiteral("GuiStyle")).toInt(), stCase.iStored);
    EXPECT_EQ(qApp->styleSheet(), Sheet(stCase.pszSheet));
    // The palette must change together with the sheet; otherwise the parts drawn from the palette
    // would keep the old scheme under the new sheet.
    EXPECT_EQ(CColorScheme::FromPalette(QApplication::palette()),
              stCase.iStored == 2 ? CColorScheme::Scheme_Dark : CColorScheme::Scheme_Light);
    // The Windows 11 entries exist only where that style does.
    for (int i = 0; i < 5; ++i)
      if (QAction *pclEntry = clWindow.Raw_MenuAction(CMainWindow::MenuAction_WindowStyle + i))
      {
        // The stored number is also the position of the entry in this group, so exactly the entry
        // with that index may be checked. Entries that are not there come back as null and are
        // passed over.
        EXPECT_EQ(pclEntry->isChecked(), i == stCase.iStored) << i;
      }
  }

  // The default entry follows the scheme of the palette in force.
  clWindow.Raw_Menu_View_WindowStyle();
  OwnSettings()->sync();
  EXPECT_EQ(OwnSettings()->value(QStringLiteral("GuiStyle")).toInt(), 0);
  EXPECT_EQ(qApp->styleSheet(), Sheet(CColorScheme::FromPalette(QApplication::palette()) == CColorScheme::Scheme_Dark
                                          ? "stylesheet_dark.qss"
                                          : "stylesheet_light.qss"));
  // With the default entry chosen, the palette is now set from outside and the sheet has to follow
  // it, once in each direction.
  QApplication::setPalette(CColorScheme::DarkPalette());
  clWindow.Raw_Menu_View_UpdateStylesheet();
  EXPECT_EQ(qApp->styleSheet(), Sheet("stylesheet_dark.qss"));
  QApplication::setPalette(CColorScheme::LightPalette());
  clWindow.Raw_Menu_View_UpdateStylesheet();
  EXPECT_EQ(qApp->styleSheet(), Sheet("stylesheet_light.qss"));
}

TEST_F(WindowCommandsTest, HelpGuideAndAbout)
{
  CScriptedSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  QSignalSpy clHelp(pclDoc, &COndavisDoc::Signal_HelpOptionChanged);
  QAction *pclShowHelp = clWindow.Raw_MenuAction(CMainWindow::MenuAction_ShowHelp);
  ASSERT_NE(pclShowHelp, nullptr);
  const bool bBefore = pclDoc->Raw_Get_ShowInitialHelp();
  // setChecked() does not emit triggered(), so the command is called by hand, as a click in the
  // menu would do after changing the mark.
  pclShowHelp->setChecked(!bBefore);
  clWindow.Raw_Menu_View_ShowHelp();
  EXPECT_EQ(pclDoc->Raw_Get_ShowInitialHelp(), !bBefore);
  OwnSettings()->sync();
  EXPECT_EQ(OwnSettings()->value(QStringLiteral("ShowInitialHelp")).toBool(), !bBefore);
  EXPECT_EQ(clHelp.size(), 1);
  // The same state again changes nothing.
  clWindow.Raw_Menu_View_ShowHelp();
  EXPECT_EQ(clHelp.size(), 1);

  // The guide found under the English installer's name.
  clWindow.Raw_Menu_View_OpenReadMe();
  ASSERT_EQ(clSeam.m_clUrls.size(), 1);
  EXPECT_EQ(clSeam.m_clUrls.at(0),
            QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/OndavisOndavis_EN.pdf")));
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty());

  clWindow.Raw_Menu_View_AboutPrg();
  ASSERT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_TRUE(clSeam.m_clMessages.at(0).clstrText.contains(QStringLiteral("<x64 version>\n")));
  // A title that says what the box is, not only the program's name.
  EXPECT_EQ(clSeam.m_clMessages.at(0).clstrTitle,
            QStringLiteral("About %1").arg(QGuiApplication::applicationDisplayName()));
}

// Opening the guide: a desktop that opens it says nothing more; one without a
// program for it gets a box naming the guide's file.
TEST_F(WindowCommandsTest, AGuideNoProgramOpensIsNamedInABox)
{
  // The box shows the path to a person, so the text is compared with the separators of the
  // platform.
  const QString clstrGuide = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                      QStringLiteral("/OndavisOndavis_EN.pdf"));
  for (const bool bOpens : {true, false})
  {
    SCOPED_TRACE(bOpens ? "opens" : "no program");
    // A new script and window for each pass start with empty lists. The old script is destroyed at
    // the end of the pass, before the next installs itself, so its destructor cannot remove the
    // new one.
    CScriptedSeam clSeam;
    clSeam.m_bOpens = bOpens;
    CMainWindow clWindow;
    clWindow.Raw_Menu_View_OpenReadMe();
    // The guide is handed to the desktop in both passes; the difference lies only in what the
    // window does with the result.
    ASSERT_EQ(clSeam.m_clUrls.size(), 1);
    if (bOpens)
    {
      EXPECT_TRUE(clSeam.m_clMessages.isEmpty());
      continue;
    }
    ASSERT_EQ(clSeam.m_clMessages.size(), 1);
    EXPECT_EQ(clSeam.m_clMessages.at(0).eIcon, QMessageBox::Warning);
    EXPECT_EQ(clSeam.m_clMessages.at(0).clstrTitle, QStringLiteral("User Guide"));
    EXPECT_TRUE(clSeam.m_clMessages.at(0).clstrText.contains(clstrGuide)) << qPrintable(clSeam.m_clMessages.at(0).clstrText);
  }
}

TEST_F(WindowCommandsTest, ExportFreezesARunningViewThenWritesTheFile)
{
  CScriptedSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  auto *pclLive = new CFakeDeviceInstance(pclDoc, 5000);
  pclDoc->Data()->clDeviceList.append(pclLive);
  QList<int> clCodes;
  QObject::connect(pclDoc, &COndavisDoc::Signal_Spectrum_Action, [&](int iCode) { clCodes.append(iCode); });

  // Each row sets the selected location, the selected job and the location being edited, then
  // whether the fake instance is frozen, and last whether a freeze code is expected. No freeze is
  // sent where the job in view is frozen already; without a selected job or location the frozen
  // list does not count and the code goes out.
  const struct
  {
    const char *pszCase;
    quint32 ulDevice;
    quint32 ulJob;
    quint32 ulEdited;
    bool bFrozen;
    bool bFreezeSent;
  } astCase[] = {
      {"running job", 5000, 101, 0, false, true},
      {"frozen job", 5000, 101, 0, true, false},
      {"no job selected", 5000, 0, 0, true, true},
      {"no location", 0, 101, 0, true, true},
      {"edited temporary job, frozen", 0, 0, 5000, true, false},
  };
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.pszCase);
    clCodes.clear();
    pclDoc->m_ulSelectedDevice = stCase.ulDevice;
    pclDoc->m_ulSelectedJob = stCase.ulJob;
    pclDoc->m_ulEditedDevice = stCase.ulEdited;
    pclLive->m_clFrozen = stCase.bFrozen ? QList<uint>{101u, 0xFFFFFFFFu} : QList<uint>{};
    // No save name is prepared, so the dialog counts as cancelled. The freeze is expected all the
    // same, which means it is sent regardless of how the dialog ends.
    clWindow.Raw_Menu_Meaurement_Export(); // cancelled
    // 14 is the code of Raw_Menu_Meaurement_Freeze_Togle, the entry at index 14 of the spectrum
    // table in EveryMenuCodeReachesItsReceiverOnce. Comparing the whole list also catches a freeze
    // sent twice, which would toggle the view back.
    EXPECT_EQ(clCodes, stCase.bFreezeSent ? QList<int>{14} : QList<int>{});
  }
  // The last row leaves an edited location behind; it is cleared so that the exports below do not
  // depend on it.
  pclDoc->m_ulEditedDevice = 0;
  EXPECT_EQ(clSeam.m_clstrlDialogs.value(0), QStringLiteral("Choose CSV file for export"));
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty());

  // Nothing shown: the document's text in a box.
  const QString clstrFile = Path("spectrum.csv");
  clSeam.m_clstrlSave = {clstrFile};
  clWindow.Raw_Menu_Meaurement_Export();
  ASSERT_EQ(clSeam.Texts(),
            QStringList{QStringLiteral("Can not save file:\n<%1>\nError: 'No measurement present!'").arg(clstrFile)});
  EXPECT_EQ(clSeam.m_clMessages.at(0).eIcon, QMessageBox::Critical);

  // A shown measurement is written; the document's signal reaches the same command.
  StructViewData &stSet = pclDoc->Data()->astView[1];
  pclDoc->Data()->lActiveView = 1;
  // Zeroing the record gives a segment start of 0 and levels of 0, which the expected lines rely
  // on. The cast to void * tells the compiler that overwriting the bytes of this type is intended.
  std::memset(static_cast<void *>(&stSet.stRecord), 0, sizeof stSet.stRecord);
  stSet.stRecord.eKind = MonitorFileFormat_Measurement;
  StructMonitorMeasurement &stM = stSet.stRecord.stMeasurement;
  stM.ucSubKind = MeasurementSubKind_SpectrumAvg;
  stM.sSdrGain = stM.sAttenuator = stM.sLevelOffset = -32768;
  // From 0 to 2000 with 2 values makes steps of 2000 / 2 = 1000, so the bins lie at 0 and 1000.
  // The stop frequency is the end of the last bin and gets no line of its own.
  stM.stSpectrum.ullSegmentStop = 2000;
  stM.stSpectrum.ulValueCount = 2;
  clSeam.m_clMessages.clear();
  clSeam.m_clstrlSave = {clstrFile};
  // The result is checked right after this line, so the signal has to run the command before emit
  // returns and must not be queued.
  emit pclDoc->Signal_Export_Spectrum();
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty());
  QFile clFile(clstrFile);
  ASSERT_TRUE(clFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(clFile.readAll().endsWith("\"Frequency [Hz]\";\"Current [dB]\"\n0;0\n1000;0\n"));

  // A name typed without the suffix gets it, also one with a dot of its own.
  const struct
  {
    const char *pszTyped;
    const char *pszWritten;
  } astNames[] = {{"typed", "typed.csv"}, {"FM 100.5", "FM 100.5.csv"}, {"upper.CSV", "upper.CSV"}};
  for (const auto &stName : astNames)
  {
    clSeam.m_clMessages.clear();
    clSeam.m_clstrlSave = {Path(stName.pszTyped)};
    emit pclDoc->Signal_Export_Spectrum();
    EXPECT_TRUE(clSeam.m_clMessages.isEmpty()) << stName.pszTyped;
    EXPECT_TRUE(QFileInfo::exists(Path(stName.pszWritten))) << stName.pszTyped;
    // Where the typed name is already the written one, the file has to exist, so the check for a
    // stray file without the suffix is left out.
    if (std::strcmp(stName.pszTyped, stName.pszWritten) != 0)
    {
      EXPECT_FALSE(QFileInfo::exists(Path(stName.pszTyped))) << stName.pszTyped;
    }
  }
}

TEST_F(WindowCommandsTest, EveryMenuCodeReachesItsReceiverOnce)
{
  // The panels answer some codes with their own questions and dialogs:
  // every one of them is declined here.
  CDialogSeam::StructHandlers stDecline;
  stDecline.fnMessage = [](QWidget *, QMessageBox::Icon, const QString &, const QString &, QMessageBox::StandardButtons)
  { return QMessageBox::Cancel; };
  stDecline.fnGetItem = [](QWidget *, const QString &, const QString &, const QStringList &, int, QString &)
  { return false; };
  stDecline.fnExec = [](QDialog &) { return int(QDialog::Rejected); };
  stDecline.fnWhatsThis = [](const QPoint &, const QString &, QWidget *) {};
  const CDialogSeam::StructHandlers stPrevious = CDialogSeam::Set_Handlers(stDecline);
  // Puts the earlier handlers back on every way out, including an assertion that leaves the test
  // early. It is declared before the window, so the declining handlers stay in place until the
  // window is gone.
  struct StructRestore
  {
    CDialogSeam::StructHandlers stHandlers;
    ~StructRestore() { CDialogSeam::Set_Handlers(stHandlers); }
  } stRestore{stPrevious};
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  QList<int> clLocation;
  QList<int> clSpectrum;
  QObject::connect(pclDoc, &COndavisDoc::Signal_Location_Action, [&](int iCode) { clLocation.append(iCode); });
  QObject::connect(pclDoc, &COndavisDoc::Signal_Spectrum_Action, [&](int iCode) { clSpectrum.append(iCode); });
  using Slot = void (CMainWindow::*)();
  // The position in the array is the code the command is expected to send, so the order is part of
  // the test: a new command has to be put in at its own number and not simply at the end.
  const Slot apfnLocation[] = {
      &CMainWindow::Raw_Menu_Location_New,
      &CMainWindow::Raw_Menu_Location_Update_All,
      &CMainWindow::Raw_Menu_Location_ClearError_All,
      &CMainWindow::Raw_Menu_Location_Update,
      &CMainWindow::Raw_Menu_Location_ClearError,
      &CMainWindow::Raw_Menu_Location_Dis_Connect,
      &CMainWindow::Raw_Menu_Location_ChangeIp,
      &CMainWindow::Raw_Menu_Location_Edit,
      &CMainWindow::Raw_Menu_Location_Delete,
      &CMainWindow::Raw_Menu_Location_Sdr_NewJob,
      &CMainWindow::Raw_Menu_Location_Sdr_Delete,
      &CMainWindow::Raw_Menu_Location_Job_EditJob,
      &CMainWindow::Raw_Menu_Location_Job_StartStop,
      &CMainWindow::Raw_Menu_Location_Job_Delete,
  };
  // As with the location commands, the index is the expected code; the freeze code 14 in the
  // export test refers to this order.
  const Slot apfnSpectrum[] = {
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_V,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_H,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Next,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Last,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Cancel,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Ok,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Up,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Down,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Left,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Right,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Next,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Last,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Delete,
      &CMainWindow::Raw_Menu_Meaurement_Rssi,
      &CMainWindow::Raw_Menu_Meaurement_Freeze_Togle,
      &CMainWindow::Raw_Menu_Meaurement_Clear,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_Togle,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_SNR,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_BW,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Togle,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Time,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Togle,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Time,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line,
      &CMainWindow::Raw_Menu_Meaurement_Spectrum_Filled,
      &CMainWindow::Raw_Menu_Meaurement_Tool_None,
      &CMainWindow::Raw_Menu_Meaurement_Tool_WaterFall,
      &CMainWindow::Raw_Menu_Meaurement_Tool_RssiTime,
      &CMainWindow::Raw_Menu_Meaurement_WaterFall_Start,
      &CMainWindow::Raw_Menu_Meaurement_WaterFall_Range,
  };
  for (int i = 0; i < int(std::size(apfnLocation)); ++i)
  {
    // The list is emptied before each call and compared as a whole, so a wrong code and a code
    // sent twice both fail.
    clLocation.clear();
    (clWindow.*apfnLocation[i])();
    EXPECT_EQ(clLocation, QList<int>{i}) << "location code " << i;
  }
  for (int i = 0; i < int(std::size(apfnSpectrum)); ++i)
  {
    clSpectrum.clear();
    (clWindow.*apfnSpectrum[i])();
    EXPECT_EQ(clSpectrum, QList<int>{i}) << "spectrum code " << i;
  }
  // clLocation was last emptied for the final location command, so its size of 1 shows that none
  // of the spectrum commands sent a location code as well.
  EXPECT_TRUE(clLocation.size() == 1 && clSpectrum.size() == 1);

  // While the update rule sets the menus, every one of them stays silent.
  clLocation.clear();
  clSpectrum.clear();
  int iCalledDuringRule = 0;
  QAction *pclWatched = clWindow.Raw_MenuAction(CMainWindow::MenuAction_Location_New);
  ASSERT_NE(pclWatched, nullptr);
  // The state is turned round before the handler is connected, so that the update has something to
  // set right. QAction emits changed() only on a real change; without this the handler might not
  // run at all.
  pclWatched->setEnabled(!pclWatched->isEnabled());
  QObject::connect(pclWatched, &QAction::changed, &clWindow,
                   [&]
                   {
                     // Changes from outside the update are ignored. During it, each command is
                     // called as if the change of a menu entry had triggered it, and none may send
                     // its code.
                     if (!clWindow.MenuUpdateInProgress())
                       return;
                     ++iCalledDuringRule;
                     for (const Slot pfn : apfnLocation)
                       (clWindow.*pfn)();
                     for (const Slot pfn : apfnSpectrum)
                       (clWindow.*pfn)();
                   });
  clWindow.Raw_Slot_Update_Menu();
  // The two empty lists below prove something only if the handler ran during the update at least
  // once.
  EXPECT_GE(iCalledDuringRule, 1);
  EXPECT_TRUE(clLocation.isEmpty());
  EXPECT_TRUE(clSpectrum.isEmpty());
}

TEST_F(WindowRecorderTest, AlignmentTablesReachTheRecorder)
{
  // The fixture's own client is closed first; from here on the window's document is the one that
  // talks to the recorder.
  m_pClient.reset();
  CScriptedSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  // An empty string means that the device was added; any other text is the reason for a refusal
  // and appears in the failure.
  ASSERT_EQ(pclDoc->Raw_Add_Device(0, QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort)), QString());
  QVirtualDeviceInstance *pclLive = pclDoc->DeviceList().last();
  ASSERT_TRUE(WaitStateRead(*pclDoc, pclLive)) << qPrintable(pclLive->Get_StatusText());
  // The alignment command goes to the selected location, so the selection has to be made before it
  // is called.
  pclDoc->m_ulSelectedDevice = pclLive->Get_DeviceNr();

  QTemporaryDir clDir;
  const QString clstrTable = clDir.filePath(QStringLiteral("table.ad"));
  {
    CAlignmentFile clFile(SdrType_RtlSdr);
    StructAlignTable *pstTable = nullptr;
    // On success the result is 0 and the pointer leads to the new table inside clFile, so it may
    // be used only while clFile exists.
    ASSERT_EQ(clFile.AppendDevice(clFile.Primary(), pstTable), 0);
    std::snprintf(pstTable->acName, sizeof(pstTable->acName), "RX 0");
    ASSERT_EQ(clFile.raw_saveListToFile(QFile::encodeName(clstrTable).constData()), 0);
  }
  const QByteArray clTable = RecorderE2E::ReadAll(clstrTable);
  ASSERT_FALSE(clTable.isEmpty());
  const QString clstrInstalled = RecorderE2E::RecorderSettingsFile(QStringLiteral("OndavisDriver_RtlSdr.ad"));
  // Removes a table left from an earlier run, so that the file found later can only have come with
  // this transfer.
  QFile::remove(clstrInstalled);

  clSeam.m_clOpen = {{clstrTable}};
  clWindow.Raw_Menu_Location_Alignment();
  EXPECT_EQ(clSeam.m_clstrlDialogs, QStringList{QStringLiteral("Select alignment file for sending")});
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty()) << clSeam.Texts().join('\n').toStdString();
  // The command only hands the file over and the transfer runs on in the background, so the
  // installed file is polled until its bytes match.
  EXPECT_TRUE(DocTest::WaitFor([&]() { return RecorderE2E::ReadAll(clstrInstalled) == clTable; }, WaitMs))
      << qPrintable(pclLive->Get_StatusText()) << qPrintable(StdErr());
  // The first transfer must be over before the next checks, since they read the request flags and
  // would otherwise see the flag of this one.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return RequestsServed(pclLive); }, WaitMs))
      << pclLive->Get_State() << " " << pclLive->Get_RequestFlags();

  // The size limit, counted in bytes.
  const QString clstrLimit = clDir.filePath(QStringLiteral("limit.ad"));
  const QString clstrOver = clDir.filePath(QStringLiteral("over.ad"));
  const QString clstrEmpty = clDir.filePath(QStringLiteral("empty.ad"));
  // 1048576 bytes is 1024 * 1024 and still allowed; one byte more is refused. Both files consist
  // of the letter a, so neither is a table and the limit is tested apart from the content.
  ASSERT_TRUE(WriteFile(clstrLimit, QByteArray(1048576, 'a')));
  ASSERT_TRUE(WriteFile(clstrOver, QByteArray(1048577, 'a')));
  ASSERT_TRUE(WriteFile(clstrEmpty, QByteArray()));
  // Two dialogs with one file each, answered in this order: the first call gets the file that is
  // too large, the second the empty one.
  clSeam.m_clOpen = {{clstrOver}, {clstrEmpty}};
  clSeam.m_clMessages.clear();
  clWindow.Raw_Menu_Location_Alignment();
  clWindow.Raw_Menu_Location_Alignment();
  ASSERT_EQ(clSeam.m_clMessages.size(), 2);
  EXPECT_EQ(clSeam.m_clMessages.at(0).clstrText, QStringLiteral("The maximum file size has been exceeded (1 MB)!"));
  EXPECT_TRUE(clSeam.m_clMessages.at(1).clstrText.startsWith(QStringLiteral("Error while loading!\n<")));
  // Both files were turned away in the window itself: no transfer was requested.
  EXPECT_EQ(pclLive->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendAlignment, 0);

  clSeam.m_clMessages.clear();
  clSeam.m_clOpen = {{clstrLimit}};
  clWindow.Raw_Menu_Location_Alignment();
  EXPECT_TRUE(clSeam.m_clMessages.isEmpty()) << clSeam.Texts().join('\n').toStdString();
  // The transfer may begin before this line is reached, so either the pending request or a state
  // other than idle is taken as proof that the file of exactly the limit was accepted.
  EXPECT_TRUE((pclLive->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendAlignment) ||
              pclLive->Get_State() != QVirtualDeviceInstance::State_Idle);
  // The recorder refuses it as a table, and keeps the one it has.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return RequestsServed(pclLive); }, WaitMs))
      << pclLive->Get_State() << " " << pclLive->Get_RequestFlags();
  EXPECT_EQ(RecorderE2E::ReadAll(clstrInstalled), clTable);

  // A stored location: said before any file is asked for.
  auto *pclStored = new QDeviceInstanceSql(9000, clDir.filePath(QStringLiteral("x.mfdb")), QString(), pclDoc);
  {
    // The device list is also used by the document's own threads, so an entry is added with the
    // document's mutex held.
    QMutexLocker clLock(&pclDoc->m_clMutex);
    pclDoc->Data()->clDeviceList.append(pclStored);
  }
  pclDoc->m_ulSelectedDevice = 9000;
  // The earlier titles are dropped so that an empty list afterwards shows that no file dialog was
  // opened for the stored location.
  clSeam.m_clstrlDialogs.clear();
  clWindow.Raw_Menu_Location_Alignment();
  ASSERT_EQ(clSeam.Texts(), QStringList{QStringLiteral("The device is connected to an SQL database!")});
  EXPECT_TRUE(clSeam.m_clstrlDialogs.isEmpty());
  // The installed table and its backup lie outside the temporary directory and would stay behind
  // for later tests. If there is no backup, remove() just returns false.
  QFile::remove(clstrInstalled);
  QFile::remove(clstrInstalled + QStringLiteral(".bak"));
}
