// The document's private block: everything COndavisDoc owns, in the order it
// is built. Only the document's own sources include it.
#pragma once

#include "OndavisDoc.h"
#include "QCardevoRecordStatus.h"
#include "QSqlRegenerateThread.h"
#include "QSqlSearchThread.h"
#include "QtAbstractModel/QModelDevices.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "RssiTimeData.h"
#include "SQLget.h"
#include "SQLsession.h"
#include "SearchSettings.h"
#include "SettingsData.h"
#include "SpectrumPeak.h"
#include "SpectrumStatistics.h"
#include "ViewData.h"
#include "WaterFallData.h"

#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QSettings>
#include <QTimer>
#include <memory>

class COndavisLoadThread;
class QAsyncEditor;
class QVirtualDeviceInstance;

constexpr int DEVICE_LIST_MAX_CLIENT_DEFAULT = 10;
constexpr int DEVICE_LIST_AUTO_UPDATE_DEFAULT = 300;
constexpr uint SEARCH_THREAD_ID = 4096;

struct StructDocData
{
  explicit StructDocData(COndavisDoc *pDoc);
  ~StructDocData();
  StructDocData(const StructDocData &) = delete;
  StructDocData &operator=(const StructDocData &) = delete;

  COndavisDoc *pDoc;
  quint32 ulDeviceCounter = 0; // the last number handed out
  std::unique_ptr<QSettings> pclSettings;
  StructSettingsData stSettings;
  QModelDevices clModelDevices;
  QModelSqlData clModelSqlData;
  // The open measurement database (driver, writer and reader in one).
  CSQLsession clSql;
  bool bSqlTransaction = false;

  // Database caches.
  QList<StructSqlFileItem> clSqlFileList;
  QList<StructSqlLocationItem> clSqlLocationList;
  QList<QDateTime> clSqlDateList;
  QList<QDateTime> clSqlHourList;
  QList<QDateTime> clSqlMinuteList;
  QList<QDateTime> clSqlSecondList;
  QList<StructSqlMeasureItemNoBlob> clSqlMeasureList;
  QList<StructSqlCfgItem> clSqlEventCfgList;
  QList<StructJobCfgBlock> clSqlAssignList;
  QList<StructEventList> clEventList;

  // The live selection to restore after a saved job edit, while pending.
  quint32 aulRestoreSelection[3] = {0, 0, 0}; // device, SDR, job
  bool bRestoreSelection = false;

  // Job copies: 0 the database view, 1 the live view.
  StructViewJobData astJobCopy[2];

  QList<QVirtualDeviceInstance *> clDeviceList; // owned
  QString clstrTextEditor;
  bool bShowInitialHelp = true;

  QTimer clTimerDeviceSelected;
  QTimer clTimerWaterFallDynamic;
  QTimer clTimerAutoPeakDynamic;
  QTimer clTimerTempJobShift;
  QTimer clTimerSaveSettings;
  QTimer clTimerSqlTreeRetry;
  // The tree level whose read failed, for clTimerSqlTreeRetry.
  struct
  {
    qint64 tTime = 0;
    int iKind = 0;
    QByteArray clItem;
    bool bForce = false;
    quint32 ulLocationNr = 0;
    quint32 ulRecordNr = 0;
  } stSqlTreeRetry;

  quint32 ulPendingSaveMask = 0;

  // The temporary job: the job editor's options word (bit 0 read by the
  // spectrum view) and a pending frequency shift in Hz (Slot_TempJob_Shift).
  quint32 ulTempJobOptions = 0;
  qint64 llTempJobShift = 0;

  StructWaterFallData stWaterFall;
  StructRssiTimeData stRssiTime;

  qint32 lActiveView = -1; // 0 database, 1 live; readers clamp into 0..1
  StructViewData astView[2];

  bool bSearchActive = false;
  bool bSearchFroze = false; // the search froze the live view, not the operator
  QSqlSearchThread clSearchThread;
  QSqlRegenerateThread clRegenerateThread;
  bool bRegenerateConnected = false;
  // A hit the spectrum preparation found, reported once the mutex is free
  // (-1: none); and how many hits went to the status bar so far.
  qint64 tSearchHitPending = -1;
  quint32 ulSearchHitReports = 0;

  // Tolerance lines of the shown spectrum (0 upper, 1 lower) and the last hit.
  StructSearchLimitLine astToleranceLine[2];
  StructSearchHit stSearchHit;

  // Peaks of the shown spectrum, in the peak finder's order.
  QList<StructSpectrumPeak> clPeakList;
  // Pinned peaks, oldest first; the work buffer and carrier table of the
  // peak finder.
  QList<StructManualPeak> clManualPeakList;
  float afPeakWork[SEARCH_LINE_BINS] = {};
  StructCarrier astCarrier[SPECTRUM_PEAK_CARRIERS] = {};
  // The live job (device, job) the peak lists belong to: another live job
  // starts with both lists empty. Under the document mutex.
  quint32 aulPeakLiveJob[2] = {0, 0};
  void Raw_Follow_PeakLiveJob(quint32 ulDeviceNr, quint32 ulJobNr);
  void Raw_Clear_Peaks();

  QList<StructRecordStatusTag> clStatusTags;
  QList<COndavisLoadThread *> clLoadThreads; // owned
  QList<QAsyncEditor *> clEditors;           // owned, running location editors
  QList<StructRecordPreset> clRecordPresets;

  qint32 lMaxClientRequest = DEVICE_LIST_MAX_CLIENT_DEFAULT;
  qint32 lAutoUpdateStatus = DEVICE_LIST_AUTO_UPDATE_DEFAULT;

  // The temporary database and the lock that keeps other viewers off it.
  QString clstrTempDbName;
  std::unique_ptr<QLockFile> pclTempDbLock;
};
