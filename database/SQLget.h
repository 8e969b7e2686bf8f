// The reader of the measurement database: the lists the browsing views show,
// the stored measurements of one record assignment in a time range, first and
// last times, neighbouring stored times and the time tree.
//
// Callable from any thread: every operation holds the object's own mutex from
// start to return, so one statement runs at a time on its query. Callers that
// also hold the database's mutex (CSQLsession::Mutex()) take that one first.
// Every operation returns bool; after a failed statement LastError() says why.
#pragma once

#include "MonitorRecords.h"
#include "SQLdriver.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>

class QSqlQuery;

struct StructSqlLocationItem
{
  quint32 LocationNr = 0;
  QString LocationName;
  qint64 LocationDataStart = 0;
  qint64 LocationDataEnd = 0;
};

struct StructSqlFileItem
{
  quint32 FileNr = 0;
  QString FileName;
  quint64 FileMagic = 0;
  quint32 LocationNr = 0;
  quint32 DeviceNr = 0;
  quint32 FileLoadFlags = 0;
  qint64 FileCreateTime = 0;
  qint64 FileEndTime = 0;
};

struct StructSqlSdrItem
{
  quint32 SdrNr = 0;
  QString SdrHw;
  QString SdrSer;
  QString SdrInfo;
  QByteArray SdrData; // one record frame
};

// A record or an event configuration.
struct StructSqlCfgItem
{
  quint32 ulCfgNr = 0;
  qint32 lCfgType = 0;
  QString clstrName;
  QByteArray clSettings; // one record frame
};

struct StructSqlAssignRecordItem
{
  quint32 AssignRecordNr = 0;
  qint64 AddTime = 0;
  quint32 LocationNr = 0;
  quint32 RecordCfgNr = 0;
  quint32 SdrNr = 0;
  quint64 ullVisibleStatus = 0; // from the decoded frame; 0 when it does not decode
  quint8 SdrReceiver = 0;
  quint8 SdrStream = 0;
  qint16 SdrGain = 0;
  QByteArray AssignRecordData; // one record frame
  qint64 DataStart = -1;
  qint64 DataEnd = -1;
};

struct StructSqlAssignEventItem
{
  quint32 AssignEventNr = 0;
  qint64 AddTime = 0;
  quint32 LocationNr = 0;
  quint32 EventCfgNr = 0;
  quint32 SdrNr = 0;
  quint32 AssignRecordNr = 0;
  QByteArray AssignEventData; // one record frame
};

// A stored measurement without its frame. Plain data of a fixed size: the
// measurement tree passes it around as a byte array.
struct StructSqlMeasureItemNoBlob
{
  qint64 MeasureTime;
  qint64 MeasureCounter;
  quint32 LocationNr; // the location asked for, not a column
  quint32 AssignRecordNr;
  quint32 FileNr;
  quint32 DeviceNr;
  quint32 SdrNr;
  qint32 MeasureTemp;
  quint32 RecordCfgType; // the measurement's sub-kind
  quint32 ulReserved1;
  quint64 MeasureFreq1;
  quint64 MeasureFreq2;
  quint32 MeasurePart;
  quint32 ulReserved2;
  quint64 ullReserved3;
};
static_assert(sizeof(StructSqlMeasureItemNoBlob) == 80, "measurement row layout");
static_assert(offsetof(StructSqlMeasureItemNoBlob, MeasureFreq1) == 48, "measurement row layout");
static_assert(offsetof(StructSqlMeasureItemNoBlob, MeasurePart) == 64, "measurement row layout");

struct StructSqlMeasureItem : StructSqlMeasureItemNoBlob
{
  QByteArray MeasureData; // one record frame
};

// Levels of the time tree (GetTimeTree).
constexpr quint8 SqlTimeTree_Hours = 3;      // hours of the UTC day that holds tFrom
constexpr quint8 SqlTimeTree_Minutes = 4;    // minutes of the UTC hour that holds tFrom
constexpr quint8 SqlTimeTree_Seconds = 5;    // seconds of the UTC minute that holds tFrom
constexpr quint8 SqlTimeTree_Days = 6;       // days from the start to the end
constexpr quint8 SqlTimeTree_HourRange = 32; // hours from tFrom to tTo

class CSQLget : public QObject
{
  Q_OBJECT
public:
  explicit CSQLget(CSQLdriver *pclDriver);
  ~CSQLget() override;
  CSQLget(const CSQLget &) = delete;
  CSQLget &operator=(const CSQLget &) = delete;

  // Lists of the fixed tables, read whole.
  bool GetList_Location(QList<StructSqlLocationItem> &clList);
  bool GetList_File(QList<StructSqlFileItem> &clList);
  // Every row comes, valid or not; true only when at least one came and all
  // were valid. An empty text lists every receiver.
  bool GetList_SdrHw(QList<StructSqlSdrItem> &clList, const QString &clstrSdrHw);
  // Ascending AddTime, AddTime at most tMaxAddTime (SqlNoBound: all), at most
  // ulCount rows (0: all), of one location (0: all).
  bool GetList_AssignRecord(QList<StructSqlAssignRecordItem> &clList, qint64 tMaxAddTime, quint32 ulCount,
                            quint32 ulLocationNr);
  bool GetList_AssignEvent(QList<StructSqlAssignEventItem> &clList, qint64 tMaxAddTime, quint32 ulCount,
                           quint32 ulLocationNr);

  // One row by its number (a job's number with its location's); false when
  // none came or it is not valid.
  bool GetList_AssignRecord_Nr(quint32 ulLocationNr, quint32 ulAssignRecordNr, StructSqlAssignRecordItem &stItem);
  bool GetList_Sdr(quint32 ulSdrNr, StructSqlSdrItem &stItem);
  // A configuration as the files of location ulLocationNr brought it.
  bool GetList_RecordCfg(quint32 ulLocationNr, quint32 ulRecordCfgNr, StructSqlCfgItem &stItem);
  bool GetList_EventCfg(quint32 ulLocationNr, quint32 ulEventCfgNr, StructSqlCfgItem &stItem);

  // Measurements of one assignment with MeasureTime in [tFrom, tTo] (either
  // may be SqlNoBound), at most ulCount (0: all). Descending when asked, or
  // when only tTo is given (the newest up to tTo first).
  bool GetList_Measurement(QList<StructSqlMeasureItem> &clList, qint64 tFrom, qint64 tTo, quint32 ulCount,
                           quint32 ulLocationNr, quint32 ulAssignRecordNr, bool bDescending);
  // Paging through the measurements of one assignment in the order
  // (MeasureTime, MeasureCounter): forward the rows after the position
  // (tTime, llCounter) up to MeasureTime tBound, backward those before it
  // down to tBound, at most ulCount. Rows that share a millisecond are never
  // split between two pages in a way that skips one. Start a page at a time
  // itself with llCounter SqlNoBound (forward) or INT64_MAX (backward).
  bool GetList_Measurement_Page(QList<StructSqlMeasureItem> &clList, qint64 tTime, qint64 llCounter, qint64 tBound,
                                quint32 ulCount, quint32 ulLocationNr, quint32 ulAssignRecordNr, bool bForward);
  // The measurements of the second that holds tTime, by SdrNr.
  bool GetList_Measurement_Sdr(QList<StructSqlMeasureItemNoBlob> &clList, qint64 tTime, quint32 ulLocationNr,
                               quint32 ulAssignRecordNr);

  // True when the location's measurement table is there. A location without
  // it holds no measurements; the readers below fail on it.
  bool HasMeasurementTable(quint32 ulLocationNr);

  // First and last MeasureTime; both -1 when there is none.
  bool GetData_Time_MinMax_Location(quint32 ulLocationNr, qint64 &tMin, qint64 &tMax);
  // True with -1, -1 for an assignment without measurements.
  bool GetData_Time_MinMax_LocationRecord(quint32 ulLocationNr, quint32 ulAssignRecordNr, qint64 &tMin, qint64 &tMax);
  bool Time_MinMax_File(quint32 ulLocationNr, quint32 ulFileNr, qint64 &tMin, qint64 &tMax);

  // The latest stored time at or before tTime, the earliest at or after it.
  // tOut is SqlNoBound when there is none.
  bool Previous_Time(qint64 &tOut, qint64 tTime, quint32 ulLocationNr, quint32 ulAssignRecordNr);
  bool Next_Time(qint64 &tOut, qint64 tTime, quint32 ulLocationNr, quint32 ulAssignRecordNr);

  // Start times (UTC, ascending) of the periods of one level that hold a
  // measurement of the assignment; ucMode one of SqlTimeTree_*. tFrom or tTo
  // SqlNoBound takes the assignment's stored range.
  bool GetTimeTree(QList<QDateTime> &clList, qint64 tFrom, qint64 tTo, quint8 ucMode, quint32 ulLocationNr,
                   quint32 ulAssignRecordNr);

  QString LastError() const;
  // The last failed statement found the database locked by another
  // connection: worth trying again.
  bool LastBusy() const;
  void ClearLastError();

private:
  // pszMessage: the untranslated failure text, %1 the prefix, %2 the
  // database's error text.
  bool Raw_Exec(const StructSqlStatement &stStatement, const char *pszMessage);
  // The condition columns that find one job's row: its number and location.
  quint32 Raw_AssignKey() const;
  bool Raw_Exec(const QString &clstrStatement, const char *pszMessage);
  void Raw_Set_Error(const char *pszMessage, bool bBuilt);
  bool Raw_Read_AssignRecord(StructSqlAssignRecordItem &stItem);
  bool Raw_Read_AssignEvent(StructSqlAssignEventItem &stItem);
  bool Raw_Read_Sdr(StructSqlSdrItem &stItem);
  bool Raw_Read_Cfg(StructSqlCfgItem &stItem);
  bool Raw_Read_Measurement(StructSqlMeasureItemNoBlob &stItem, quint32 ulLocationNr);
  bool Raw_Read_Measurements(QList<StructSqlMeasureItem> &clList, quint32 ulLocationNr);
  bool Raw_Get_Cfg(const QString &clstrTable, const CSqlColumnList &clColumns, quint32 ulLocationNr, quint32 ulNr,
                   StructSqlCfgItem &stItem);
  bool Raw_MinMax(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey, const char *pszMessage,
                  bool bNullIsEmpty, qint64 &tMin, qint64 &tMax);
  bool Raw_Neighbour(qint64 &tOut, qint64 tTime, quint32 ulLocationNr, quint32 ulAssignRecordNr, bool bNext);
  bool Raw_TimeTree_Days(QList<QDateTime> &clList, qint64 tStart, qint64 tEnd, quint32 ulLocationNr,
                         quint32 ulAssignRecordNr);

  CSQLdriver *m_pclDriver;
  QString m_clstrPrefix;
  QSqlQuery *m_pclQuery;
  std::unique_ptr<StructMonitorFileFormat> m_pstDecode; // scratch for the assignment frames
  QString m_clstrLastError;
  bool m_bLastBusy = false;
  mutable QMutex m_clMutex;

  CSqlColumnList m_clFile, m_clLocation, m_clMeasurement, m_clRecordCfg, m_clEventCfg, m_clSdr, m_clAssignRecord,
      m_clAssignEvent;
};
