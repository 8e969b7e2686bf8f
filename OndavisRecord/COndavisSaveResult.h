// The recorder's result saver: a worker thread that writes the record stream
// into hourly measurement files "yyyy-MM-dd_hh.mm_<base>.mf" in the record
// folder and deletes old ones by age and by free disk space.
//
// Every file starts with the kept header and the kept configuration records,
// followed by what arrives while it is current. The scheduler thread hands
// records over with Raw_Append_Record; the saver thread takes them from its
// pending list and writes them. A stop writes what is pending and closes the
// file, so a stopped recorder leaves complete files behind.
//
// A disk that refuses a write pauses writing (CSaveDiskState, SaveDiskState.h):
// Writing -> Paused (a failure with room on the disk) or Full (without) ->
// Writing when the pause's minute is over or room returns. Records lost on
// the way are counted there alone and told when writing works again, or by
// the stop.
#pragma once

#include "CCardevoFileFormat.h"
#include "MonitorRecords.h"
#include "SaveDiskState.h"

#include <QDateTime>
#include <QString>
#include <QThread>
#include <QTimeZone>
#include <functional>
#include <vector>

class QFile;

// File settings from the [Record] group of the location settings.
struct StructSaveResultCfg
{
  QString clstrFolder;
  QString clstrBaseName;                          // empty: "Ondavis"
  QTimeZone clZone = QTimeZone::utc();            // of file names, hour boundaries and midnights
  qint32 iMaxAge = 0;                             // days; 0: no age pass
  qint64 llMinDiskSpace = 0;                      // bytes; 0: no disk pass
  qint32 iZstdLevel = 3;                          // 0 or less: uncompressed blocks
  bool bShortened = false;                        // the older measurement frames
  const StructMonitorHeader *pstHeader = nullptr; // copied by Raw_Start
};

struct StructSaveResultData;

class COndavisSaveResult : public QThread
{
  Q_OBJECT
public:
  // The clock (ms since the epoch, UTC) and the free bytes of a folder's
  // volume; tests replace them to move time and fake a full disk.
  using ClockFunction = std::function<qint64()>;
  using FreeSpaceFunction = std::function<qint64(const QString &clstrFolder)>;

  explicit COndavisSaveResult(QObject *pclParent = nullptr);
  ~COndavisSaveResult() override;

  // Only while the saver is stopped; an empty function restores the default.
  void Raw_Set_Clock(ClockFunction fnClock);
  // The monotonic clock (ms from any origin) that tells a step of the clock
  // above from time that passes: a step forward makes no file named before
  // it due, and the age pass comes at least once a day of this clock.
  void Raw_Set_Steady_Clock(ClockFunction fnSteady);
  void Raw_Set_Free_Space(FreeSpaceFunction fnFreeSpace);
  // The file writer's device write (tests fill the disk); see CCardevoFileFormat.
  void Raw_Set_Device_Write(std::function<qint64(QFile &, const char *, qint64)> fnWrite);

  // (Re)starts with the given settings; false without a header or folder, or
  // when the thread cannot start.
  bool Raw_Start(const StructSaveResultCfg &stCfg);
  // Scheduler thread. Records of temporary jobs are dropped; receiver records,
  // record configurations and assignments replace a pending copy.
  void Raw_Append_Record(const StructMonitorFileFormat *pstRecord, bool bNoWake);
  void Raw_Change_Options(qint32 iMaxAge, qint64 llMinDiskSpace, qint32 iZstdLevel, bool bShortened);
  void Raw_Refresh_SdrInfo(const StructMonitorFileFormat *pstRecord);

  // Forgets the file numbers this process handed out, as a new process
  // starts without them.
  static void Raw_Forget_Process_Counter();

  // "_<base>.mf", or with bPattern the clean-up filter "*_<base>*.mf".
  static QString Raw_File_Suffix(const QString &clstrBaseName, bool bPattern);
  // The name's start time when clstrName is one of the saver's own result
  // files for this base name; invalid otherwise.
  static QDateTime Raw_Own_File_Time(const QString &clstrName, const QString &clstrBaseName, const QTimeZone &clZone);

  // The file the saver writes now; empty while none is open (any thread).
  QString Raw_Open_File() const;

  // Records lost since the start: during a write pause, by a failed write or
  // because the pending list was full.
  quint64 Raw_Dropped_Count() const;
  // Records the saver thread has taken and processed since the start.
  quint64 Raw_Handled_Count() const;
  // Records waiting to be written, and the most that ever waited.
  int Raw_Pending_Count() const;
  int Raw_Pending_Peak() const;
  // The losses of the last stop (records the disk did not take) as they were
  // reported, for an owner whose event loop no longer runs; empty when the
  // stop lost nothing or the text was taken already.
  QString Raw_Take_Stop_Report();
  // A stop had to terminate the thread since the saver was made (any thread).
  bool Raw_Stop_Forced() const;

  // Measurements and events waiting beyond this are dropped (and counted):
  // 2048 records of at most 20 KB bound the saver's memory.
  static constexpr int MaxPending = 2048;

signals:
  void Signal_Save_Status(const QString &clstrMessage, const int eAction, const int eResult);

public slots:
  // Writes what is pending, closes the file and stops the thread.
  void Slot_StopThread();

protected:
  void run() override;

private:
  enum EnumKeep
  {
    Keep_New,
    Keep_Changed,
    Keep_Same,
    Keep_Removed // a stop record: not kept, not written
  };
  enum EnumWriteMode
  {
    Write_Quiet,
    Write_Report
  };

  // Removes the saver's own abandoned files of the record folder that hold
  // nothing behind their header, says which, and names the kept files that
  // are damaged or cut off.
  void Raw_Remove_Empty_Files();
  void Raw_Write_Pending(bool bDrain);
  void Raw_Apply_Options();
  EnumKeep Raw_Keep_Record(const StructMonitorFileFormat &stRecord);
  void Raw_Remove_RecordCfg(quint32 ulRecordCfgNr);
  void Raw_Write_Record(const StructMonitorFileFormat &stRecord, const QDateTime &clNow);
  // bKeepFrame: named on the open file's clock frame (an hour that passed
  // while the clock keeps stepping), else on the present one.
  bool Raw_Open_New_File(const QDateTime &clNow, bool bKeepFrame);
  // Closes the current file; records the writer still held count as lost
  // when the device refuses them again. The writer's error text.
  QString Raw_Close_File();
  QString Raw_Free_File_Name(const QString &clstrStamp);
  // The name and the opening frames of a file that takes over from one
  // another program emptied; no name when there is nothing to begin with.
  CCardevoFileFormat::StructFreshStart Raw_Fresh_Start();
  // Writes what the device refused earlier; true when nothing is held any more.
  bool Raw_Flush_Held();
  // Room for what the writer holds and a little more.
  bool Raw_Has_Room() const;
  // *pbHeld on a failure: the writer took the record before the device refused it.
  bool Raw_Write_To_File(const StructMonitorFileFormat &stRecord, EnumWriteMode eMode, bool *pbHeld = nullptr);
  // Feeds the full-disk state (see CSaveDiskState): the one place where the
  // saver thread counts records lost and tells the losses.
  CSaveDiskState::StructOutcome Raw_Disk_Event(CSaveDiskState::EnumEvent eEvent,
                                               const CSaveDiskState::StructFacts &stFacts, const QDateTime &clNow);
  bool Raw_Clean_Up(const QDateTime &clNow);
  void Raw_Delete_Old_Files(const QDateTime &clNow, bool bDiskPass);
  // What a pass deleted, or all the disk pass would have to delete to reach
  // a limit it cannot: the files, the hours they hold and their bytes, told
  // the same way by both passes (llFree and llMissing: the unreached limit).
  enum EnumReport
  {
    Report_Age_Deleted,
    Report_Disk_Deleted,
    Report_Disk_Unreachable
  };
  QString Raw_Files_Report(EnumReport eReport, const std::vector<QDateTime> &clTimes, qint64 llBytes, qint64 llFree = 0,
                           qint64 llMissing = 0) const;
  qint64 Raw_Free_Bytes() const;
  QDateTime Raw_Now() const;
  // Compares the wall clock's progress with the monotonic clock's: a step
  // beyond drift is noted for the age pass (see Raw_Age_Shift) and told once.
  void Raw_Check_Clock();
  // How much later than its name says the file clstrName (no folder; its
  // name's time tName, ms since the epoch) falls due on the present clock:
  // the steps of the clock since it was named,
  // never less than none unless the clock came back to a frame it was in
  // before the file's (a step put right).
  qint64 Raw_Age_Shift(const QString &clstrName, qint64 tName) const;
  // Sets the next age pass to the next midnight, or to tEarliestDue (the
  // earliest a kept file falls due; 0: none) where a step put that between
  // two midnights; on the wall clock and on the monotonic clock, whichever
  // comes first.
  void Raw_Plan_Next_Age(const QDateTime &clNow, qint64 tEarliestDue);
  // Publishes the writer's file name for other threads.
  void Raw_Set_Open_File();

  StructSaveResultData *d = nullptr;
};
