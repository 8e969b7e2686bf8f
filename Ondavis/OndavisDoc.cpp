/*
 * Builds and tears down the document's private data block, picks the temporary database and hands
 * out pointers into the block. The constructor wires timers and the search thread to the
 * document's slots, loads the settings and then claims a database name by lock file. Import
 * threads are made on request and share the block's one database object with the search thread.
 * The destructor depends on order: threads end before the database closes, and the block goes
 * last. Most accessors return null, empty or false once the block is gone.
 */
#include "COndavisLoadThread.h"
#include "OndavisDocData.h"
#include "QAsyncEditor.h"
#include "QDialog/DlgSettings.h"
#include "QOndavisBasic.h"
#include "QVirtualDeviceInstance.h"
#include "SummaryThread.h"
#include "platform/OndavisPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cfloat>
#include <cstring>

namespace
{
const char TEMP_DB_NAME[] = "ondavis_temp.zyndb";
// Highest number tried after the plain name, so 65 names in all.
constexpr int TEMP_DB_NUMBERED = 64;

// Zeroing alone would leave every value at 0 and bin 0 as first and last bin, so the values are
// then set to FLT_MAX and both bins to -1.
void Raw_Clear_ToleranceLine(StructSearchLimitLine &stLine)
{
  std::memset(&stLine, 0, sizeof(stLine));
  for (float &fValue : stLine.afValues)
    fValue = FLT_MAX;
  stLine.lFirstBin = -1;
  stLine.lLastBin = -1;
}
} // namespace

// Runs before the document's m_pData is set, so nothing here may go through the document's
// accessors. The settings path comes from a static method for that reason. The search thread keeps
// a pointer to clSql in this same block.
StructDocData::StructDocData(COndavisDoc *pDocument)
    : pDoc(pDocument), pclSettings(std::make_unique<QSettings>(COndavisDoc::Raw_Settings_File(), QSettings::IniFormat)),
      clModelDevices(nullptr, pDocument), clModelSqlData(pDocument), clSearchThread(&clSql, SEARCH_THREAD_ID)
{
  QDlgSettings::Raw_InitSettingsData(&stSettings);
  for (StructSearchLimitLine &stLine : astToleranceLine)
    Raw_Clear_ToleranceLine(stLine);
  std::memset(static_cast<void *>(&stSearchHit), 0, sizeof(stSearchHit));
}

StructDocData::~StructDocData() = default;

COndavisDoc::COndavisDoc() : QObject(nullptr), m_pData(std::make_unique<StructDocData>(this))
{
  StructDocData &d = *m_pData;

  // All are single-shot and none is started here; starting one that is already running begins its
  // interval again.
  const struct
  {
    QTimer *pclTimer;
    int iInterval;
    void (COndavisDoc::*pSlot)();
  } astTimers[] = {
      {&d.clTimerDeviceSelected, 1000, &COndavisDoc::Slot_Device_Selected_Timeout},
      {&d.clTimerWaterFallDynamic, 3000, &COndavisDoc::Slot_Viewer_ShowWaterFallDynamic_Timeout},
      {&d.clTimerAutoPeakDynamic, 3000, &COndavisDoc::Slot_Viewer_ShowAutoPeakDynamic_Timeout},
      {&d.clTimerTempJobShift, 200, &COndavisDoc::Slot_TempJob_Shift},
      {&d.clTimerSaveSettings, 1000, &COndavisDoc::Slot_Save_Settings},
      {&d.clTimerSqlTreeRetry, 1000, &COndavisDoc::Raw_SqlTree_Retry},
  };
  for (const auto &stTimer : astTimers)
  {
    stTimer.pclTimer->setInterval(stTimer.iInterval);
    stTimer.pclTimer->setSingleShot(true);
    connect(stTimer.pclTimer, &QTimer::timeout, this, stTimer.pSlot);
  }

  // The search thread reports from its own thread: queue everything.
  connect(&d.clSearchThread, &QSqlSearchThread::Signal_SearchThread_Message, this,
          &COndavisDoc::Slot_SearchThread_Message, Qt::QueuedConnection);
  connect(&d.clSearchThread, &QSqlSearchThread::Signal_SearchThread_Result, this,
          &COndavisDoc::Slot_SearchThread_Result, Qt::QueuedConnection);
  connect(&d.clSearchThread, &QSqlSearchThread::Signal_StatusBar_progressBar, this,
          &COndavisDoc::Slot_StatusBar_progressBar, Qt::QueuedConnection);

  Raw_Load_Settings(d.pclSettings.get());
  Raw_Create_TempDatabase();
}

COndavisDoc::~COndavisDoc()
{
  // Both the import threads and the search thread work on clSql, so each must have ended before
  // Raw_Sql_Close.
  StructDocData &d = *m_pData;

  // Import and summary threads first: their destructors stop them while the
  // database and the device list are still there.
  delete m_pclSummaryThread;
  m_pclSummaryThread = nullptr;
  while (!d.clLoadThreads.isEmpty())
    delete d.clLoadThreads.takeLast();
  Raw_Delete_DeviceList();
  d.clSearchThread.StopThread();
  Raw_Sql_Close();
  // A deferred save still waiting for its timer would be lost here. Mask 0 adds no group of its
  // own; the immediate mode writes the collected ones.
  if (d.ulPendingSaveMask != 0)
    Raw_Save_Settings(nullptr, 0, SettingsSave_Immediate);

  disconnect(&d.clTimerDeviceSelected, nullptr, this, nullptr);
  disconnect(&d.clTimerWaterFallDynamic, nullptr, this, nullptr);
  disconnect(&d.clTimerAutoPeakDynamic, nullptr, this, nullptr);
  disconnect(&d.clTimerTempJobShift, nullptr, this, nullptr);
  d.clTimerDeviceSelected.stop();

  while (!d.clEditors.isEmpty())
  {
    // Taken off the list before the delete, so the list never holds a dead pointer.
    QAsyncEditor *pclEditor = d.clEditors.takeLast();
    disconnect(pclEditor, &QAsyncEditor::Signal_Device_UploadBaseCfg, this, &COndavisDoc::Slot_editLocationConfig);
    delete pclEditor; // ends a still running editor
  }
  while (!d.clLoadThreads.isEmpty())
    delete d.clLoadThreads.takeLast();
  Raw_Delete_DeviceList();
  d.clSql.Close();
  d.pclSettings->sync();
  // The reset empties m_pData before it destroys the block, so a call back into the document's
  // guarded accessors meanwhile finds null. Destroying the block also releases the lock on the
  // temporary database.
  m_pData.reset();
}

// Tries the plain name first, then numbered ones: with the plain name locked elsewhere, n = 1
// gives ondavis_temp_1.zyndb and its lock ondavis_temp_1.zyndb.lock. The name and lock are stored
// together only once both the lock is held and any old file is gone.
void COndavisDoc::Raw_Create_TempDatabase()
{
  StructDocData &d = *m_pData;
  // A start-up import can make it large (tens of MB per hourly file): the
  // cache folder on disk, not the runtime folder (often a small RAM disk).
  const QString clstrFolder = OndavisPlatform::UserCacheFolder();
  if (clstrFolder.isEmpty())
    return; // no private folder: start without a database

  const QFileInfo clInfo(clstrFolder + QLatin1Char('/') + QLatin1String(TEMP_DB_NAME));
  const QString clstrPath = clInfo.path();
  const QString clstrBase = clInfo.completeBaseName();
  const QString clstrSuffix = clInfo.completeSuffix();

  // A name is free only when its lock can be taken: another viewer's live
  // database is never deleted, while the lock of one that died is reclaimed
  // and its database replaced.
  for (int n = 0; n <= TEMP_DB_NUMBERED; ++n)
  {
    const QString clstrName =
        n == 0 ? clInfo.filePath() : QStringLiteral("%1/%2_%3.%4").arg(clstrPath, clstrBase).arg(n).arg(clstrSuffix);
    auto pclLock = std::make_unique<QLockFile>(clstrName + QStringLiteral(".lock"));
    pclLock->setStaleLockTime(0); // stale only when its owner is gone, never by age
    // A timeout of 0 does not wait: a held lock moves straight on to the next name.
    if (!pclLock->tryLock(0))
      continue;
    // Done only under the lock. If the old file cannot be removed, the local lock object is
    // released on leaving this pass and the next name is tried.
    if (QFile::exists(clstrName) && (!QFile::remove(clstrName) || QFile::exists(clstrName)))
      continue;
    d.clstrTempDbName = clstrName;
    // Held by the block from here on, which keeps other viewers off this name while the document
    // lives.
    d.pclTempDbLock = std::move(pclLock);
    break;
  }
  // Still empty when no name could be claimed.
  if (d.clstrTempDbName.isEmpty())
    return;
  Raw_Sql_Create(d.clstrTempDbName); // on failure the viewer runs without a database
}

QString COndavisDoc::TempDatabaseName() const
{
  return m_pData ? m_pData->clstrTempDbName : QString();
}

// Returns a reference into the block, so it has no fallback for a missing one, and the assert
// checks only in debug builds. Changes made through it stay in memory until a save.
StructSettingsData &COndavisDoc::Settings()
{
  Q_ASSERT(m_pData);
  return m_pData->stSettings;
}

QString COndavisDoc::TextEditor() const
{
  return m_pData ? m_pData->clstrTextEditor : QString();
}

bool COndavisDoc::ShowInitialHelp() const
{
  return m_pData && m_pData->bShowInitialHelp;
}

QString COndavisDoc::Raw_Settings_File()
{
  return QOndavisBasic::GetUserSettingsFile(QStringLiteral("Lorquist"), QGuiApplication::applicationDisplayName());
}

QSettings *COndavisDoc::SettingsStore() const
{
  return m_pData ? m_pData->pclSettings.get() : nullptr;
}

QModelDevices *COndavisDoc::ModelDevices() const
{
  return m_pData ? &m_pData->clModelDevices : nullptr;
}

QModelSqlData *COndavisDoc::ModelSqlData() const
{
  return m_pData ? &m_pData->clModelSqlData : nullptr;
}

// The thread has no QObject parent; the document owns it through clLoadThreads and deletes it in
// the destructor. It is returned without being started, and iId is not checked for duplicates. The
// caller must not hold m_clMutex, which is not recursive and is locked here for the append.
COndavisLoadThread *COndavisDoc::Raw_Create_LoadThread(int iId)
{
  if (!m_pData)
    return nullptr;
  StructDocData &d = *m_pData;
  auto *pclThread = new COndavisLoadThread(nullptr, &d.clSql, iId);
  connect(pclThread, &COndavisLoadThread::Signal_LoadThread_Message, this, &COndavisDoc::Slot_LoadThread_Message,
          Qt::QueuedConnection);
  connect(pclThread, &COndavisLoadThread::Signal_StatusBar_progressBar, this, &COndavisDoc::Slot_StatusBar_progressBar,
          Qt::QueuedConnection);
  QMutexLocker clLock(&m_clMutex);
  d.clLoadThreads.append(pclThread);
  return pclThread;
}
