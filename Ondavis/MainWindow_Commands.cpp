// The commands behind the main window's menus: databases, imports, recent
// files, settings files, window layout, help and styles, and the location
// and measurement commands, most of which only hand a code to the panels
// and views through the document.
#include "CAppTranslation.h"
#include "CColorScheme.h"
#include "CModalSeam.h"
#include "COndavisLoadThread.h"
#include "CWindowCommands.h"
#include "MainWindow.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QOndavisBasic.h"
#include "QRecentFileList.h"
#include "QSqlBusyWait.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetViewToolResult.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QUrl>

namespace
{
// The comparison is exact, so a caller has to pass a style name in the spelling Qt lists it under:
// "Fusion" is found, "fusion" is not. Which keys are present depends on the platform and the
// installed style plugins.
bool StyleAvailable(const QString &clstrStyle)
{
  return QStyleFactory::keys().contains(clstrStyle, Qt::CaseSensitive);
}

const QString g_clstrDatabaseExtension = QStringLiteral("mfdb");
const QString g_clstrMeasurementExtension = QStringLiteral("mf");
// 1048576 bytes are 1024 * 1024, the 1 MB named in the error texts of Raw_Menu_Location_Alignment.
// A file of exactly this size is still accepted.
constexpr qint64 ALIGNMENT_FILE_MAX = 1048576;
constexpr uchar UPLOAD_ALIGNMENT = 6;
// Must stay equal to the code Raw_Menu_Meaurement_Freeze_Togle emits, because the export sends it
// in place of that command. It belongs to the numbering of Signal_Spectrum_Action, not to
// EnumMenuAction.
constexpr int SPECTRUM_ACTION_FREEZE = 14;

// Every key of a settings object, with its value.
QMap<QString, QVariant> AllValues(QSettings &clSettings)
{
  // A sorted map lets two settings objects be compared with one operator, whatever order their
  // keys were written in. Keys inside groups come with their full path, such as "DeviceList/...",
  // which SensitiveKeys relies on.
  QMap<QString, QVariant> clValues;
  for (const QString &clstrKey : clSettings.allKeys())
    clValues.insert(clstrKey, clSettings.value(clstrKey));
  return clValues;
}

// The text editor key, or the device list keys, of a set of values.
QMap<QString, QVariant> SensitiveKeys(const QMap<QString, QVariant> &clValues, bool bDeviceList)
{
  QMap<QString, QVariant> clKeys;
  for (auto it = clValues.cbegin(); it != clValues.cend(); ++it)
  {
    // The slash is part of the prefix, so only keys inside the DeviceList group match and not a
    // top-level key that merely starts with the same letters. The editor is one single key and is
    // compared whole.
    const bool bTake =
        bDeviceList ? it.key().startsWith(QStringLiteral("DeviceList/")) : it.key() == QStringLiteral("TextEditor");
    if (bTake)
      clKeys.insert(it.key(), it.value());
  }
  return clKeys;
}
} // namespace

// Examples: "/rec/a.mf" has its slash at 4 and its dot at 6, so it becomes "/rec/a.mfdb".
// "/a.b/file" has its last dot before the slash and becomes "/a.b/file.mfdb". A name that only
// starts with a dot, "/rec/.mf", has no extension to replace and becomes "/rec/.mf.mfdb". Folders
// must be separated by forward slashes, as Qt's file dialogs return them.
QString CMainWindow::Raw_DatabaseNameFor(const QString &clstrMeasurementFile)
{
  // Only a dot inside the file's own name counts: a dot in a folder name
  // must not move the database into another folder.
  const qsizetype iSlash = clstrMeasurementFile.lastIndexOf(QLatin1Char('/'));
  const qsizetype iDot = clstrMeasurementFile.lastIndexOf(QLatin1Char('.'));
  const QString clstrBase = (iDot > 0 && iDot > iSlash + 1) ? clstrMeasurementFile.left(iDot) : clstrMeasurementFile;
  return clstrBase + QLatin1Char('.') + g_clstrDatabaseExtension;
}

// File and database --------------------------------------------------------

void CMainWindow::Raw_Menu_File_Connect(QString clstrFileName)
{
  // Opens a database in place of the current one; an empty name asks the user first. There are
  // three ends: opened, busy (the name is parked in m_clstrBusyDatabase and opened later by
  // Slot_BusyDatabase_Free) or refused with a message. A cancelled dialog yields an empty list,
  // value(0) turns that into an empty name, and the open database stays untouched.
  if (!m_pclDoc)
    return;
  if (clstrFileName.isEmpty())
    clstrFileName = CModalSeam::Current()
                        .OpenFileNames(this, tr("Choose SQLite database filename"), Raw_DefaultFolder(),
                                       tr("SQLite (*.%1);;All (*.*)").arg(g_clstrDatabaseExtension))
                        .value(0);
  if (clstrFileName.isEmpty())
    return;
  if (!QFileInfo::exists(clstrFileName))
  {
    // A file that is gone also leaves the recent list, so the menu does not offer it again. The
    // database open until now is closed in this case too.
    m_pclRecentFiles->RemoveFile(clstrFileName, m_pclDoc->SettingsStore());
    Raw_Menu_File_Close();
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                  tr("Can not open SQL-DB: SQLite file does not exist!"), QMessageBox::Ok);
    return;
  }
  // Closing comes before opening: it ends an earlier wait, drops the imports queued for the old
  // database and clears m_clstrCurrentDatabase. The name is therefore set again only after a
  // successful open.
  Raw_Menu_File_Close();
  const QString clstrError = m_pclDoc->Raw_Sql_Open(clstrFileName);
  if (clstrError.isEmpty())
    m_clstrCurrentDatabase = clstrFileName;
  else if (m_pclDoc->Raw_Sql_OpenBusy())
  {
    // Another program holds it locked: waited for off the GUI thread, then
    // opened (see Slot_BusyDatabase_Free).
    if (!m_pclBusyWait)
    {
      // Created at the first busy database and reused for later ones, so the connection is made
      // just once. The queued connection lets Slot_BusyDatabase_Free run from the event loop and
      // not inside the call that emits the signal.
      m_pclBusyWait = new QSqlBusyWait(this);
      connect(m_pclBusyWait, &QSqlBusyWait::Signal_BusyWait_Free, this, &CMainWindow::Slot_BusyDatabase_Free,
              Qt::QueuedConnection);
    }
    // While this name is set, Raw_Menu_File_Import collects files instead of offering to create a
    // database. m_clstrCurrentDatabase stays empty, and neither the recent list nor the tool box
    // page changes until the open succeeds.
    m_clstrBusyDatabase = clstrFileName;
    m_pclBusyWait->Start(clstrFileName);
    setWindowFilePath(QString());
    statusBar()->showMessage(
        tr("SQL-DB %1 is busy: another program holds it locked. Waiting for it...").arg(clstrFileName));
    return;
  }
  else
  {
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
    if (!m_pclDoc->Raw_Sql_IsOpen())
    {
      Raw_Menu_File_Close();
      return;
    }
  }
  setWindowFilePath(m_clstrCurrentDatabase);
  setWindowModified(false);
  if (!m_clstrCurrentDatabase.isEmpty())
    m_pclRecentFiles->AddFile(m_clstrCurrentDatabase, m_pclDoc->SettingsStore(), QRecentFileList::clstrSettingsKey);
  // Counterpart of the 0 that Raw_Menu_File_Close emits. The close above has already sent 0, so a
  // successful open makes the tool box see 0 and then 1.
  emit m_pclDoc->Signal_ToolBox_Set(1);
}

// Runs when the wait for a locked database ends. It goes through the normal open and then starts
// the imports that were asked for meanwhile. The name is compared first because the signal is
// queued: it can still arrive after the user closed the database or chose another one.
void CMainWindow::Slot_BusyDatabase_Free(QString clstrFileName)
{
  if (clstrFileName != m_clstrBusyDatabase)
    return; // closed or replaced meanwhile
  // The list has to be taken out before the connect call. Raw_Menu_File_Connect closes first, and
  // the close would discard the waiting imports and report them as not started.
  const QStringList clstrlImports = m_clstrlBusyImports;
  m_clstrlBusyImports.clear();
  Raw_Menu_File_Connect(clstrFileName); // waits again if it was taken meanwhile
  // A name set again means that the open found the database locked once more and a new wait is
  // running. The files go back into the list for the next round.
  if (!m_clstrBusyDatabase.isEmpty())
  {
    m_clstrlBusyImports = clstrlImports;
    return;
  }
  if (m_pclDoc && m_pclDoc->Raw_Sql_IsOpen())
  {
    statusBar()->showMessage(tr("SQL-DB %1 opened.").arg(clstrFileName));
    if (!clstrlImports.isEmpty())
      Raw_Menu_File_Import(clstrlImports);
  }
  else if (!clstrlImports.isEmpty())
    statusBar()->showMessage(
        tr("Import not started (files: %n): the SQL-DB could not be opened.", nullptr, int(clstrlImports.size())));
}

void CMainWindow::Raw_Menu_File_Connect()
{
  // The overloads without an argument exist for the menu, since Raw_AddAction takes slots without
  // parameters. The empty name makes the other overload show its file dialog.
  Raw_Menu_File_Connect(QString());
}

// Creates a database and makes it the current one. Only a name from the dialog gets the suffix
// added: "FM 100.5" becomes "FM 100.5.mfdb" and "A.MFDB" stays as it is. A name passed in by a
// caller is used unchanged. An existing file is deleted first, and only after the user answers
// Yes.
void CMainWindow::Raw_Menu_File_CreateLocal(QString clstrFileName)
{
  if (!m_pclDoc)
    return;
  if (clstrFileName.isEmpty())
  {
    clstrFileName = CModalSeam::Current().SaveFileName(this, tr("Choose SQLite database filename"), Raw_DefaultFolder(),
                                                       tr("SQLite (*.%1);;All (*.*)").arg(g_clstrDatabaseExtension));
    // The dialog returns the name as typed: without the suffix the open
    // dialog's filter would not list the new database.
    const QString clstrSuffix = QLatin1Char('.') + g_clstrDatabaseExtension;
    if (!clstrFileName.isEmpty() && !clstrFileName.endsWith(clstrSuffix, Qt::CaseInsensitive))
      clstrFileName += clstrSuffix;
  }
  if (clstrFileName.isEmpty())
    return;
  if (QFileInfo::exists(clstrFileName))
  {
    if (CModalSeam::Current().Message(QMessageBox::Question, this, tr("Error"),
                                      tr("SQLite DB exists already!\nShould it be overwritten?"),
                                      QMessageBox::Yes | QMessageBox::Abort, QMessageBox::Abort) != QMessageBox::Yes)
      return;
    // SQLite must not lose a file it has open (its journal could then be
    // played into the new one): the open database is closed before it goes.
    if (m_pclDoc->Raw_Sql_IsOpen() && QFileInfo(m_clstrCurrentDatabase) == QFileInfo(clstrFileName))
      Raw_Menu_File_Close();
    if (!QFile::remove(clstrFileName))
    {
      CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                    tr("Can not delete SQLite file!\n<%1>").arg(clstrFileName), QMessageBox::Ok);
      return;
    }
  }
  const QString clstrError = m_pclDoc->Raw_Sql_Create(clstrFileName);
  if (clstrError.isEmpty())
    m_clstrCurrentDatabase = clstrFileName;
  else
  {
    m_clstrCurrentDatabase.clear();
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
  }
  setWindowFilePath(m_clstrCurrentDatabase);
  setWindowModified(true);
  if (!m_clstrCurrentDatabase.isEmpty())
    m_pclRecentFiles->AddFile(m_clstrCurrentDatabase, m_pclDoc->SettingsStore(), QRecentFileList::clstrSettingsKey);
  emit m_pclDoc->Signal_ToolBox_Set(1);
}

void CMainWindow::Raw_Menu_File_CreateLocal()
{
  Raw_Menu_File_CreateLocal(QString());
}

// Sends measurement files to one of several places. With a locked database they wait for it, with
// no database one is created first, during a regenerate they wait for its end, and otherwise they
// go to the load thread. The order of the checks matters: the busy test comes before the question,
// so no second database is created while one is being waited for.
void CMainWindow::Raw_Menu_File_Import(QStringList clstrFileNameList)
{
  if (!m_pclDoc)
    return;
  if (clstrFileNameList.isEmpty())
    clstrFileNameList =
        CModalSeam::Current().OpenFileNames(this, tr("Select the file name(s) of the measurement"), Raw_DefaultFolder(),
                                            tr("MF (*.%1);;All (*.*)").arg(g_clstrMeasurementExtension));
  if (clstrFileNameList.isEmpty())
    return;
  if (!m_pclDoc->Raw_Sql_IsOpen() && !m_clstrBusyDatabase.isEmpty())
  {
    // Into the database being waited for, once it opens.
    m_clstrlBusyImports.append(clstrFileNameList);
    // The count covers the whole waiting list and not just this call: two files followed by three
    // more show 5.
    statusBar()->showMessage(tr("SQL-DB %1 is busy: the import (files: %n) starts when it is free.", nullptr,
                                int(m_clstrlBusyImports.size()))
                                 .arg(m_clstrBusyDatabase));
    return;
  }
  if (!m_pclDoc->Raw_Sql_IsOpen())
  {
    if (CModalSeam::Current().Message(QMessageBox::Question, this, tr("Error"),
                                      tr("No SQL-DB open!\nDo you want create local one?"),
                                      QMessageBox::Yes | QMessageBox::Abort, QMessageBox::Abort) != QMessageBox::Yes)
      return;
    // Only the first file decides the name and folder, and all files of the call go into that one
    // database. "/rec/a.mf" and "/other/b.mf" both end up in "/rec/a.mfdb".
    const QString clstrDatabase = Raw_DatabaseNameFor(clstrFileNameList.first());
    Raw_Menu_File_CreateLocal(clstrDatabase);
    m_clstrCurrentDatabase = m_pclDoc->Raw_Sql_IsOpen() ? clstrDatabase : QString();
    if (!m_clstrCurrentDatabase.isEmpty())
      m_pclRecentFiles->AddFile(m_clstrCurrentDatabase, m_pclDoc->SettingsStore(), QRecentFileList::clstrSettingsKey);
    setWindowFilePath(m_clstrCurrentDatabase);
    // The creation can end without an open database, for example when the user refuses to
    // overwrite an existing file. Nothing is imported then.
    if (!m_pclDoc->Raw_Sql_IsOpen())
      return;
  }
  if (m_pclDoc->Raw_Sql_RegenerateRunning())
  {
    // A file stored while the summaries are rebuilt would miss from them.
    m_clstrlRegenerateImports.append(clstrFileNameList);
    // Remembers which database the files are meant for. Slot_Regenerate_Done compares it with the
    // current one, so files never go into a database opened in between.
    m_clstrRegenerateImportsInto = m_clstrCurrentDatabase;
    statusBar()->showMessage(tr("Regenerate running: the import (files: %n) starts when it has ended.", nullptr,
                                int(m_clstrlRegenerateImports.size())));
    return;
  }
  if (COndavisLoadThread *pclThread = m_pclDoc->Raw_Find_LoadThread(1))
  {
    // A load thread that already exists takes the files into its list instead of a second one
    // being started. The document's mutex is held while the list is extended, and the locker
    // releases it on return.
    QMutexLocker clLock(&m_pclDoc->m_clMutex);
    pclThread->AppendToThread(clstrFileNameList);
    return;
  }
  COndavisLoadThread *pclThread = m_pclDoc->Raw_Create_LoadThread(1);
  if (!pclThread)
  {
    emit m_pclDoc->Signal_StatusBar_showMessage(tr("Load error: Out of memory!"), 0);
    return;
  }
  pclThread->StartThread(clstrFileNameList);
}

void CMainWindow::Raw_Menu_File_Import()
{
  Raw_Menu_File_Import(QStringList());
}

// Ends everything tied to the current database: the wait for a locked one, the imports queued for
// it, the connection and the window title. Raw_Menu_File_Connect also calls it before each open,
// so it has to work with nothing open and without a document.
void CMainWindow::Raw_Menu_File_Close()
{
  if (m_pclBusyWait)
    m_pclBusyWait->Stop();
  // Clearing the name also disarms a signal of the wait that is already queued, because
  // Slot_BusyDatabase_Free ignores a name that no longer matches. Queued imports are not dropped
  // silently: the status bar says how many were not started.
  if (!m_clstrBusyDatabase.isEmpty())
  {
    m_clstrBusyDatabase.clear();
    if (!m_clstrlBusyImports.isEmpty())
      statusBar()->showMessage(tr("Import not started (files: %n): the SQL-DB was closed before it was free.", nullptr,
                                  int(m_clstrlBusyImports.size())));
    m_clstrlBusyImports.clear();
  }
  if (!m_clstrlRegenerateImports.isEmpty())
  {
    statusBar()->showMessage(tr("Import not started (files: %n): the SQL-DB was closed before it was free.", nullptr,
                                int(m_clstrlRegenerateImports.size())));
    m_clstrlRegenerateImports.clear();
  }
  if (m_pclDoc)
    m_pclDoc->Raw_Sql_Close();
  m_clstrCurrentDatabase.clear();
  setWindowFilePath(m_clstrCurrentDatabase);
  setWindowModified(false);
  if (m_pclDoc)
    emit m_pclDoc->Signal_ToolBox_Set(0);
}

void CMainWindow::Raw_Menu_File_QuitApp()
{
  QCoreApplication::quit();
}

void CMainWindow::Raw_Menu_File_RecentTriggered(QString clstrPathFileName)
{
  // The kind is taken from the name alone. Whether a database file still exists is checked by
  // Raw_Menu_File_Connect, which also removes a missing one from the recent list. An empty name
  // does nothing.
  switch (Raw_FileKind(clstrPathFileName))
  {
  case FileKind_Database:
    Raw_Menu_File_Connect(clstrPathFileName);
    break;
  case FileKind_Measurement:
    Raw_Menu_File_Import(QStringList{clstrPathFileName});
    break;
  default:
    if (clstrPathFileName.isEmpty())
      break;
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                  tr("The file (%1) cannot be loaded!").arg(clstrPathFileName), QMessageBox::Ok);
    if (m_pclDoc)
      m_pclDoc->Raw_Sql_Close();
    break;
  }
}

// Starts the regenerate and returns at once. From then on Slot_Regenerate_Progress moves the bar,
// Slot_Regenerate_Done takes the dialog down, and files imported meanwhile wait in
// m_clstrlRegenerateImports.
void CMainWindow::Raw_Menu_Sql_RegenerateCache()
{
  if (!m_pclDoc)
    return;
  if (!m_pclDoc->Raw_Sql_IsOpen())
  {
    CModalSeam::Current().Message(QMessageBox::Question, this, tr("Error"), tr("No SQL-DB open!"), QMessageBox::Abort);
    return;
  }
  // A dialog that exists means the run has not reported its end yet. The command then brings the
  // dialog to the front and starts nothing.
  if (m_pclRegenerateDialog)
  {
    m_pclRegenerateDialog->raise();
    return;
  }
  // A large database takes seconds: a worker does it while the window
  // stays usable, with its progress and a Cancel.
  connect(m_pclDoc, &COndavisDoc::Signal_Regenerate_Progress, this, &CMainWindow::Slot_Regenerate_Progress,
          Qt::UniqueConnection);
  // These connections are requested at each start. Without UniqueConnection a second run would
  // call Slot_Regenerate_Done twice for one end.
  connect(m_pclDoc, &COndavisDoc::Signal_Regenerate_Done, this, &CMainWindow::Slot_Regenerate_Done,
          Qt::UniqueConnection);
  // The dialog is built only after a successful start. A refused start leaves
  // m_pclRegenerateDialog null, so the next attempt is not mistaken for a running one.
  const QString clstrError = m_pclDoc->Raw_Sql_RegenerateStart();
  if (!clstrError.isEmpty())
  {
    CModalSeam::Current().Message(QMessageBox::Information, this, tr("Info"), clstrError, QMessageBox::Ok);
    return;
  }
  m_pclRegenerateDialog =
      new QProgressDialog(tr("Regenerating the cache of the SQL-DB..."), tr("Cancel"), 0, 100, this);
  m_pclRegenerateDialog->setObjectName(QStringLiteral("RegenerateProgress"));
  m_pclRegenerateDialog->setWindowTitle(tr("Regenerate cache"));
  // By default a progress dialog resets and hides itself at its maximum. With both switched off it
  // stays at 100 until Slot_Regenerate_Done reports the real end.
  m_pclRegenerateDialog->setAutoClose(false);
  m_pclRegenerateDialog->setAutoReset(false);
  m_pclRegenerateDialog->setMinimumDuration(0);
  m_pclRegenerateDialog->setValue(0);
  connect(m_pclRegenerateDialog, &QProgressDialog::canceled, m_pclDoc, &COndavisDoc::Raw_Sql_RegenerateCancel);
  m_pclRegenerateDialog->show();
  statusBar()->showMessage(tr("Regenerating the cache of the SQL-DB..."));
}

void CMainWindow::Slot_Regenerate_Progress(int iPercent)
{
  // A cancelled dialog has hidden itself, and setting a value could bring it up again while the
  // worker is still stopping. Progress that arrives after the end finds a null pointer and is
  // dropped.
  if (m_pclRegenerateDialog && !m_pclRegenerateDialog->wasCanceled())
    m_pclRegenerateDialog->setValue(iPercent);
}

// Handles the end of a regenerate: a cancelled run and a successful one only write to the status
// bar, a failed one also shows the report. The files that waited for the end are imported last,
// when the dialog is gone and the message has been answered.
void CMainWindow::Slot_Regenerate_Done(QString clstrReport, QString clstrDone, bool bOk, bool bCancelled)
{
  if (m_pclRegenerateDialog)
  {
    // Hidden first because deleteLater only takes effect back in the event loop. The member is
    // cleared at once, which allows a new regenerate to start.
    m_pclRegenerateDialog->hide();
    m_pclRegenerateDialog->deleteLater();
    m_pclRegenerateDialog = nullptr;
  }
  // The list is moved out before any message box opens and before the import runs.
  // Raw_Menu_File_Import may put files into the member again, and they must not mix with the ones
  // handled here.
  const QStringList clstrlImports = m_clstrlRegenerateImports;
  m_clstrlRegenerateImports.clear();
  if (bCancelled)
    statusBar()->showMessage(tr("Regenerate cancelled; the SQL-DB is unchanged."));
  else
  {
    statusBar()->showMessage(clstrDone);
    if (!bOk)
      CModalSeam::Current().Message(QMessageBox::Information, this, tr("Info"), clstrReport + clstrDone,
                                    QMessageBox::Ok);
  }
  if (clstrlImports.isEmpty())
    return;
  if (m_pclDoc && m_pclDoc->Raw_Sql_IsOpen() && m_clstrRegenerateImportsInto == m_clstrCurrentDatabase)
    Raw_Menu_File_Import(clstrlImports);
  else // another database since: the files were meant for the one closed
    statusBar()->showMessage(tr("Import not started (files: %n): the SQL-DB was closed before it was free.", nullptr,
                                int(clstrlImports.size())));
}

// Settings files -----------------------------------------------------------

QString CMainWindow::Raw_SettingsFileProposal() const
{
  // The callers have to check m_pclDoc first, as it is used here without a test. Without a
  // settings store, or before any settings file was used, the proposal is an ini file on the
  // desktop named after the program.
  QString clstrPath = m_pclDoc->SettingsStore()
                          ? m_pclDoc->SettingsStore()->value(QStringLiteral("Settings_Path")).toString()
                          : QString();
  if (clstrPath.isEmpty())
    clstrPath = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0) + QStringLiteral("/") +
                QStringLiteral("%1.ini").arg(QGuiApplication::applicationDisplayName());
  return clstrPath;
}

// Loads a settings file in stages: check that it can be read, compare its text editor and device
// list with the current ones, ask if they differ, then load either the file itself or a merged
// copy. Each failure returns before Raw_Load_Settings, so the running settings stay as they were.
void CMainWindow::Raw_Menu_Settings_Load(QString clstrSettingsFile)
{
  if (!m_pclDoc)
    return;
  if (clstrSettingsFile.isEmpty())
    clstrSettingsFile = CModalSeam::Current()
                            .OpenFileNames(this, tr("Open settings file"), Raw_SettingsFileProposal(),
                                           tr("Settings files (*.ini);;All (*.*)"))
                            .value(0);
  if (clstrSettingsFile.isEmpty())
    return;
  // A load first resets everything: a file that cannot be read must not get
  // that far. A FIFO would hold the viewer in open() for ever.
  if (const QString clstrProblem = QOndavisBasic::CheckSettingsFile(clstrSettingsFile); !clstrProblem.isEmpty())
  {
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrProblem, QMessageBox::Ok);
    return;
  }
  // QSettings reports no error for a file that does not exist; it simply has no keys. The plain
  // open catches that case and supplies the system's reason for the message.
  QFile clProbe(clstrSettingsFile);
  if (!clProbe.open(QIODevice::ReadOnly))
  {
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                  tr("Can not open file!\n<%1>").arg(clProbe.errorString()), QMessageBox::Ok);
    return;
  }
  clProbe.close();
  QSettings clFile(clstrSettingsFile, QSettings::IniFormat);
  if (clFile.status() != QSettings::NoError)
  {
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                  tr("Error while loading!\n<%1>").arg(clstrSettingsFile), QMessageBox::Ok);
    return;
  }

  // The text editor is a program the viewer runs and the device list names
  // the recorders it connects to: neither is taken from a file unasked.
  QTemporaryDir clScratch;
  if (!clScratch.isValid())
  {
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"),
                                  tr("Error while loading!\n<%1>").arg(clScratch.errorString()), QMessageBox::Ok);
    return;
  }
  const QString clstrCurrentFile = clScratch.filePath(QStringLiteral("current.ini"));
  QMap<QString, QVariant> clCurrent;
  {
    // The document writes only its two sensitive groups into a scratch file, which gives them the
    // same key names as in the user's file. The comparison can then go key by key, and the
    // temporary folder is removed when the method returns.
    QSettings clCurrentIni(clstrCurrentFile, QSettings::IniFormat);
    m_pclDoc->Raw_Save_Settings(&clCurrentIni, SettingsGroup_TextEditor | SettingsGroup_DeviceList,
                                SettingsSave_Direct);
    clCurrentIni.sync();
    clCurrent = AllValues(clCurrentIni);
  }
  const QMap<QString, QVariant> clFromFile = AllValues(clFile);
  QStringList clstrlChanged;
  // A group that the file does not contain is not asked about. Without these two tests a file
  // holding only display settings would count as a change, because an empty set differs from the
  // current one.
  const bool bEditorInFile = clFromFile.contains(QStringLiteral("TextEditor"));
  const bool bDevicesInFile = !SensitiveKeys(clFromFile, true).isEmpty();
  if (bEditorInFile && SensitiveKeys(clFromFile, false) != SensitiveKeys(clCurrent, false))
    clstrlChanged.append(tr("Text editor: %1").arg(clFromFile.value(QStringLiteral("TextEditor")).toString()));
  if (bDevicesInFile && SensitiveKeys(clFromFile, true) != SensitiveKeys(clCurrent, true))
    clstrlChanged.append(tr("Device list (the recorders to connect to)"));
  bool bTake = true;
  if (!clstrlChanged.isEmpty())
    bTake =
        CModalSeam::Current().Message(
            QMessageBox::Question, this, tr("Load Settings"),
            tr("The settings file changes:\n%1\nTake these from the file?").arg(clstrlChanged.join(QLatin1Char('\n'))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;

  // Also reached without a question, when the file brings no different editor or device list. The
  // file is then loaded directly and no merged copy is needed.
  if (bTake)
    m_pclDoc->Raw_Load_Settings(&clFile);
  else
  {
    // The file's values with the current editor and device list in place.
    const QString clstrMerged = clScratch.filePath(QStringLiteral("merged.ini"));
    {
      QSettings clMerged(clstrMerged, QSettings::IniFormat);
      for (auto it = clFromFile.cbegin(); it != clFromFile.cend(); ++it)
      {
        if (it.key() != QStringLiteral("TextEditor") && !it.key().startsWith(QStringLiteral("DeviceList/")))
          clMerged.setValue(it.key(), it.value());
      }
      // The current editor and device list are written after the file's other values. The loop
      // above has left out exactly these keys, so nothing of them can come from the file, not even
      // a device entry that the current list does not have.
      QMap<QString, QVariant> clKept = SensitiveKeys(clCurrent, false);
      clKept.insert(SensitiveKeys(clCurrent, true));
      for (auto it = clKept.cbegin(); it != clKept.cend(); ++it)
        clMerged.setValue(it.key(), it.value());
      // Written out here, and the block ends the writing object before the same path is opened
      // again for the load.
      clMerged.sync();
    }
    QSettings clMerged(clstrMerged, QSettings::IniFormat);
    m_pclDoc->Raw_Load_Settings(&clMerged);
  }
  // Remembered only after a load, so a cancelled or failed attempt does not change where the next
  // dialog starts.
  if (QSettings *pclOwn = m_pclDoc->SettingsStore())
    pclOwn->setValue(QStringLiteral("Settings_Path"), clstrSettingsFile);
}

void CMainWindow::Raw_Menu_Settings_Load()
{
  Raw_Menu_Settings_Load(QString());
}

void CMainWindow::Raw_Menu_Settings_Save(QString clstrSettingsFile)
{
  if (!m_pclDoc)
    return;
  if (clstrSettingsFile.isEmpty())
    clstrSettingsFile = CModalSeam::Current().SaveFileName(this, tr("Save settings file"), Raw_SettingsFileProposal(),
                                                           tr("Settings files (*.ini);;All (*.*)"));
  if (clstrSettingsFile.isEmpty())
    return;
  QString clstrError;
  {
    // QSettings writes late, so a full disk or a missing right shows up only in the status after
    // sync. An error text from the document takes precedence over that status. The block makes
    // sure the file object is finished before the result is reported.
    QSettings clFile(clstrSettingsFile, QSettings::IniFormat);
    clstrError = m_pclDoc->Raw_Save_Settings(&clFile, SettingsGroup_All, SettingsSave_Direct);
    clFile.sync();
    if (clstrError.isEmpty() && clFile.status() != QSettings::NoError)
      clstrError = tr("Can not save file:\n<%1>").arg(clstrSettingsFile);
  }
  if (!clstrError.isEmpty())
  {
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
    return;
  }
  if (QSettings *pclOwn = m_pclDoc->SettingsStore())
    pclOwn->setValue(QStringLiteral("Settings_Path"), clstrSettingsFile);
}

void CMainWindow::Raw_Menu_Settings_Save()
{
  Raw_Menu_Settings_Save(QString());
}

// View ---------------------------------------------------------------------

void CMainWindow::Raw_Menu_View_SaveWindow()
{
  if (m_pclDoc)
    WindowCommands::SaveWindow(*this, m_pclDoc->SettingsStore());
}

void CMainWindow::Raw_Menu_View_RestoreWindow()
{
  if (m_pclDoc)
    WindowCommands::RestoreWindow(*this, m_pclDoc->SettingsStore());
}

void CMainWindow::Raw_Menu_View_AboutQt()
{
  // Qt's own title, "About Qt", in Qt's own translation.
  QMessageBox::aboutQt(this);
}

void CMainWindow::Raw_Menu_View_AboutPrg()
{
  WindowCommands::ShowAbout(this);
}

void CMainWindow::Raw_Menu_View_OpenReadMe()
{
  // Without a translation object, or with a negative language number, GuideLanguage gets an empty
  // name. Otherwise it gets a locale name such as "de_DE".
  const CAppTranslation *pclTranslation = CAppTranslation::Instance();
  const int iLanguage = pclTranslation ? pclTranslation->CurrentLanguage() : -1;
  const QString clstrLanguage =
      WindowCommands::GuideLanguage(iLanguage < 0 ? QString() : QLocale(QLocale::Language(iLanguage)).name());
  const QString clstrProduct = tr("Ondavis");
  QString clstrFolder = QCoreApplication::applicationDirPath();
  if (!clstrFolder.endsWith(QLatin1Char('/')))
    clstrFolder += QLatin1Char('/');
  QStringList clstrlCandidates = WindowCommands::UserGuideCandidates(clstrFolder, clstrProduct, clstrLanguage);
  // The guide as the installer of the English edition names it.
  clstrlCandidates.insert(qMin<qsizetype>(5, clstrlCandidates.size()),
                          QStringLiteral("%1%2Ondavis_EN.pdf").arg(clstrFolder, clstrProduct));
  // The candidates are tried in order and the first existing file ends the search, even if no
  // program can show it. The error below therefore means that none of the names exists.
  for (const QString &clstrPath : clstrlCandidates)
  {
    if (QFileInfo(clstrPath).isFile())
    {
      // Without a program for PDF files the desktop opens nothing: say where
      // the guide is.
      if (!CModalSeam::Current().OpenUrl(QUrl::fromLocalFile(clstrPath)))
        CModalSeam::Current().Message(QMessageBox::Warning, this, tr("User Guide"),
                                      tr("No program to show the user guide could be started.\n"
                                         "The guide is here:\n%1")
                                          .arg(QDir::toNativeSeparators(clstrPath)),
                                      QMessageBox::Ok);
      return;
    }
  }
  CModalSeam::Current().Message(QMessageBox::Critical, this, tr("File Error"), tr("Can not open user guide!"),
                                QMessageBox::Ok);
}

void CMainWindow::Raw_Menu_View_ShowHelp()
{
  if (!m_pclDoc || !m_pclDoc->Data())
    return;
  QAction *pclAction = Raw_MenuAction(MenuAction_ShowHelp);
  // The menu entry has already changed its check mark when this slot runs, so its state is the
  // wanted one. Without the entry the current option is inverted. If wanted and current state
  // agree, nothing is stored or signalled.
  const bool bShow = pclAction ? pclAction->isChecked() : !m_pclDoc->Raw_Get_ShowInitialHelp();
  if (bShow == m_pclDoc->Raw_Get_ShowInitialHelp())
    return;
  m_pclDoc->Data()->bShowInitialHelp = bShow;
  if (QSettings *pclSettings = m_pclDoc->SettingsStore())
    pclSettings->setValue(QStringLiteral("ShowInitialHelp"), bShow);
  emit m_pclDoc->Signal_HelpOptionChanged();
}

void CMainWindow::Raw_Menu_View_WindowStyle()
{
  Raw_Menu_View_SetStyle(MenuAction_WindowStyle);
}

void CMainWindow::Raw_Menu_View_LightFusionStyle()
{
  Raw_Menu_View_SetStyle(MenuAction_LightFusionStyle);
}

void CMainWindow::Raw_Menu_View_DarkFusionStyle()
{
  Raw_Menu_View_SetStyle(MenuAction_DarkFusionStyle);
}

void CMainWindow::Raw_Menu_View_LightWindows11Style()
{
  Raw_Menu_View_SetStyle(MenuAction_LightWindows11Style);
}

void CMainWindow::Raw_Menu_View_DarkWindows11Style()
{
  Raw_Menu_View_SetStyle(MenuAction_DarkWindows11Style);
}

// Sets style, palette, stored setting, check marks and style sheet together. The order matters:
// the system palette is asked from the style just set, and the style sheet is chosen from the
// stored number and the palette, so it comes last.
void CMainWindow::Raw_Menu_View_SetStyle(CMainWindow::EnumMenuAction eStyle)
{
  QString clstrStyle;
  bool bDark = false;
  bool bSystem = false;
  switch (eStyle)
  {
  case MenuAction_WindowStyle:
    // The system entry takes the best style there is: windows11, then Fusion, then the first one
    // Qt lists. The fixed entries have no such fallback and leave the name empty when their style
    // is not available.
    if (StyleAvailable(QStringLiteral("windows11")))
      clstrStyle = QStringLiteral("windows11");
    else if (StyleAvailable(QStringLiteral("Fusion")))
      clstrStyle = QStringLiteral("Fusion");
    else
      clstrStyle = QStyleFactory::keys().value(0);
    bSystem = true;
    break;
  case MenuAction_LightFusionStyle:
  case MenuAction_DarkFusionStyle:
    if (StyleAvailable(QStringLiteral("Fusion")))
      clstrStyle = QStringLiteral("Fusion");
    bDark = eStyle == MenuAction_DarkFusionStyle;
    break;
  case MenuAction_LightWindows11Style:
  case MenuAction_DarkWindows11Style:
    if (StyleAvailable(QStringLiteral("windows11")))
      clstrStyle = QStringLiteral("windows11");
    bDark = eStyle == MenuAction_DarkWindows11Style;
    break;
  default:
    break;
  }
  // An unavailable style or an unknown value ends here, before the style, the palette or the
  // setting is touched.
  if (clstrStyle.isEmpty() || !m_pclDoc)
    return;
  QApplication::setStyle(clstrStyle);
  if (bSystem)
    QApplication::setPalette(QApplication::style()->standardPalette());
  else
    QApplication::setPalette(bDark ? CColorScheme::DarkPalette() : CColorScheme::LightPalette());

  QSettings *pclSettings = m_pclDoc->SettingsStore();
  // Applied at every start: the file is written only when the style changes.
  const int iChosen = int(eStyle) - MenuAction_WindowStyle;
  // The stored number is the distance from MenuAction_WindowStyle, so the five style values must
  // stay consecutive: MenuAction_DarkFusionStyle is 36 - 34 = 2. A missing key reads as 0 and
  // would look like the system style already stored; bNumber is false then, and the 0 is written.
  bool bNumber = false;
  if (pclSettings && (pclSettings->value(QStringLiteral("GuiStyle")).toInt(&bNumber) != iChosen || !bNumber))
    pclSettings->setValue(QStringLiteral("GuiStyle"), iChosen);
  const int iStored = pclSettings ? pclSettings->value(QStringLiteral("GuiStyle"), 0).toInt() : 0;
  // The five entries are set by hand so that exactly one carries the check mark. Raw_MenuAction
  // returns null for an entry that the current menu does not have.
  for (int i = 0; i < 5; ++i)
  {
    if (QAction *pclAction = Raw_MenuAction(MenuAction_WindowStyle + i))
      pclAction->setChecked(i == iStored);
  }
  Raw_Menu_View_UpdateStylesheet();
}

namespace
{
const QString LanguageKey = QStringLiteral("Language");
} // namespace

// Stores the tag of the language in use, which Raw_ApplyStoredLanguage reads back at a later
// start. Without a translation object or a settings store nothing is written.
void CMainWindow::Raw_StoreLanguage()
{
  const CAppTranslation *pclTranslation = CAppTranslation::Instance();
  QSettings *pclSettings = m_pclDoc ? m_pclDoc->SettingsStore() : nullptr;
  if (pclTranslation && pclSettings)
    pclSettings->setValue(LanguageKey, pclTranslation->CurrentTag());
}

void CMainWindow::Raw_ApplyStoredLanguage()
{
  CAppTranslation *pclTranslation = CAppTranslation::Instance();
  QSettings *pclSettings = m_pclDoc ? m_pclDoc->SettingsStore() : nullptr;
  if (!pclTranslation || !pclSettings)
    return;
  const QString clstrTag = pclSettings->value(LanguageKey).toString();
  // An empty tag means that no language was ever stored, and the current choice stays. An equal
  // tag would only cause a needless language change.
  if (clstrTag.isEmpty() || clstrTag == pclTranslation->CurrentTag())
    return;
  const QLocale clLocale(clstrTag);
  // QLocale turns a tag it does not know into the C locale. A damaged entry is therefore ignored
  // instead of switching the program to it.
  if (clLocale.language() == QLocale::C)
    return;
  // Numbers in the new language before its catalogue makes texts anew.
  QLocale::setDefault(clLocale);
  pclTranslation->SetLanguage(clLocale);
}

void CMainWindow::Raw_Menu_View_UpdateStylesheet()
{
  // The old sheet is removed first, so each early return below leaves the plain style and not the
  // sheet of the previous choice.
  qApp->setStyleSheet(QString());
  if (!m_pclDoc || !m_pclDoc->SettingsStore())
    return;
  const int iStyle = m_pclDoc->SettingsStore()->value(QStringLiteral("GuiStyle"), 0).toInt();
  bool bDark = false;
  switch (iStyle)
  {
  case 0:
    // The system style has no fixed brightness, so the palette in use decides. The other numbers
    // follow the menu order: 1 and 3 are the light styles, 2 and 4 the dark ones.
    bDark = CColorScheme::FromPalette(QApplication::palette()) == CColorScheme::Scheme_Dark;
    break;
  case 1:
  case 3:
    break;
  case 2:
  case 4:
    bDark = true;
    break;
  default:
    return;
  }
  QFile clFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Icon_svg/stylesheet/") +
               (bDark ? QStringLiteral("stylesheet_dark.qss") : QStringLiteral("stylesheet_light.qss")));
  // The sheets lie in a folder next to the program. If the file is missing the program goes on
  // without a style sheet.
  if (!clFile.open(QIODevice::ReadOnly))
    return;
  qApp->setStyleSheet(QString::fromUtf8(clFile.readAll()));
}

// Location and measurement: codes for the device panel and the views --------

void CMainWindow::Raw_EmitLocationAction(int lType)
{
  // Nothing is sent while the menu is being updated, so setting its entries cannot act as a
  // command. The codes passed in are a numbering of their own: Raw_Menu_Location_New sends 0
  // although MenuAction_Location_New is 4. Changing a code here means changing it at the receivers
  // of the signal as well.
  if (m_bUpdateMenu || !m_pclDoc)
    return;
  emit m_pclDoc->Signal_Location_Action(lType);
}

void CMainWindow::Raw_EmitSpectrumAction(int lType)
{
  // Same guard as for the locations, with a separate set of codes. Equal numbers mean different
  // things in the two signals: 0 is a new location there and a vertical line command here.
  if (m_bUpdateMenu || !m_pclDoc)
    return;
  emit m_pclDoc->Signal_Spectrum_Action(lType);
}

void CMainWindow::Raw_Menu_Location_New()
{
  Raw_EmitLocationAction(0);
}
void CMainWindow::Raw_Menu_Location_Update_All()
{
  Raw_EmitLocationAction(1);
}
void CMainWindow::Raw_Menu_Location_ClearError_All()
{
  Raw_EmitLocationAction(2);
}
void CMainWindow::Raw_Menu_Location_Update()
{
  Raw_EmitLocationAction(3);
}
void CMainWindow::Raw_Menu_Location_ClearError()
{
  Raw_EmitLocationAction(4);
}
void CMainWindow::Raw_Menu_Location_Dis_Connect()
{
  Raw_EmitLocationAction(5);
}
void CMainWindow::Raw_Menu_Location_ChangeIp()
{
  Raw_EmitLocationAction(6);
}
void CMainWindow::Raw_Menu_Location_Edit()
{
  Raw_EmitLocationAction(7);
}
void CMainWindow::Raw_Menu_Location_Delete()
{
  Raw_EmitLocationAction(8);
}
void CMainWindow::Raw_Menu_Location_Sdr_NewJob()
{
  Raw_EmitLocationAction(9);
}
void CMainWindow::Raw_Menu_Location_Sdr_Delete()
{
  Raw_EmitLocationAction(10);
}
void CMainWindow::Raw_Menu_Location_Job_EditJob()
{
  Raw_EmitLocationAction(11);
}
void CMainWindow::Raw_Menu_Location_Job_StartStop()
{
  Raw_EmitLocationAction(12);
}
void CMainWindow::Raw_Menu_Location_Job_Delete()
{
  Raw_EmitLocationAction(13);
}
void CMainWindow::Raw_Menu_Location_Alignment()
{
  // Sends an alignment file to a live device. All checks of the device and the file come before
  // Queue_Upload, so a refused file puts nothing into the device's queue.
  if (!m_pclDoc)
    return;
  const auto Error = [this](const QString &clstrText)
  { CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrText, QMessageBox::Ok); };
  QVirtualDeviceInstance *pclInstance = m_pclDoc->Raw_Get_Device(0);
  if (!pclInstance || pclInstance->Get_InstanceType() != QVirtualDeviceInstance::InstanceType_Live)
  {
    Error(tr("The device is connected to an SQL database!"));
    return;
  }
  const QString clstrFile =
      CModalSeam::Current()
          .OpenFileNames(this, tr("Select alignment file for sending"), QOndavisBasic::GetSettingsFile(QString()),
                         tr("AlignFile (*.ad);;All (*.*)"))
          .value(0);
  if (clstrFile.isEmpty())
    return;
  QFile clFile(clstrFile);
  if (!clFile.open(QIODevice::ReadOnly))
  {
    Error(tr("Can not open file!\n<%1>").arg(clFile.errorString()));
    return;
  }
  // Refuses a large file before any of it is read into memory. The second check, after reading,
  // covers a size that has changed or was not reported properly.
  if (clFile.size() > ALIGNMENT_FILE_MAX)
  {
    Error(tr("The maximum file size has been exceeded (1 MB)!"));
    return;
  }
  // Read at most one byte more than allowed: a file that grew since is
  // refused rather than cut.
  const QByteArray clData = clFile.read(ALIGNMENT_FILE_MAX + 1);
  if (clData.size() > ALIGNMENT_FILE_MAX)
  {
    Error(tr("The maximum file size has been exceeded (1 MB)!"));
    return;
  }
  // Covers an empty file and a failed read alike, since both return no bytes.
  if (clData.isEmpty())
  {
    Error(tr("Error while loading!\n<%1>").arg(clFile.errorString()));
    return;
  }
  clFile.close();
  // The instance may have gone while the dialog was open.
  if (!m_pclDoc->DeviceList().contains(pclInstance))
    return;
  // The upload is only queued here. The poll right after it gives the device a chance to handle
  // the queue without waiting for the next regular one.
  if (pclInstance->Queue_Upload(UPLOAD_ALIGNMENT, clData))
    pclInstance->Raw_Poll();
  else
    Error(tr("Error sending rejected!"));
}

void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_V()
{
  Raw_EmitSpectrumAction(0);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_H()
{
  Raw_EmitSpectrumAction(1);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Next()
{
  Raw_EmitSpectrumAction(2);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Last()
{
  Raw_EmitSpectrumAction(3);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Cancel()
{
  Raw_EmitSpectrumAction(4);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Ok()
{
  Raw_EmitSpectrumAction(5);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Up()
{
  Raw_EmitSpectrumAction(6);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Down()
{
  Raw_EmitSpectrumAction(7);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Left()
{
  Raw_EmitSpectrumAction(8);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Right()
{
  Raw_EmitSpectrumAction(9);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Next()
{
  Raw_EmitSpectrumAction(10);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Last()
{
  Raw_EmitSpectrumAction(11);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Delete()
{
  Raw_EmitSpectrumAction(12);
}
void CMainWindow::Raw_Menu_Meaurement_Rssi()
{
  Raw_EmitSpectrumAction(13);
}
void CMainWindow::Raw_Menu_Meaurement_Freeze_Togle()
{
  // This literal and SPECTRUM_ACTION_FREEZE have to change together.
  Raw_EmitSpectrumAction(14);
}
void CMainWindow::Raw_Menu_Meaurement_Clear()
{
  Raw_EmitSpectrumAction(15);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_Togle()
{
  Raw_EmitSpectrumAction(16);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_SNR()
{
  Raw_EmitSpectrumAction(17);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_BW()
{
  Raw_EmitSpectrumAction(18);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Togle()
{
  Raw_EmitSpectrumAction(19);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Time()
{
  Raw_EmitSpectrumAction(20);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Togle()
{
  Raw_EmitSpectrumAction(21);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Time()
{
  Raw_EmitSpectrumAction(22);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Line()
{
  Raw_EmitSpectrumAction(23);
}
void CMainWindow::Raw_Menu_Meaurement_Spectrum_Filled()
{
  Raw_EmitSpectrumAction(24);
}
void CMainWindow::Raw_Menu_Meaurement_Tool_None()
{
  Raw_EmitSpectrumAction(25);
}
void CMainWindow::Raw_Menu_Meaurement_Tool_WaterFall()
{
  Raw_EmitSpectrumAction(26);
}
void CMainWindow::Raw_Menu_Meaurement_Tool_RssiTime()
{
  Raw_EmitSpectrumAction(27);
}
void CMainWindow::Raw_Menu_Meaurement_WaterFall_Start()
{
  Raw_EmitSpectrumAction(28);
}
void CMainWindow::Raw_Menu_Meaurement_WaterFall_Range()
{
  Raw_EmitSpectrumAction(29);
}

void CMainWindow::Raw_Menu_Meaurement_Search()
{
  // The search goes straight to the document and has no action code, so the guard of
  // Raw_EmitSpectrumAction is repeated here.
  if (m_bUpdateMenu || !m_pclDoc)
    return;
  m_pclDoc->Slot_Search_Start();
}

void CMainWindow::Raw_Menu_Meaurement_Export()
{
  // Freezes the view, asks for a file name and lets the document write the file. The freeze comes
  // before the dialog, so the data does not run on while the user types a name. Cancelling the
  // dialog does not take it back.
  if (!m_pclDoc)
    return;
  // The same device and job the menu shows its state for.
  const bool bEditing = m_pclDoc->m_ulEditedDevice != 0;
  // While a job is being edited its device takes precedence over the selected one, and the job
  // number is the fixed value 0xFFFFFFFF. With m_ulEditedDevice 0, the selected device and job are
  // used, and a device number of 0 means there is none to ask.
  const quint32 ulDevice = bEditing ? m_pclDoc->m_ulEditedDevice : m_pclDoc->m_ulSelectedDevice;
  const quint32 ulJob = bEditing ? 0xFFFFFFFFu : m_pclDoc->m_ulSelectedJob;
  QVirtualDeviceInstance *pclInstance = ulDevice != 0 ? m_pclDoc->Raw_Get_Device(ulDevice) : nullptr;
  // A running view is frozen first, so the file holds what the operator saw.
  if (!pclInstance || ulJob == 0 || !pclInstance->Is_JobFrozen(ulJob))
    emit m_pclDoc->Signal_Spectrum_Action(SPECTRUM_ACTION_FREEZE);
  QString clstrFile = CModalSeam::Current().SaveFileName(this, tr("Choose CSV file for export"), Raw_DefaultFolder(),
                                                         tr("CSV (*.csv);;All (*.*)"));
  if (clstrFile.isEmpty())
    return;
  // The dialog returns the name as typed; a name with a dot ("FM 100.5")
  // still wants the suffix.
  if (!clstrFile.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
    clstrFile += QStringLiteral(".csv");
  const QString clstrError = m_pclDoc->Raw_Export_Csv(clstrFile);
  if (!clstrError.isEmpty())
    CModalSeam::Current().Message(QMessageBox::Critical, this, tr("Error"), clstrError, QMessageBox::Ok);
}

// ---- summaries of stored data ------------------------------------------------------------

void CMainWindow::Raw_Update_SummaryActions()
{
  // The result view is looked up at each call and not kept in a member: a language change deletes
  // the docks with their panels and builds new ones, and a stored pointer would then be left
  // dangling.
  auto *pclResult = findChild<CWidgetViewToolResult *>();
  const QString clstrBlocked = pclResult ? pclResult->RangeToolBlocked() : tr("No result view.");
  for (int eAction : {MenuAction_Meaurement_Summary_Hold, MenuAction_Meaurement_Summary_Time})
    if (QAction *pclAction = Raw_MenuAction(eAction))
    {
      // An empty text means that nothing blocks the range tools. Otherwise the same text disables
      // the entry and becomes its tool tip, so the user can read the reason. When the entry is
      // free again its status tip takes that place.
      pclAction->setEnabled(clstrBlocked.isEmpty());
      pclAction->setToolTip(clstrBlocked.isEmpty() ? pclAction->statusTip() : clstrBlocked);
    }
}

void CMainWindow::Raw_Menu_Meaurement_Summary_Hold()
{
  // Does nothing while no result view exists, for instance between the steps of a rebuild.
  if (auto *pclResult = findChild<CWidgetViewToolResult *>())
    pclResult->Raw_Tool_Range();
}

void CMainWindow::Raw_Menu_Meaurement_Summary_Time()
{
  if (auto *pclResult = findChild<CWidgetViewToolResult *>())
    pclResult->Raw_Tool_ToXy();
}
