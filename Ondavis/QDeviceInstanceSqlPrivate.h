// The private blocks of the stored location and of its prefetch thread. Only
// their own sources include it.
#pragma once

#include "DeferredText.h"
#include "QDeviceInstanceSql.h"
#include "QWaitForMultipleObjects.h"
#include "SQLget.h"
#include "SqlReadWaiting.h"

#include <QMutex>
#include <QTimer>
#include <memory>

constexpr quint8 SqlInstance_CfgLoaded = 0x01;

// What the wait thread does for the GUI thread.
enum EnumSqlPending
{
  SqlPending_None,
  SqlPending_Load,
  SqlPending_Play,
};

// Rows read per replay start, per prefetch window and per fallback after an
// empty window: every query is bounded so that no lock is held for long.
constexpr quint32 ReplayStartRows = 2000;
constexpr quint32 PrefetchRows = 200;
constexpr quint32 PrefetchFallbackRows = 20;
constexpr quint32 FirstMeasurementRows = 20;
constexpr qint64 ReplayHistoryMs = 60000;
constexpr qint64 ReplayAheadMs = 10000;
constexpr qint64 ReplayRefillBelowMs = 9000;
constexpr int ReplayTickMs = 10;

// The data-state word of an assignment (its viewer job state) after loading.
constexpr quint64 SqlJobState_WithData = 5;
constexpr quint64 SqlJobState_NoData = 4;

// A phrase of QDeviceInstanceSql (marked with QT_TR_NOOP inside its
// functions), translated when it is shown.
inline CDeferredText SqlInstance_Phrase(const char *pszSource)
{
  return CDeferredText(QDeviceInstanceSql::staticMetaObject.className(), pszSource);
}

struct StructSqlInstanceData
{
  quint32 ulDeviceNr = 0;
  quint32 ulLocationNr = 0; // 0 while detached
  QString clstrAddress;     // the database file
  QString clstrName;
  CDeferredText clStatus;       // kept untranslated, read in the language of the moment
  QString clstrError;           // always empty for a stored location
  CSQLget *pclReader = nullptr; // not owned
  quint32 ulPlayRecordNr = 0;
  QList<StructMonitorFileFormat> clReplayQueue; // ascending MeasureTime
  QTimer clReplayTimer;
  qint64 tWallOrigin = -1;
  qint64 tDataOrigin = -1;
  std::unique_ptr<QAsyncSqlAccess> pclPrefetch;

  QList<StructSqlLocationItem> clLocationRows;
  QList<StructSqlSdrItem> clSdrRows;
  QList<StructSqlAssignRecordItem> clAssignRecordRows;
  QList<StructSqlAssignEventItem> clAssignEventRows;
  StructSqlCfgItem stRecordCfgRow;
  StructSqlCfgItem stEventCfgRow;

  std::unique_ptr<StructMonitorFileFormat> pstScratch = std::make_unique<StructMonitorFileFormat>();
  QList<StructMonitorFileFormat> clPendingFirst;
  QList<StructSqlMeasureItem> clMeasureRows;
  QList<StructMonitorFileFormat> clCfgItems;
  quint8 ucFlags = 0;
  QList<StructJobEntry> clJobStore;

  // A load or replay start that waits out another program's lock.
  QSqlWaitThread clWaiter;
  int ePending = SqlPending_None; // GUI thread only
  quint64 ullWaitRun = 0;         // the wait whose end counts
  qint64 tPendingNewest = 0;      // the last prepared start's newest, under the data lock
  bool bPendingUpdate = false;    // a start (not a resume): the view is told
};

struct StructAsyncSqlData
{
  QWaitForMultipleObjects clRequests;
  QWaitForMultipleObjects clAcks;
  int iEventStop = -1;    // manual reset, index 0
  int iEventTrigger = -1; // auto reset, index 1
  int iEventStopAck = -1; // manual reset, index 0 of the acknowledgements
  QMutex clRequestMutex;  // the pending request
  quint32 ulLocationNr = 0;
  quint32 ulAssignNr = 0;
  qint64 tStart = -1;
  qint64 tEnd = -1;
};
