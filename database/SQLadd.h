// The record store of the measurement database: writes the decoded records of
// an imported measurement file into the tables of their kinds, and keeps the
// summaries (time spans, hour index) that the browsing views read.
//
// Has no lock of its own: every call is made while the caller holds the
// mutex that guards the database (CSQLsession::Mutex(), the document's mutex
// in the viewer). It never begins, commits or rolls back a transaction.
#pragma once

#include "MonitorRecords.h"
#include "SQLdriver.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <limits>
#include <memory>

class QSqlError;
class QSqlQuery;

// Bits of StructSqlImportFile::ullLoadFlags, stored as FileLoadFlags.
constexpr quint64 SqlLoad_ReadToEnd = 0x1; // the file was read up to its end
constexpr quint64 SqlLoad_Corrupt = 0x2;   // corrupt data was skipped, data may be lost
constexpr quint64 SqlLoad_Unknown = 0x4;   // data of an unknown kind was ignored
constexpr quint64 SqlLoad_Rejected = 0x8;  // the database rejected data

constexpr qint64 SqlTime_Max = std::numeric_limits<qint64>::max();
constexpr qint64 SqlTime_Min = std::numeric_limits<qint64>::min();
constexpr qint64 SqlHour_MSecs = 3600000;

// Why the database refused a record or a transaction step.
enum EnumSqlFailure
{
  SqlFailure_None,
  SqlFailure_Data, // the record itself (unknown keys, versions, contents)
  SqlFailure_Busy, // another connection holds the lock: worth trying again
  SqlFailure_Sql,  // the database could not write (full disk, I/O, read-only)
};
// The kind of an SQLite error as Qt reports it.
EnumSqlFailure Sql_FailureOf(const QSqlError &clError);

// What one import learns about one record assignment.
struct StructSqlRecordTrack
{
  QList<qint64> clHours;          // hour starts the location's hour table holds for it
  qint64 tLastHour = SqlTime_Min; // hour start last written or found
  quint32 ulLocationNr = 0;       // location whose tables hold its measurements
  quint32 ulAssignRecordNr = 0;
  qint64 tDataStart = SqlTime_Max; // earliest measurement time
  qint64 tDataEnd = SqlTime_Min;   // latest measurement time
};

// How the current file's configuration numbers are stored. A recorder uses a
// number again for other settings (a job deleted and another one created, a
// job edited): the database keeps each version as its own row, the first
// under the file's number, later ones under numbers of their own, and the
// file's records that name a number are stored with the number of the
// version they were made with. Filled by the configuration records of each
// file, which every file repeats at its head.
struct StructSqlFileNumbers
{
  QHash<quint64, quint32> clStored; // (kind << 32 | the file's number): the number stored for it
  // The assignments as the file gave them last, with the file's numbers;
  // those whose configuration moved to another version since are stored
  // again when a measurement or event names them.
  QHash<quint32, StructMonitorAssignRecord> clAssignRecords;
  QSet<quint32> clAssignRecordsStale;
  QHash<quint32, StructMonitorAssignEvent> clAssignEvents;
  QSet<quint32> clAssignEventsStale;
};

// The state of one import. Carries over from file to file within one import;
// the import thread resets it when an import starts or stops.
struct StructSqlImportFile
{
  StructMonitorHeader stHeader{}; // copy of the current file's header record
  quint32 ulFileNr = 0;           // FileNr of the file's row; 0 until its header is stored
  qint64 tDataStart = SqlTime_Max;
  qint64 tDataEnd = SqlTime_Min;
  quint64 ullLoadFlags = 0; // SqlLoad_*
  QList<StructSqlRecordTrack> clTrackList;
  quint64 ullMeasureCounter = 0; // MeasureCounter last given in the file's location
  // Earliest data time of the current file alone: its header time, lowered
  // by older measurements. Its location's span starts here, not at
  // tDataStart, which spans every file of the import.
  qint64 tFileStart = SqlTime_Max;
  // A stored copy of the current file that is damaged or incomplete: the
  // file is stored beside it and replaces it at its end when it holds more
  // records. 0 when there is none.
  quint32 ulReplaceFileNr = 0;
  quint64 ullReplaceRecords = 0; // measurements and events of that copy
  // The current file's header was refused because the file is stored
  // already (a copy that needs no replacing).
  bool bAlreadyStored = false;
  // The current file is stored already as a shorter copy with nothing
  // damaged (a file still being written, or copied part-way): its records
  // are read again and only those after the stored ones are added, to the
  // stored copy's FileNr.
  bool bCompleting = false;
  // Records of that copy still to pass over: measurements, events, debug
  // events. A stored copy holds the storable records of a prefix of the file
  // in file order, so the first ones of each kind are the stored ones.
  std::array<quint64, 3> aullSkip{};
  quint64 ullSkipped = 0; // records of the current file passed over so far
  StructSqlFileNumbers stNumbers;

  void Reset() { *this = StructSqlImportFile(); }
};

class CSQLadd : public QObject
{
  Q_OBJECT
public:
  explicit CSQLadd(CSQLdriver *pclDriver);
  ~CSQLadd() override;
  CSQLadd(const CSQLadd &) = delete;
  CSQLadd &operator=(const CSQLadd &) = delete;

  // Stores one record. True: stored, already stored, or never stored (a
  // temporary job); false: rejected, LastError() says why. pucFrame, when
  // given, is the frame the record was read from: a measurement keeps it as
  // its BLOB when it is the form the encoder writes, else it is encoded.
  bool AddData(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile, const uint8_t *pucFrame = nullptr,
               uint32_t ulFrameLength = 0);

  // End of a file: writes its end time and load flags, widens its
  // location's span and writes the span of every tracked assignment.
  bool ChangeValue_EndOfFile(const StructSqlImportFile &stFile);
  // End of a file that was stored beside a damaged or incomplete copy of
  // itself: removes that copy when the file holds more records, else refuses
  // the file ("File already stored!"), which the caller rolls back.
  bool Replace_StoredCopy(const StructSqlImportFile &stFile);
  // Overwrite the summaries with values recomputed from the measurements.
  bool ChangeValue_Location(quint32 ulLocationNr, qint64 tStart, qint64 tEnd);
  bool ChangeValue_File(quint32 ulFileNr, qint64 tCreate, qint64 tEnd);
  bool ChangeValue_AssignRecord(const QList<StructSqlRecordTrack> &clList);
  // Recreates the hour table of every location in the list from the
  // entries' hour lists.
  bool Rebuild_MeasureHour(const QList<StructSqlRecordTrack> &clList);

  // After the import transaction was rolled back: keys and contents learned
  // in it may no longer be in the database, so nothing learned is trusted.
  void ForgetKeys();

  QString LastError() const { return m_clstrLastError; }
  // What kind of failure the last refusal was.
  EnumSqlFailure LastFailure() const { return m_eLastFailure; }
  void ClearLastError()
  {
    m_clstrLastError.clear();
    m_eLastFailure = SqlFailure_None;
  }
  // The refusal of a file that is stored whole already.
  static QString Text_AlreadyStored();

private:
  // Where a configuration, description or assignment kind is stored.
  struct StructCfgKind
  {
    QString clstrTable;
    QString clstrKeyColumn;
    QString clstrBlobColumn;
    const CSqlColumnList *pclColumns = nullptr;
    QHash<quint64, QByteArray> *pclCache = nullptr;
    const char *pszEncodeMessage = nullptr; // translated in the context CSQLadd
    // A kind numbered per location names the location column too; its rows
    // are found by number and location.
    QString clstrSiteColumn;
    EnumMonitorFileFormat eKind = MonitorFileFormat_None;
  };
  enum EnumStored
  {
    Stored_No,
    Stored_Same,
    Stored_Changed,
  };

  bool Raw_Add_Header(const StructMonitorHeader &stHeader, StructSqlImportFile &stFile);
  bool Raw_Add_RecordCfg(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile);
  bool Raw_Add_EventCfg(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile);
  bool Raw_Add_AssignRecord(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile);
  bool Raw_Add_AssignEvent(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile);
  // Stores the file's last assignment of a number with the stored numbers of
  // what it names, and notes the number it is stored under.
  bool Raw_Store_AssignRecord(quint32 ulFileNr, StructSqlImportFile &stFile);
  bool Raw_Store_AssignEvent(quint32 ulFileNr, StructSqlImportFile &stFile);
  bool Raw_Add_SdrInfo(const StructMonitorFileFormat &stObject);
  bool Raw_Add_Measurement(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile,
                           const uint8_t *pucFrame, uint32_t ulFrameLength);
  bool Raw_Add_Event(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile);
  bool Raw_Add_MeasureHour(StructSqlRecordTrack &stTrack, qint64 tTime);
  // The insert rule for one measurement row of a location's table, in the
  // column order of the measurement list.
  bool Raw_Insert_Measurement(quint32 ulLocationNr, const StructMonitorMeasurement &stRecord, quint64 ullCounter,
                              quint32 ulAssignRecordNr, quint32 ulFileNr, quint32 ulDeviceNr, quint32 ulPart,
                              const QByteArray &clFrame);

  bool Raw_Is_FileStored(quint64 ullFileMagic);
  // The stored copy of a file magic that may be replaced (flagged corrupt or
  // not read to its end): its FileNr and record count into stFile. False
  // when the stored copy is whole.
  bool Raw_Find_Partial_Copy(quint64 ullFileMagic, StructSqlImportFile &stFile);
  // The stored copy of a file magic that holds a clean prefix of the file
  // (one copy, same location): prepares stFile to complete it. False when
  // there is none.
  bool Raw_Find_Prefix_Copy(const StructMonitorHeader &stHeader, StructSqlImportFile &stFile);
  // True when a stored record of the current file is passed over (iKind: 0
  // measurement, 1 event, 2 debug event).
  static bool Raw_Skip_Stored(StructSqlImportFile &stFile, int iKind);
  // Notes the kind of a failed statement.
  void Raw_Failed(const QSqlError &clError);
  // Measurements and events stored from one file; false when unreadable.
  bool Raw_Count_File_Records(quint32 ulFileNr, quint32 ulLocationNr, quint64 &ullCount);
  // Known-key test on a plain key cache.
  bool Raw_Is_Known(QSet<quint64> &clCache, const QString &clstrTable, const QString &clstrColumn, quint64 ullKey);
  // Known-key test on a content cache (the frame is not read). ulSite is the
  // location of a kind numbered per location, else 0.
  bool Raw_Is_Known(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite = 0);
  // Whether the row of a number holds this frame, another one, or none.
  EnumStored Raw_Stored_Frame(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite, const QByteArray &clFrame);
  // The statement that reads the frame of the row of a number (and site).
  StructSqlStatement Raw_Read_Frame(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite) const;
  // The step of the receiver descriptions (one receiver, one number):
  // encodes the record, and inserts it, or replaces a row of the same number
  // whose content differs. pfValues
  // (frame, replacing) gives the column values. True when the database holds
  // the number afterwards.
  template <typename ValuesFn>
  bool Raw_Store_Cfg(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite,
                     const StructMonitorFileFormat &stObject, ValuesFn pfValues);
  bool Raw_Encode(const StructMonitorFileFormat &stObject, QByteArray &clFrame);

  // Versions of a configuration kind numbered per location. stRecord holds
  // the file's number and the stored numbers of what it names; the row it
  // matches, or a new one, gives ulStored. pfValues (record, frame,
  // replacing) gives the column values.
  template <typename ValuesFn>
  bool Raw_Store_Version(const StructCfgKind &stKind, const StructMonitorFileFormat &stRecord, quint32 ulSite,
                         ValuesFn pfValues, quint32 &ulStored);
  // What makes two versions the same: the frame without the record's own
  // number and without the run state the recorder changes on its own.
  bool Raw_Identity(const StructMonitorFileFormat &stRecord, QByteArray &clIdentity);
  bool Raw_Frame_Identity(const QByteArray &clFrame, QByteArray &clIdentity);
  // Reads the versions stored under numbers of their own for a kind and site.
  bool Raw_Load_Versions(const StructCfgKind &stKind, quint32 ulSite);
  // The next free number of its own for a version of a kind and site, as the
  // database holds them now; 0 when none is left. False when unreadable.
  bool Raw_Next_Version(const StructCfgKind &stKind, quint32 ulSite, quint32 &ulNr);
  static QByteArray Raw_Version_Key(const StructCfgKind &stKind, quint32 ulSite, const QByteArray &clIdentity);
  // The number a record of the current file is stored under.
  static quint32 Raw_Stored_Nr(const StructSqlImportFile &stFile, EnumMonitorFileFormat eKind, quint32 ulFileNr);
  // Notes it; true when the file's number moves to another stored version.
  static bool Raw_Set_Stored_Nr(StructSqlImportFile &stFile, EnumMonitorFileFormat eKind, quint32 ulFileNr,
                                quint32 ulStored);
  static void Raw_Set_Own_Nr(StructMonitorFileFormat &stRecord, quint32 ulNr);

  quint32 Raw_Next_FileNr();
  void Raw_Track_Assignment(const StructMonitorAssignRecord &stRecord, StructSqlImportFile &stFile);
  bool Raw_Read_AssignRange(quint32 ulLocationNr, quint32 ulAssignRecordNr, qint64 &tStart, qint64 &tEnd);
  qint64 Raw_Get_LocationTime(quint32 ulLocationNr, bool bEnd);

  // Insert rule: a plain row (no BLOB) or a prepared row (with its frame).
  bool Raw_Insert(const QString &clstrTable, const CSqlColumnList &clColumns, const QVariantList &clValues);
  bool Raw_Insert_Prepared(const QString &clstrTable, const CSqlColumnList &clColumns, const QVariantList &clValues,
                           bool bReplace);
  // Update rule: one value of one row.
  bool Raw_Change(const QString &clstrTable, const QString &clstrColumn, qint64 llValue, const QString &clstrKeyColumn,
                  qint64 llKey);

  CSQLdriver *m_pclDriver;
  QString m_clstrPrefix;
  QSqlQuery *m_pclQuery;
  // The insert of measurements, the bulk of every import: prepared once for
  // the table of m_ulMeasureLocationNr (0: none yet), then only bound anew.
  QSqlQuery *m_pclMeasureQuery;
  quint32 m_ulMeasureLocationNr = 0;
  QString m_clstrLastError;
  EnumSqlFailure m_eLastFailure = SqlFailure_None;
  static constexpr quint32 m_ulEncodeSize = 24576;
  std::array<uint8_t, m_ulEncodeSize> m_aucEncode{};

  CSqlColumnList m_clLocation, m_clRecordCfg, m_clEventCfg, m_clDevice, m_clSdr, m_clAssignRecord, m_clAssignEvent,
      m_clFile, m_clGeneralEvent, m_clGeneralEventDebug, m_clMeasurement, m_clMeasureHour;

  // Keys the database holds. The configuration kinds keep the frame stored
  // under each number (empty when only its presence is known), so that a
  // record repeated at the head of every file costs no query and a changed
  // one is seen.
  QSet<quint64> m_clLocationKeys, m_clDeviceKeys, m_clFileMagics;
  QHash<quint64, QByteArray> m_clRecordCfgs, m_clEventCfgs, m_clSdrs, m_clAssignRecords, m_clAssignEvents;
  StructCfgKind m_stRecordCfg, m_stEventCfg, m_stSdr, m_stAssignRecord, m_stAssignEvent;

  // Versions stored under numbers of their own, by kind, site and identity;
  // and the kinds and sites (kind << 32 | site) read so far.
  QHash<QByteArray, quint32> m_clVersions;
  QSet<quint64> m_clVersionsLoaded;
  // Record buffers, each allocated once: the record a step builds, the row
  // it becomes with its stored number, and the form its identity is made of.
  std::unique_ptr<StructMonitorFileFormat> m_pstScratch, m_pstRow, m_pstIdentity;
};
