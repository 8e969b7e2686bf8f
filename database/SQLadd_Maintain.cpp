// The summaries of the measurement database: the end of an imported file and
// the overwrites of the cache rebuild.
#include "SQLadd.h"
#include "SQLcreate.h"
#include "SQLschema.h"

#include <QSqlError>
#include <QSqlQuery>

// Runs once a file's records are stored and tDataEnd and tFileStart are final. The &= evaluates
// its right side even after a failure, so later updates still run, and the result is true only if
// all of them succeeded.
bool CSQLadd::ChangeValue_EndOfFile(const StructSqlImportFile &stFile)
{
  // No update depends on an earlier one: each is tried.
  bool bOk = true;
  const QString clstrFileNr = QStringLiteral("FileNr");
  bOk &= Raw_Change(SqlTable_File(), QStringLiteral("FileEndTime"), stFile.tDataEnd, clstrFileNr, stFile.ulFileNr);
  bOk &= Raw_Change(SqlTable_File(), QStringLiteral("FileLoadFlags"), qint64(stFile.ullLoadFlags), clstrFileNr,
                    stFile.ulFileNr);

  // The file's own start: the import state's start spans every file of the
  // import, those of other locations included. A stored time of 0 counts as
  // none.
  const quint32 ulLocationNr = stFile.stHeader.LocationNr;
  const qint64 tFileStart = stFile.tFileStart;
  const qint64 tStoredStart = Raw_Get_LocationTime(ulLocationNr, false);
  // The location's span only grows. With a stored start of 5000 and a file start of 3000, 3000 is
  // written; with a stored start of 2000, 2000 is written back unchanged.
  const qint64 tStart = (tStoredStart != 0 && tStoredStart < tFileStart) ? tStoredStart : tFileStart;
  bOk &= Raw_Change(SqlTable_Location(), QStringLiteral("LocationDataStart"), tStart, QStringLiteral("LocationNr"),
                    ulLocationNr);
  const qint64 tStoredEnd = Raw_Get_LocationTime(ulLocationNr, true);
  // The mirror image for the end: the later time wins, and a stored 0 yields to the file's own
  // end.
  const qint64 tEnd = (tStoredEnd != 0 && tStoredEnd > stFile.tDataEnd) ? tStoredEnd : stFile.tDataEnd;
  bOk &= Raw_Change(SqlTable_Location(), QStringLiteral("LocationDataEnd"), tEnd, QStringLiteral("LocationNr"),
                    ulLocationNr);

  // The entries hold the span stored before the import, widened by the
  // file's measurements: they replace it as they are.
  bOk &= ChangeValue_AssignRecord(stFile.clTrackList);
  return bOk;
}

// Returns 0 when there is no row, the query fails or the value is no number, which the caller
// treats as no stored time.
qint64 CSQLadd::Raw_Get_LocationTime(quint32 ulLocationNr, bool bEnd)
{
  const QString clstrRead = m_pclDriver->GetValue(
      SqlTable_Location(), bEnd ? QStringLiteral("LocationDataEnd") : QStringLiteral("LocationDataStart"),
      QStringLiteral("LocationNr"), ulLocationNr);
  qint64 tTime = 0;
  if (!clstrRead.isEmpty() && m_pclQuery->exec(clstrRead) && m_pclQuery->next())
  {
    bool bRead = false;
    tTime = m_pclQuery->value(0).toLongLong(&bRead);
    if (!bRead)
      tTime = 0;
  }
  // The query object is shared by the methods of this class. An unfinished SELECT would keep its
  // read open and could stand in the way of a later DROP TABLE.
  m_pclQuery->finish();
  return tTime;
}

// Writes both bounds exactly as given, without the comparison ChangeValue_EndOfFile makes, so a
// span can also shrink here.
bool CSQLadd::ChangeValue_Location(quint32 ulLocationNr, qint64 tStart, qint64 tEnd)
{
  bool bOk = Raw_Change(SqlTable_Location(), QStringLiteral("LocationDataStart"), tStart, QStringLiteral("LocationNr"),
                        ulLocationNr);
  bOk &= Raw_Change(SqlTable_Location(), QStringLiteral("LocationDataEnd"), tEnd, QStringLiteral("LocationNr"),
                    ulLocationNr);
  return bOk;
}

bool CSQLadd::ChangeValue_File(quint32 ulFileNr, qint64 tCreate, qint64 tEnd)
{
  bool bOk = Raw_Change(SqlTable_File(), QStringLiteral("FileCreateTime"), tCreate, QStringLiteral("FileNr"), ulFileNr);
  bOk &= Raw_Change(SqlTable_File(), QStringLiteral("FileEndTime"), tEnd, QStringLiteral("FileNr"), ulFileNr);
  return bOk;
}

// Runs two updates per entry, one for each bound. A failure is noted and the loop goes on, so
// m_clstrLastError ends up with the last failure.
bool CSQLadd::ChangeValue_AssignRecord(const QList<StructSqlRecordTrack> &clList)
{
  bool bOk = true;
  // A job number can occur at several locations, so both columns have to select the row; the
  // number alone would also change the jobs of other locations.
  const quint32 ulKey =
      m_pclDriver->ColumnMask(m_clAssignRecord, {QStringLiteral("AssignRecordNr"), QStringLiteral("LocationNr")});
  for (const StructSqlRecordTrack &stTrack : clList)
    for (const auto &[pszColumn, tValue] : {std::pair{"DataStart", stTrack.tDataStart}, {"DataEnd", stTrack.tDataEnd}})
    {
      const StructSqlStatement stUpdate =
          m_pclDriver->ChangeValue_Where(SqlTable_AssignRecord(), QLatin1String(pszColumn), tValue, &m_clAssignRecord,
                                         ulKey, {stTrack.ulAssignRecordNr, stTrack.ulLocationNr});
      if (stUpdate.clstrText.isEmpty())
      {
        m_clstrLastError = tr("%1 (ChangeValue) Error in statement!").arg(m_clstrPrefix);
        bOk = false;
      }
      else if (!CSQLdriver::Exec(*m_pclQuery, stUpdate))
      {
        m_clstrLastError = tr("%1 (ChangeValue) %2").arg(m_clstrPrefix, m_pclQuery->lastError().text());
        bOk = false;
      }
      m_pclQuery->finish();
    }
  return bOk;
}

// Empties the hour tables by dropping and recreating them, then writes the hours of each track.
// The first failed insert ends the rebuild.
bool CSQLadd::Rebuild_MeasureHour(const QList<StructSqlRecordTrack> &clList)
{
  CSQLcreate clCreate(m_pclDriver);
  QList<quint32> clDone;
  bool bOk = true;
  for (const StructSqlRecordTrack &stTrack : clList)
  {
    // Several tracks can share a location. For tracks at locations 3, 3 and 5, table 3 is
    // recreated only once; doing it again would delete the hours just written for the first track.
    if (!clDone.contains(stTrack.ulLocationNr))
    {
      clDone.append(stTrack.ulLocationNr);
      clCreate.DropTable(SqlTable_MeasureHour(stTrack.ulLocationNr));
      m_clstrLastError = clCreate.CreateTable_MeasureHour(stTrack.ulLocationNr);
      if (!m_clstrLastError.isEmpty())
        bOk = false;
    }
    for (const qint64 tHour : stTrack.clHours)
    {
      if (!Raw_Insert(SqlTable_MeasureHour(stTrack.ulLocationNr), m_clMeasureHour, {tHour, stTrack.ulAssignRecordNr}))
        return false;
    }
  }
  return bOk;
}

// Sets one column in the rows whose key column matches. An empty text from the driver means it
// could not write the statement, and nothing is executed then.
bool CSQLadd::Raw_Change(const QString &clstrTable, const QString &clstrColumn, qint64 llValue,
                         const QString &clstrKeyColumn, qint64 llKey)
{
  const QString clstrUpdate = m_pclDriver->ChangeValue(clstrTable, clstrColumn, llValue, clstrKeyColumn, llKey);
  if (clstrUpdate.isEmpty())
  {
    m_clstrLastError = tr("%1 (ChangeValue) Error in statement!").arg(m_clstrPrefix);
    return false;
  }
  const bool bOk = m_pclQuery->exec(clstrUpdate);
  if (!bOk)
  {
    m_clstrLastError = tr("%1 (ChangeValue) %2").arg(m_clstrPrefix, m_pclQuery->lastError().text());
    Raw_Failed(m_pclQuery->lastError());
  }
  m_pclQuery->finish();
  return bOk;
}
