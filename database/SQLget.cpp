/*
 * Reads the stored locations, files, SDRs, configurations, assignments and measurements back into
 * item structs. A public read takes the mutex, lets the driver build a statement, runs it through
 * Raw_Exec on the one shared query, and converts each row with a Raw_Read_ function that addresses
 * columns by position. Because query, decode buffer and last error are shared, reads on one object
 * run one after another, and a result must be consumed before the next statement starts. The time
 * functions build on the same path to find spans, neighbouring times and the entries of a time
 * tree.
 */
#include "SQLget.h"

#include "RecordCodec.h"
#include "SQLadd.h"
#include "SQLschema.h"
#include "SQLsession.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cstring>

namespace
{
// Readers of one column value. A NULL, or a value that is not an integer in
// range, does not read.
bool Raw_I64(const QVariant &clValue, qint64 &llOut)
{
  // NULL is tested first because QVariant may convert it to 0 and so make a missing value look
  // like a stored zero.
  if (clValue.isNull())
    return false;
  bool bOk = false;
  const qint64 llValue = clValue.toLongLong(&bOk);
  if (!bOk)
    return false;
  // The output is written only after a good conversion, so a caller's default survives a value
  // that does not read.
  llOut = llValue;
  return true;
}

// Reads through qint64 and then checks the limits of T, so an oversized value is refused instead
// of cut: 70000 does not read into a 16-bit field, where a plain cast would give 4464. T must have
// limits that fit in qint64. The maximum of quint64 does not, which is why such fields use
// Raw_U64.
template <typename T> bool Raw_Int(const QVariant &clValue, T &tOut)
{
  qint64 llValue = 0;
  if (!Raw_I64(clValue, llValue) || llValue < qint64(std::numeric_limits<T>::min()) ||
      llValue > qint64(std::numeric_limits<T>::max()))
    return false;
  tOut = T(llValue);
  return true;
}

bool Raw_U64(const QVariant &clValue, quint64 &ullOut)
{
  if (clValue.isNull())
    return false;
  bool bOk = false;
  // Unsigned 64-bit values go through Sql_ToU64 and not through Raw_I64, whose signed range ends
  // at 9223372036854775807.
  const quint64 ullValue = Sql_ToU64(clValue, &bOk);
  if (!bOk)
    return false;
  ullOut = ullValue;
  return true;
}

bool Raw_Text(const QVariant &clValue, QString &clstrOut)
{
  // Unlike the integer readers this one overwrites the output in any case. An empty text counts as
  // not read, so a row whose required name is empty fails just as one with NULL does.
  clstrOut = clValue.isNull() ? QString() : clValue.toString();
  return !clstrOut.isEmpty();
}

// A stored frame is one complete record frame: longer than a frame header.
bool Raw_Frame(const QVariant &clValue, QByteArray &clOut)
{
  clOut = clValue.isNull() ? QByteArray() : clValue.toByteArray();
  // The comparison is strict: a blob of exactly SqlBlob_MinBytes has a header but no content and
  // is refused. Only the length is tested here, not whether the frame decodes.
  return clOut.size() > SqlBlob_MinBytes;
}

// Builds a mask with one bit per column, lowest bits first: 12 columns give 0xFFF. A mask holds 32
// columns, so columns beyond the 32nd are not selected.
quint32 Raw_AllColumns(const CSqlColumnList &clColumns)
{
  const int iCount = qMin(int(clColumns.size()), 32);
  // Shifting a 32-bit value by 32 is undefined in C++, so the full mask needs its own case.
  return iCount == 32 ? 0xFFFFFFFFu : (1u << iCount) - 1;
}

// Message of the list and single-row reads.
const char *const s_pszGetList = QT_TRANSLATE_NOOP("CSQLget", "%1 (GetList) %2");

constexpr qint64 tDay_MSecs = 86400000;
constexpr qint64 tMinute_MSecs = 60000;

// Start of the UTC period of a length that holds tTime (whole days, hours,
// minutes since the epoch are period starts in UTC).
qint64 Raw_PeriodStart(qint64 tTime, qint64 tPeriod)
{
  // Integer division drops the remainder: with a period of 86400000, the time 90000000 gives
  // 86400000. For -1 the division gives 0, which lies after the time, so the step below moves the
  // start to -86400000.
  qint64 tStart = (tTime / tPeriod) * tPeriod;
  if (tStart > tTime)
    tStart -= tPeriod; // before 1970: round down, not toward zero
  return tStart;
}
} // namespace

// The driver is kept as a pointer and not owned, so it has to outlive the reads made through this
// object. The query is bound to the driver's connection once and then reused by every read. The
// translated prefix is also fixed here and does not follow a later change of language.
CSQLget::CSQLget(CSQLdriver *pclDriver)
    : QObject(nullptr), m_pclDriver(pclDriver), m_clstrPrefix(tr("Can not get data from SQL-DB:")),
      m_pclQuery(pclDriver ? new QSqlQuery(*static_cast<QSqlDatabase *>(pclDriver)) : nullptr),
      m_pstDecode(std::make_unique<StructMonitorFileFormat>())
{
  // The buffer is one heap object reused for each decoded frame. It is cleared as raw bytes, which
  // requires StructMonitorFileFormat to stay a plain struct without members such as QString.
  std::memset(m_pstDecode.get(), 0, sizeof(StructMonitorFileFormat));
  // These lists decide both which columns are selected and in which order they arrive. The
  // Raw_Read_ functions use fixed positions, so a column that is inserted or moved in a list needs
  // the matching change there.
  SqlColumns_File(m_clFile);
  SqlColumns_Location(m_clLocation);
  SqlColumns_Measurement(m_clMeasurement);
  SqlColumns_RecordCfg(m_clRecordCfg);
  SqlColumns_EventCfg(m_clEventCfg);
  SqlColumns_Sdr(m_clSdr);
  SqlColumns_AssignRecord(m_clAssignRecord);
  SqlColumns_AssignEvent(m_clAssignEvent);
}

CSQLget::~CSQLget()
{
  // Only the query is deleted. Qt wants queries gone before their connection is removed, so this
  // object should be destroyed before the driver.
  delete m_pclQuery;
}

QString CSQLget::LastError() const
{
  // Returned as a copy under the lock, since a read in another thread may be replacing the text. A
  // successful Raw_Exec leaves an older message in place, so the text does not by itself tell that
  // the latest read failed.
  QMutexLocker clLock(&m_clMutex);
  return m_clstrLastError;
}

bool CSQLget::LastBusy() const
{
  QMutexLocker clLock(&m_clMutex);
  return m_bLastBusy;
}

void CSQLget::ClearLastError()
{
  QMutexLocker clLock(&m_clMutex);
  m_clstrLastError.clear();
  m_bLastBusy = false;
}

// Expects the mutex to be held. bBuilt tells whether the driver delivered a statement at all:
// without one the query was never run, its lastError would belong to earlier work, and a fixed
// text is used instead.
void CSQLget::Raw_Set_Error(const char *pszMessage, bool bBuilt)
{
  const QString clstrDb = bBuilt && m_pclQuery ? m_pclQuery->lastError().text() : tr("Error in statement!");
  // Both parts go into one arg call, which replaces the markers in a single pass. With chained
  // calls a "%2" inside the first text would be taken for a marker.
  m_clstrLastError = tr(pszMessage).arg(m_clstrPrefix, clstrDb);
  // Busy is kept apart from the text so that a caller can recognise a locked database, where
  // trying again may help, without parsing a translated message.
  m_bLastBusy = bBuilt && m_pclQuery && SqlError_IsBusy(m_pclQuery->lastError());
}

// Key of one assignment within one location. A mask carries no order, so callers list the two
// values in column order: AssignRecordNr first, then LocationNr.
quint32 CSQLget::Raw_AssignKey() const
{
  return m_pclDriver->ColumnMask(m_clAssignRecord, {QStringLiteral("AssignRecordNr"), QStringLiteral("LocationNr")});
}

// Common way to the database for the reads. The caller holds the mutex and, after true, fetches
// the rows from m_pclQuery. pszMessage needs the markers %1 for the prefix and %2 for the reason.
bool CSQLget::Raw_Exec(const StructSqlStatement &stStatement, const char *pszMessage)
{
  if (!m_pclQuery)
  {
    m_clstrLastError = tr(pszMessage).arg(m_clstrPrefix, tr("No SQL-DB open!"));
    return false;
  }
  // Releases the previous result before the query is used again. In SQLite an unfinished select
  // keeps its read lock, which can hold up a writer.
  m_pclQuery->finish();
  // Rows are only read forward; Qt then keeps no copy of those already read.
  m_pclQuery->setForwardOnly(true);
  if (CSQLdriver::Exec(*m_pclQuery, stStatement))
    return true;
  Raw_Set_Error(pszMessage, !stStatement.IsEmpty());
  return false;
}

bool CSQLget::Raw_Exec(const QString &clstrStatement, const char *pszMessage)
{
  // Wraps plain text in a statement with an empty value list, so both forms share the same reset
  // and error handling.
  return Raw_Exec(StructSqlStatement{clstrStatement, {}}, pszMessage);
}

bool CSQLget::HasMeasurementTable(quint32 ulLocationNr)
{
  QMutexLocker clLock(&m_clMutex);
  // Each location has its own measurement table, so the location number alone gives the name. The
  // list is asked from the connection on every call, which shows a table created since the last
  // one but costs a query.
  return m_pclDriver && m_pclDriver->isOpen() &&
         m_pclDriver->tables(QSql::Tables).contains(SqlTable_Measurement(ulLocationNr));
}

// ---- lists of the fixed tables ------------------------------------------------

bool CSQLget::GetList_Location(QList<StructSqlLocationItem> &clList)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  if (!Raw_Exec(m_pclDriver->GetList_Limit(SqlTable_Location(), &m_clLocation, Raw_AllColumns(m_clLocation), QString(),
                                           false, QString(), SqlNoBound, SqlNoBound, 0, 0),
                s_pszGetList))
    return false;
  while (m_pclQuery->next())
  {
    StructSqlLocationItem stItem;
    // Rows in which a required column does not read are left out and the read still succeeds. A
    // shorter list than the table is therefore no error, and true with an empty list is possible.
    if (Raw_Int(m_pclQuery->value(0), stItem.LocationNr) && Raw_Text(m_pclQuery->value(1), stItem.LocationName) &&
        Raw_I64(m_pclQuery->value(2), stItem.LocationDataStart) &&
        Raw_I64(m_pclQuery->value(3), stItem.LocationDataEnd))
      clList.append(stItem);
  }
  m_pclQuery->finish();
  return true;
}

bool CSQLget::GetList_File(QList<StructSqlFileItem> &clList)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  if (!Raw_Exec(m_pclDriver->GetList_Limit(SqlTable_File(), &m_clFile, Raw_AllColumns(m_clFile), QString(), false,
                                           QString(), SqlNoBound, SqlNoBound, 0, 0),
                s_pszGetList))
    return false;
  // Columns: FileNr, FileMagic, FileName, DeviceNr, LocationNr, FileLoadFlags,
  // FileCreateTime, FileEndTime.
  while (m_pclQuery->next())
  {
    StructSqlFileItem stItem;
    // FileMagic uses the full unsigned 64-bit range and has its own reader. The other numbers are
    // checked against the width of their field, so a row with an oversized value is left out.
    if (Raw_Int(m_pclQuery->value(0), stItem.FileNr) && Raw_U64(m_pclQuery->value(1), stItem.FileMagic) &&
        Raw_Text(m_pclQuery->value(2), stItem.FileName) && Raw_Int(m_pclQuery->value(3), stItem.DeviceNr) &&
        Raw_Int(m_pclQuery->value(4), stItem.LocationNr) && Raw_Int(m_pclQuery->value(5), stItem.FileLoadFlags) &&
        Raw_I64(m_pclQuery->value(6), stItem.FileCreateTime) && Raw_I64(m_pclQuery->value(7), stItem.FileEndTime))
      clList.append(stItem);
  }
  m_pclQuery->finish();
  return true;
}

bool CSQLget::Raw_Read_Sdr(StructSqlSdrItem &stItem)
{
  // Columns: SdrNr, SdrHw, SdrSer, SdrInfo, SdrData.
  stItem.SdrInfo = m_pclQuery->value(3).toString();
  // The four results are collected before they are combined. A chained && would stop at the first
  // failure, whereas here the item gets every field that can be read, which matters because
  // GetList_SdrHw also returns incomplete items.
  const bool bNr = Raw_Int(m_pclQuery->value(0), stItem.SdrNr);
  const bool bHw = Raw_Text(m_pclQuery->value(1), stItem.SdrHw);
  const bool bSer = Raw_Text(m_pclQuery->value(2), stItem.SdrSer);
  const bool bFrame = Raw_Frame(m_pclQuery->value(4), stItem.SdrData);
  return bNr && bHw && bSer && bFrame;
}

// Stricter in its result than the other lists: a row that does not read is still appended, but
// makes the whole call return false, and so does an empty list. An empty clstrSdrHw lists all
// SDRs.
bool CSQLget::GetList_SdrHw(QList<StructSqlSdrItem> &clList, const QString &clstrSdrHw)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  // Mask and values are switched together, because each condition needs its value: no name gives
  // mask 0 and an empty list, a name gives one bit and one value.
  const quint32 ulCondition = clstrSdrHw.isEmpty() ? 0 : m_pclDriver->ColumnMask(m_clSdr, {QStringLiteral("SdrHw")});
  const QVariantList clValues = clstrSdrHw.isEmpty() ? QVariantList() : QVariantList{clstrSdrHw};
  if (!Raw_Exec(m_pclDriver->GetList_Range(SqlTable_Sdr(), &m_clSdr, Raw_AllColumns(m_clSdr), 0, 0, QString(), false,
                                           QString(), SqlNoBound, SqlNoBound, &m_clSdr, ulCondition, clValues),
                s_pszGetList))
    return false;
  bool bAllValid = true;
  while (m_pclQuery->next())
  {
    StructSqlSdrItem stItem;
    bAllValid &= Raw_Read_Sdr(stItem);
    clList.append(stItem);
  }
  m_pclQuery->finish();
  return bAllValid && !clList.isEmpty();
}

bool CSQLget::Raw_Read_AssignRecord(StructSqlAssignRecordItem &stItem)
{
  // Columns: AssignRecordNr, AddTime, LocationNr, RecordCfgNr, SdrNr,
  // SdrReceiver, SdrStream, SdrGain, AssignRecordData, DataStart, DataEnd.
  if (!Raw_Int(m_pclQuery->value(0), stItem.AssignRecordNr) || !Raw_I64(m_pclQuery->value(1), stItem.AddTime) ||
      !Raw_Int(m_pclQuery->value(2), stItem.LocationNr) || !Raw_Int(m_pclQuery->value(3), stItem.RecordCfgNr) ||
      !Raw_Int(m_pclQuery->value(4), stItem.SdrNr) || !Raw_Int(m_pclQuery->value(5), stItem.SdrReceiver) ||
      !Raw_Int(m_pclQuery->value(6), stItem.SdrStream) || !Raw_Int(m_pclQuery->value(7), stItem.SdrGain) ||
      !Raw_Frame(m_pclQuery->value(8), stItem.AssignRecordData))
    return false;
  // The data times are optional: an assignment may have no data yet, so NULL becomes -1 and the
  // row is kept.
  if (!Raw_I64(m_pclQuery->value(9), stItem.DataStart))
    stItem.DataStart = -1;
  if (!Raw_I64(m_pclQuery->value(10), stItem.DataEnd))
    stItem.DataEnd = -1;
  // The visible status is not a column of its own but lies inside the frame. Decoding writes into
  // the shared m_pstDecode, so the caller must hold the mutex.
  const uint32_t ulUsed =
      Record_Decode_Frame(*m_pstDecode, reinterpret_cast<const uint8_t *>(stItem.AssignRecordData.constData()),
                          uint32_t(stItem.AssignRecordData.size()));
  // The kind is checked before the member is read, since the buffer can hold other kinds of frame.
  // A frame that fails either test gives status 0, yet the row itself remains valid.
  stItem.ullVisibleStatus = (Record_Result_IsOk(ulUsed) && m_pstDecode->eKind == MonitorFileFormat_AssignRecord)
                                ? m_pstDecode->stAssignRecord.ullVisibleStatus
                                : 0;
  return true;
}

bool CSQLget::GetList_AssignRecord(QList<StructSqlAssignRecordItem> &clList, qint64 tMaxAddTime, quint32 ulCount,
                                   quint32 ulLocationNr)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  const quint32 ulCondition =
      ulLocationNr ? m_pclDriver->ColumnMask(m_clAssignRecord, {QStringLiteral("LocationNr")}) : 0;
  // Location 0 means every location: then neither a condition bit nor a value is passed. Any other
  // number adds exactly one of each.
  const QVariantList clValues = ulLocationNr ? QVariantList{ulLocationNr} : QVariantList();
  const QString clstrAddTime = QStringLiteral("AddTime");
  // AddTime serves both as the sort column, ascending, and as the range column with only an upper
  // bound. ulCount therefore applies to a list that starts with the oldest assignment.
  if (!Raw_Exec(m_pclDriver->GetList_Range(SqlTable_AssignRecord(), &m_clAssignRecord, Raw_AllColumns(m_clAssignRecord),
                                           ulCount, 0, clstrAddTime, false, clstrAddTime, SqlNoBound, tMaxAddTime,
                                           &m_clAssignRecord, ulCondition, clValues),
                s_pszGetList))
    return false;
  while (m_pclQuery->next())
  {
    StructSqlAssignRecordItem stItem;
    if (Raw_Read_AssignRecord(stItem))
      clList.append(stItem);
  }
  m_pclQuery->finish();
  return true;
}

bool CSQLget::Raw_Read_AssignEvent(StructSqlAssignEventItem &stItem)
{
  // Columns: AssignEventNr, AddTime, LocationNr, EventCfgNr, SdrNr,
  // AssignRecordNr, AssignEventData.
  return Raw_Int(m_pclQuery->value(0), stItem.AssignEventNr) && Raw_I64(m_pclQuery->value(1), stItem.AddTime) &&
         Raw_Int(m_pclQuery->value(2), stItem.LocationNr) && Raw_Int(m_pclQuery->value(3), stItem.EventCfgNr) &&
         Raw_Int(m_pclQuery->value(4), stItem.SdrNr) && Raw_Int(m_pclQuery->value(5), stItem.AssignRecordNr) &&
         Raw_Frame(m_pclQuery->value(6), stItem.AssignEventData);
}

bool CSQLget::GetList_AssignEvent(QList<StructSqlAssignEventItem> &clList, qint64 tMaxAddTime, quint32 ulCount,
                                  quint32 ulLocationNr)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  const quint32 ulCondition =
      ulLocationNr ? m_pclDriver->ColumnMask(m_clAssignEvent, {QStringLiteral("LocationNr")}) : 0;
  const QVariantList clValues = ulLocationNr ? QVariantList{ulLocationNr} : QVariantList();
  const QString clstrAddTime = QStringLiteral("AddTime");
  if (!Raw_Exec(m_pclDriver->GetList_Range(SqlTable_AssignEvent(), &m_clAssignEvent, Raw_AllColumns(m_clAssignEvent),
                                           ulCount, 0, clstrAddTime, false, clstrAddTime, SqlNoBound, tMaxAddTime,
                                           &m_clAssignEvent, ulCondition, clValues),
                s_pszGetList))
    return false;
  // An assignment that does not read is dropped without failing the list, so compare with the
  // table before treating a missing entry as deleted.
  while (m_pclQuery->next())
  {
    StructSqlAssignEventItem stItem;
    if (Raw_Read_AssignEvent(stItem))
      clList.append(stItem);
  }
  m_pclQuery->finish();
  return true;
}

// ---- single rows by number ---------------------------------------------------------

bool CSQLget::GetList_AssignRecord_Nr(quint32 ulLocationNr, quint32 ulAssignRecordNr, StructSqlAssignRecordItem &stItem)
{
  QMutexLocker clLock(&m_clMutex);
  // One row is enough, as number and location together name the assignment. The two values stand
  // in the order of their columns, as Raw_AssignKey requires.
  if (!Raw_Exec(m_pclDriver->GetList_Range(SqlTable_AssignRecord(), &m_clAssignRecord, Raw_AllColumns(m_clAssignRecord),
                                           1, 0, QString(), false, QString(), SqlNoBound, SqlNoBound, &m_clAssignRecord,
                                           Raw_AssignKey(), {ulAssignRecordNr, ulLocationNr}),
                s_pszGetList))
    return false;
  // False covers a missing row as well as one that does not read, and neither sets an error text.
  // Only a failed statement does.
  const bool bOk = m_pclQuery->next() && Raw_Read_AssignRecord(stItem);
  m_pclQuery->finish();
  return bOk;
}

bool CSQLget::GetList_Sdr(quint32 ulSdrNr, StructSqlSdrItem &stItem)
{
  QMutexLocker clLock(&m_clMutex);
  const quint32 ulCondition = m_pclDriver->ColumnMask(m_clSdr, {QStringLiteral("SdrNr")});
  if (!Raw_Exec(m_pclDriver->GetList_Range(SqlTable_Sdr(), &m_clSdr, Raw_AllColumns(m_clSdr), 1, 0, QString(), false,
                                           QString(), SqlNoBound, SqlNoBound, &m_clSdr, ulCondition, {ulSdrNr}),
                s_pszGetList))
    return false;
  // next() has to come first: a fresh result stands before its first row, and value() gives
  // nothing valid there. On a row that does not read, stItem may still have been changed.
  const bool bOk = m_pclQuery->next() && Raw_Read_Sdr(stItem);
  m_pclQuery->finish();
  return bOk;
}

// Works for both configuration tables because their first four columns have the same meaning and
// order. Further columns, such as the location, are selected but not read.
bool CSQLget::Raw_Read_Cfg(StructSqlCfgItem &stItem)
{
  // Columns: number, type, name, settings.
  return Raw_Int(m_pclQuery->value(0), stItem.ulCfgNr) && Raw_Int(m_pclQuery->value(1), stItem.lCfgType) &&
         Raw_Text(m_pclQuery->value(2), stItem.clstrName) && Raw_Frame(m_pclQuery->value(3), stItem.clSettings);
}

bool CSQLget::Raw_Get_Cfg(const QString &clstrTable, const CSqlColumnList &clColumns, quint32 ulLocationNr,
                          quint32 ulNr, StructSqlCfgItem &stItem)
{
  // This helper takes the lock itself, unlike the other Raw_ functions. Its two callers therefore
  // do not lock, and a caller that already holds the mutex must not use it.
  QMutexLocker clLock(&m_clMutex);
  // The number is the first column; the location follows the settings.
  const quint32 ulCondition =
      m_pclDriver->ColumnMask(clColumns, {clColumns.first().clstrName, QStringLiteral("LocationNr")});
  if (!Raw_Exec(m_pclDriver->GetList_Range(clstrTable, &clColumns, Raw_AllColumns(clColumns), 1, 0, QString(), false,
                                           QString(), SqlNoBound, SqlNoBound, &clColumns, ulCondition,
                                           {ulNr, ulLocationNr}),
                s_pszGetList))
    return false;
  const bool bOk = m_pclQuery->next() && Raw_Read_Cfg(stItem);
  m_pclQuery->finish();
  return bOk;
}

bool CSQLget::GetList_RecordCfg(quint32 ulLocationNr, quint32 ulRecordCfgNr, StructSqlCfgItem &stItem)
{
  return Raw_Get_Cfg(SqlTable_RecordCfg(), m_clRecordCfg, ulLocationNr, ulRecordCfgNr, stItem);
}

bool CSQLget::GetList_EventCfg(quint32 ulLocationNr, quint32 ulEventCfgNr, StructSqlCfgItem &stItem)
{
  return Raw_Get_Cfg(SqlTable_EventCfg(), m_clEventCfg, ulLocationNr, ulEventCfgNr, stItem);
}

// ---- measurements --------------------------------------------------------------------

bool CSQLget::Raw_Read_Measurement(StructSqlMeasureItemNoBlob &stItem, quint32 ulLocationNr)
{
  // Clears only the part without the blob. A StructSqlMeasureItem may be passed here, and its
  // MeasureData lies outside these bytes; clearing it as raw memory would break the QByteArray.
  std::memset(&stItem, 0, sizeof(StructSqlMeasureItemNoBlob));
  // The location is not a column of the table, as the table itself belongs to one location, so it
  // comes from the caller.
  stItem.LocationNr = ulLocationNr;
  // Columns: MeasureTime, MeasureCounter, AssignRecordNr, FileNr, DeviceNr,
  // SdrNr, MeasureTemp, RecordCfgType, MeasureFreq1, MeasureFreq2,
  // MeasurePart.
  return Raw_I64(m_pclQuery->value(0), stItem.MeasureTime) && Raw_I64(m_pclQuery->value(1), stItem.MeasureCounter) &&
         Raw_Int(m_pclQuery->value(2), stItem.AssignRecordNr) && Raw_Int(m_pclQuery->value(3), stItem.FileNr) &&
         Raw_Int(m_pclQuery->value(4), stItem.DeviceNr) && Raw_Int(m_pclQuery->value(5), stItem.SdrNr) &&
         Raw_Int(m_pclQuery->value(6), stItem.MeasureTemp) && Raw_Int(m_pclQuery->value(7), stItem.RecordCfgType) &&
         Raw_U64(m_pclQuery->value(8), stItem.MeasureFreq1) && Raw_U64(m_pclQuery->value(9), stItem.MeasureFreq2) &&
         Raw_Int(m_pclQuery->value(10), stItem.MeasurePart);
}

bool CSQLget::Raw_Read_Measurements(QList<StructSqlMeasureItem> &clList, quint32 ulLocationNr)
{
  while (m_pclQuery->next())
  {
    StructSqlMeasureItem stItem;
    // The blob is the last column, at position 11. That lets the same reader serve selects with
    // and without it, since positions 0 to 10 do not move.
    if (Raw_Read_Measurement(stItem, ulLocationNr) && Raw_Frame(m_pclQuery->value(11), stItem.MeasureData))
      clList.append(stItem);
  }
  m_pclQuery->finish();
  return true;
}

bool CSQLget::GetList_Measurement(QList<StructSqlMeasureItem> &clList, qint64 tFrom, qint64 tTo, quint32 ulCount,
                                  quint32 ulLocationNr, quint32 ulAssignRecordNr, bool bDescending)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  // With only an upper bound the rows are sorted newest first, so that a count takes those nearest
  // to tTo: for tTo = 5000 and a count of 10 these are the last ten up to 5000, not the first ten
  // of the record. The list then arrives in descending order, even if bDescending is false.
  const bool bNewestFirst = bDescending || (tFrom == SqlNoBound && tTo != SqlNoBound);
  const QString clstrTime = QStringLiteral("MeasureTime");
  const quint32 ulCondition = m_pclDriver->ColumnMask(m_clMeasurement, {QStringLiteral("AssignRecordNr")});
  if (!Raw_Exec(m_pclDriver->GetList_Range(SqlTable_Measurement(ulLocationNr), &m_clMeasurement,
                                           Raw_AllColumns(m_clMeasurement), ulCount, 0, clstrTime, bNewestFirst,
                                           clstrTime, tFrom, tTo, &m_clMeasurement, ulCondition, {ulAssignRecordNr}),
                s_pszGetList))
    return false;
  return Raw_Read_Measurements(clList, ulLocationNr);
}

bool CSQLget::GetList_Measurement_Page(QList<StructSqlMeasureItem> &clList, qint64 tTime, qint64 llCounter,
                                       qint64 tBound, quint32 ulCount, quint32 ulLocationNr, quint32 ulAssignRecordNr,
                                       bool bForward)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  const quint32 ulCondition = m_pclDriver->ColumnMask(m_clMeasurement, {QStringLiteral("AssignRecordNr")});
  // Several measurements may share a millisecond, so the counter is passed with the time to mark a
  // place among them. A position stays meaningful when rows are added before it, which an offset
  // would not.
  if (!Raw_Exec(m_pclDriver->GetList_Page(SqlTable_Measurement(ulLocationNr), &m_clMeasurement,
                                          Raw_AllColumns(m_clMeasurement), ulCount, QStringLiteral("MeasureTime"),
                                          QStringLiteral("MeasureCounter"), tTime, llCounter, tBound, bForward,
                                          &m_clMeasurement, ulCondition, {ulAssignRecordNr}),
                s_pszGetList))
    return false;
  return Raw_Read_Measurements(clList, ulLocationNr);
}

bool CSQLget::GetList_Measurement_Sdr(QList<StructSqlMeasureItemNoBlob> &clList, qint64 tTime, quint32 ulLocationNr,
                                      quint32 ulAssignRecordNr)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();
  // Takes the whole second around tTime, so rows of several SDRs with slightly different
  // milliseconds come together: 1234567 gives the range 1234000 to 1234999. The rows are sorted by
  // SdrNr and not by time.
  const qint64 t0 = (tTime / 1000) * 1000;
  const quint32 ulCondition = m_pclDriver->ColumnMask(m_clMeasurement, {QStringLiteral("AssignRecordNr")});
  if (!Raw_Exec(m_pclDriver->GetList_Range(SqlTable_Measurement(ulLocationNr), &m_clMeasurement,
                                           m_pclDriver->ColumnMask_NoBlob(m_clMeasurement), 0, 0,
                                           QStringLiteral("SdrNr"), false, QStringLiteral("MeasureTime"), t0, t0 + 999,
                                           &m_clMeasurement, ulCondition, {ulAssignRecordNr}),
                s_pszGetList))
    return false;
  while (m_pclQuery->next())
  {
    StructSqlMeasureItemNoBlob stItem;
    if (Raw_Read_Measurement(stItem, ulLocationNr))
      clList.append(stItem);
  }
  m_pclQuery->finish();
  return true;
}

// ---- first and last times ------------------------------------------------------------------

bool CSQLget::Raw_MinMax(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey, const char *pszMessage,
                         bool bNullIsEmpty, qint64 &tMin, qint64 &tMax)
{
  // Set before anything can fail, so after false both times are -1 and never left over from an
  // earlier call.
  tMin = -1;
  tMax = -1;
  if (!Raw_Exec(m_pclDriver->GetTime_MinMax(clstrTable, QStringLiteral("MeasureTime"), clstrKeyColumn, llKey),
                pszMessage))
    return false;
  bool bOk = false;
  if (m_pclQuery->next())
  {
    const QVariant clMin = m_pclQuery->value(0);
    const QVariant clMax = m_pclQuery->value(1);
    qint64 tReadMin = 0;
    qint64 tReadMax = 0;
    // MIN and MAX over no rows still give one row, holding NULL. With bNullIsEmpty this is a
    // success with both times at -1; otherwise the NULL fails in Raw_I64 below and the call
    // returns false.
    if (bNullIsEmpty && (clMin.isNull() || clMax.isNull()))
      bOk = true;
    else if (Raw_I64(clMin, tReadMin) && Raw_I64(clMax, tReadMax))
    {
      // Copied only when both values were read, so a caller does not get one real time paired with
      // a -1.
      tMin = tReadMin;
      tMax = tReadMax;
      bOk = true;
    }
  }
  m_pclQuery->finish();
  return bOk;
}

bool CSQLget::GetData_Time_MinMax_Location(quint32 ulLocationNr, qint64 &tMin, qint64 &tMax)
{
  QMutexLocker clLock(&m_clMutex);
  // The empty key column with key 0 asks for the whole table of the location. As NULL is not
  // accepted, a table without measurements gives false.
  return Raw_MinMax(SqlTable_Measurement(ulLocationNr), QString(), 0,
                    QT_TR_NOOP("%1 (GetData_Time_MinMax_Location) %2"), false, tMin, tMax);
}

bool CSQLget::GetData_Time_MinMax_LocationRecord(quint32 ulLocationNr, quint32 ulAssignRecordNr, qint64 &tMin,
                                                 qint64 &tMax)
{
  QMutexLocker clLock(&m_clMutex);
  tMin = -1;
  tMax = -1;
  // Two selects: SQLite takes a lone MIN or MAX straight from the index over
  // (AssignRecordNr, MeasureTime); both in one select walk every row of the
  // record, which made each window load cost as much as the record held.
  const char *pszMessage = QT_TR_NOOP("%1 (GetData_Time_MinMax_LocationRecord) %2");
  const QString clstrTable = SqlTable_Measurement(ulLocationNr);
  const QString clstrTime = QStringLiteral("MeasureTime");
  const quint32 ulCondition = m_pclDriver->ColumnMask(m_clMeasurement, {QStringLiteral("AssignRecordNr")});
  qint64 atRead[2] = {0, 0};
  bool abNull[2] = {true, true};
  // The first pass reads the minimum, the second the maximum, each through the shared query. The
  // values are collected in arrays so that a failure in the second pass cannot leave tMin set
  // alone.
  for (int i = 0; i < 2; ++i)
  {
    const StructSqlStatement stStatement =
        i == 0 ? m_pclDriver->GetMin_Where(clstrTable, clstrTime, QString(), SqlNoBound, SqlNoBound, &m_clMeasurement,
                                           ulCondition, {ulAssignRecordNr})
               : m_pclDriver->GetMax_Where(clstrTable, clstrTime, QString(), SqlNoBound, SqlNoBound, &m_clMeasurement,
                                           ulCondition, {ulAssignRecordNr});
    if (!Raw_Exec(stStatement, pszMessage))
      return false;
    if (!m_pclQuery->next())
    {
      m_pclQuery->finish();
      return false;
    }
    const QVariant clValue = m_pclQuery->value(0);
    abNull[i] = clValue.isNull();
    // NULL counts as read, because it is how the database answers for a record without rows. Only
    // a value that is present but not an integer makes the call fail.
    const bool bRead = abNull[i] || Raw_I64(clValue, atRead[i]);
    m_pclQuery->finish();
    if (!bRead)
      return false;
  }
  // A record without measurements reads as empty.
  if (abNull[0] || abNull[1])
    return true;
  tMin = atRead[0];
  tMax = atRead[1];
  return true;
}

bool CSQLget::Time_MinMax_File(quint32 ulLocationNr, quint32 ulFileNr, qint64 &tMin, qint64 &tMax)
{
  QMutexLocker clLock(&m_clMutex);
  return Raw_MinMax(SqlTable_Measurement(ulLocationNr), QStringLiteral("FileNr"), ulFileNr,
                    QT_TR_NOOP("%1 (Time_MinMax_File) %2"), false, tMin, tMax);
}

// ---- neighbouring stored times ---------------------------------------------------------------

bool CSQLget::Previous_Time(qint64 &tOut, qint64 tTime, quint32 ulLocationNr, quint32 ulAssignRecordNr)
{
  QMutexLocker clLock(&m_clMutex);
  return Raw_Neighbour(tOut, tTime, ulLocationNr, ulAssignRecordNr, false);
}

bool CSQLget::Next_Time(qint64 &tOut, qint64 tTime, quint32 ulLocationNr, quint32 ulAssignRecordNr)
{
  QMutexLocker clLock(&m_clMutex);
  return Raw_Neighbour(tOut, tTime, ulLocationNr, ulAssignRecordNr, true);
}

// Searches from tTime outward in growing windows and stops at the first one that holds a row. Next
// takes the minimum of its window, Previous the maximum, so the hit is the nearest time in that
// direction. With tTime = 1000000, Next ends its windows at 1060000, 1300000, 4600000 and
// 22600000, then at SqlTime_Max. The caller holds the mutex.
bool CSQLget::Raw_Neighbour(qint64 &tOut, qint64 tTime, quint32 ulLocationNr, quint32 ulAssignRecordNr, bool bNext)
{
  // SqlNoBound marks "nothing found" and remains in tOut on every false return.
  tOut = SqlNoBound;
  m_clstrLastError.clear();
  // Narrow windows first: the common neighbour lies within a minute, and a
  // narrow range keeps the scan of the time column short. The last window
  // is open.
  static constexpr qint64 atWindow[] = {60000, 300000, 3600000, 21600000, 0};
  const QString clstrTable = SqlTable_Measurement(ulLocationNr);
  const QString clstrTime = QStringLiteral("MeasureTime");
  const quint32 ulCondition = m_pclDriver->ColumnMask(m_clMeasurement, {QStringLiteral("AssignRecordNr")});
  const char *pszMessage = bNext ? QT_TR_NOOP("%1 (Next_Time) %2") : QT_TR_NOOP("%1 (Previous_Time) %2");
  for (const qint64 tWindow : atWindow)
  {
    qint64 tLow = 0;
    qint64 tHigh = 0;
    if (bNext)
    {
      tLow = tTime;
      // The limit is compared before adding, since tTime + tWindow could overflow near the end of
      // the range. The entry 0 in atWindow stands for the open window.
      tHigh = tWindow ? (tTime > SqlTime_Max - tWindow ? SqlTime_Max : tTime + tWindow) : SqlTime_Max;
    }
    else
    {
      // The open lower end is written as no bound; a bound equal to it
      // would read as "none" as well.
      tLow = tWindow ? (tTime < SqlNoBound + 1 + tWindow ? SqlNoBound : tTime - tWindow) : SqlNoBound;
      tHigh = tTime;
    }
    const StructSqlStatement stStatement =
        bNext ? m_pclDriver->GetMin_Where(clstrTable, clstrTime, clstrTime, tLow, tHigh, &m_clMeasurement, ulCondition,
                                          {ulAssignRecordNr})
              : m_pclDriver->GetMax_Where(clstrTable, clstrTime, clstrTime, tLow, tHigh, &m_clMeasurement, ulCondition,
                                          {ulAssignRecordNr});
    if (!Raw_Exec(stStatement, pszMessage))
      continue;
    // An empty window still gives a row, but with NULL. Then the search goes on with the next,
    // wider window.
    if (m_pclQuery->next() && !m_pclQuery->value(0).isNull())
    {
      qint64 tFound = 0;
      const bool bRead = Raw_I64(m_pclQuery->value(0), tFound);
      if (bRead)
        tOut = tFound;
      m_pclQuery->finish();
      // A value that is found but does not read ends the search as well, as a wider window could
      // only return the same or a farther time.
      return bRead;
    }
    m_pclQuery->finish();
  }
  return false;
}

// ---- time tree ---------------------------------------------------------------------------------

bool CSQLget::GetTimeTree(QList<QDateTime> &clList, qint64 tFrom, qint64 tTo, quint8 ucMode, quint32 ulLocationNr,
                          quint32 ulAssignRecordNr)
{
  QMutexLocker clLock(&m_clMutex);
  clList.clear();

  qint64 tStart = tFrom;
  qint64 tEnd = tTo;
  // If either bound is open, both ends are taken from the DataStart and DataEnd stored with the
  // assignment, which avoids a search through the measurements.
  if (tFrom == SqlNoBound || tTo == SqlNoBound)
  {
    const quint32 ulSelect =
        m_pclDriver->ColumnMask(m_clAssignRecord, {QStringLiteral("DataStart"), QStringLiteral("DataEnd")});
    if (!Raw_Exec(m_pclDriver->GetList(SqlTable_AssignRecord(), &m_clAssignRecord, ulSelect, QString(), false,
                                       &m_clAssignRecord, Raw_AssignKey(), {ulAssignRecordNr, ulLocationNr}),
                  s_pszGetList))
      return false;
    // The two times sit at positions 0 and 1 because only these columns were selected, not at 9
    // and 10 as in a full row.
    const bool bRow =
        m_pclQuery->next() && Raw_I64(m_pclQuery->value(0), tStart) && Raw_I64(m_pclQuery->value(1), tEnd);
    m_pclQuery->finish();
    // A missing assignment, one without data times, or an end before the start is an empty tree
    // and not an error: true with an empty list.
    if (!bRow || tEnd < tStart)
      return true;
  }

  QString clstrTable = SqlTable_Measurement(ulLocationNr);
  QString clstrKey = QStringLiteral("AssignRecordNr");
  QString clstrColumn = QStringLiteral("MeasureTime");
  qint64 tLow = 0;
  qint64 tHigh = 0;
  qint64 tBucket = SqlHour_MSecs;
  // The finer levels take the period that holds tFrom; tTo plays no part.
  const qint64 tBase = tFrom != SqlNoBound ? tFrom : tStart;
  switch (ucMode)
  {
  case SqlTimeTree_Days:
    // Days are found by a walk with one query per day, so this level returns here and does not use
    // the common statement below.
    return Raw_TimeTree_Days(clList, tStart, tEnd, ulLocationNr, ulAssignRecordNr);
  case SqlTimeTree_Hours:
    // Hours come from the separate hour table, whose key and time columns have other names, so all
    // three names must change together. The range is one UTC day: a base of 90000000 gives
    // 86400000 to 172799999.
    clstrTable = SqlTable_MeasureHour(ulLocationNr);
    clstrKey = QStringLiteral("MeasureRecord");
    clstrColumn = QStringLiteral("MeasureHour");
    tLow = Raw_PeriodStart(tBase, tDay_MSecs);
    tHigh = tLow + tDay_MSecs - 1;
    break;
  case SqlTimeTree_Minutes:
    tLow = Raw_PeriodStart(tBase, SqlHour_MSecs);
    // The end is one millisecond before the next period. Otherwise a measurement at exactly the
    // next full hour would add an entry of that hour.
    tHigh = tLow + SqlHour_MSecs - 1;
    tBucket = tMinute_MSecs;
    break;
  case SqlTimeTree_Seconds:
    // One minute divided into seconds: a base of 90061500 gives the range 90060000 to 90119999 in
    // steps of 1000.
    tLow = Raw_PeriodStart(tBase, tMinute_MSecs);
    tHigh = tLow + tMinute_MSecs - 1;
    tBucket = 1000;
    break;
  case SqlTimeTree_HourRange:
    // The whole-range level takes its bounds as they are, open ones too.
    tLow = tFrom;
    tHigh = tTo;
    break;
  default:
    // An unknown level is refused before any histogram is built, and the level number goes into
    // the message, as no database error exists that could explain the failure.
    m_clstrLastError = tr("%1 (GetTimeTree) Unknown level %2!").arg(m_clstrPrefix).arg(ucMode);
    return false;
  }

  if (!Raw_Exec(m_pclDriver->IsUniqueHistgramTime(clstrTable, clstrKey, ulAssignRecordNr, clstrColumn, tLow, tHigh,
                                                  tBucket, false),
                QT_TR_NOOP("%1 (IsUniqueHistgramTime() %2")))
    return false;
  while (m_pclQuery->next())
  {
    qint64 tTime = 0;
    if (!Raw_I64(m_pclQuery->value(0), tTime))
      continue;
    // Built in UTC, matching the UTC period starts used for the ranges. Local time here would
    // shift the shown hours and days against the stored ones.
    const QDateTime clTime = QDateTime::fromMSecsSinceEpoch(tTime, Qt::UTC);
    if (clTime.isValid())
      clList.append(clTime);
  }
  m_pclQuery->finish();
  return true;
}

// Tests each day from the start to the end for at least one hour entry of the record. The effort
// grows with the number of days and not with the number of measurements. The caller holds the
// mutex and has finished its own result, since the shared query is used again for every day.
bool CSQLget::Raw_TimeTree_Days(QList<QDateTime> &clList, qint64 tStart, qint64 tEnd, quint32 ulLocationNr,
                                quint32 ulAssignRecordNr)
{
  const QString clstrTable = SqlTable_MeasureHour(ulLocationNr);
  const QString clstrKey = QStringLiteral("MeasureRecord");
  const QString clstrColumn = QStringLiteral("MeasureHour");
  // The walk includes the day that holds the end itself, also when the end
  // is that day's first millisecond (a last measurement at midnight).
  for (qint64 tDay = Raw_PeriodStart(tStart, tDay_MSecs); tDay <= tEnd; tDay += tDay_MSecs)
  {
    if (!Raw_Exec(m_pclDriver->UniqueAndInRange(clstrTable, clstrKey, ulAssignRecordNr, clstrColumn, tDay,
                                                tDay + tDay_MSecs - 1),
                  QT_TR_NOOP("%1 (UniqueAndInRange) %2")))
      return false;
    if (!m_pclQuery->next())
    {
      m_pclQuery->finish();
      return true;
    }
    qint64 llPresent = 0;
    const bool bRead = Raw_I64(m_pclQuery->value(0), llPresent);
    m_pclQuery->finish();
    // A value that does not read ends the walk with false, while days found before it are still in
    // clList.
    if (!bRead)
      return false;
    if (llPresent != 0)
      clList.append(QDateTime::fromMSecsSinceEpoch(tDay, Qt::UTC));
    // Stops before the step to the next day would pass SqlTime_Max. Near the top of the 64-bit
    // range the addition could overflow, and the loop condition alone would come too late.
    if (tDay > SqlTime_Max - tDay_MSecs)
      break;
  }
  return true;
}
