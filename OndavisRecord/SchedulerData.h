// Private data of COndavisScheduler, shared by the files that implement it.
#pragma once

#include "CLocalSettings.h"
#include "COndavisSaveResult.h"
#include "FileTransfer.h"
#include "QSystemSignalling.h"
#include "QWaitForMultipleObjects.h"
#include "RecordStatusText.h"
#include "RecordTypes.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <climits>
#include <memory>
#include <vector>

class COndavisScheduler;
class CVirtualMonitorFileFormat;
class QCoreApplication;
class QTcpServerEx;

struct StructSchedulerData
{
  // Status reports. Lock order: none of these mutexes is taken while another
  // recorder lock is held.
  QString clstrStatusFile;
  QMutex clStatusFileMutex; // one writer at a time takes the next number and writes
  quint32 ulStatusSequence = 0;
  QMutex clStatusMutex; // the error texts
  QString aclstrErrors[RecordActionCount];
  QMutex clSnapshotMutex; // the worker's last copy of its lists for the summary
  StructStatusSnapshot stSnapshot;

  QWaitForMultipleObjects clEvents;
  QWaitForMultipleObjects clAcknowledge; // set by the worker when its loop has ended
  int aiEvents[SchedulerEvent_Count];
  int iAcknowledgeEvent = -1;
  QTimer clWatchDog; // main thread, 1000 ms

  COndavisScheduler *pclOwner = nullptr;
  QCoreApplication *pclApp = nullptr;
  QStringList clstrlDriverFiles;
  std::atomic<int> iAppExitCode{0}; // 6 ends the application after the worker
  quint32 ulVersion = 0;

  // The worker's copy of "ondavislocation.ini", filled by the location settings reload.
  CLocalSettings clLocal;

  // Driver table: the bound driver files, in binding order.
  QStringList clstrlDrivers;
  int iSearchCountdown = -1;
  int iServerCountdown = 30;
  int iServerCheckTicks = 30; // ticks between two checks of the TCP server

  // The viewer's TCP server (main thread); the worker only reads whether it is open.
  std::unique_ptr<QTcpServerEx> pclServer;
  std::atomic<bool> bServerOpen{false};

  QMutex clSchedulerMutex; // the queues
  QList<int> clCommands;   // EnumSchedulerCommand

  // Result saver (its own thread); the object belongs to the main thread.
  std::unique_ptr<COndavisSaveResult> pclSaver;
  // Header of the device configuration, the saver's file header until a
  // whole-state replay hands over the identity header.
  StructMonitorHeader stConfigHeader{};
  bool bConfigHeader = false;
  quint32 ulDeliveredState = 0; // StateGroup_* bits of the last whole-state replay
  QMutex clFileSendMutex;       // one file in segments at a time

  std::unique_ptr<QSystemSignalling> pclSignals;
  QString clstrConfigError; // collected during a configuration reload, reported with action 3

  // Records from the viewer (worker thread).
  CVirtualMonitorFileFormat *pclLink = nullptr;
  std::unique_ptr<StructMonitorFileFormat> pstReceived = std::make_unique<StructMonitorFileFormat>();
  CFileTransfer clTransfer;
  std::vector<StructMonitorFileFormat> clTempJob; // at most a record configuration and its assignment
  std::atomic<bool> bViewerGone{false};           // set in the main thread when the client went away
  bool bTempJobRuns = false;
  std::unique_ptr<StructMonitorFileFormat> pstTempStop = std::make_unique<StructMonitorFileFormat>();
};
