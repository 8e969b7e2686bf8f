// A file whose stored copy was damaged: a copy that holds more, imported
// later, takes its place. A copy cut short without damage (a file still
// being written) is completed in place by a longer copy.
#include "SQLadd.h"
#include "SQLschema.h"

#include <QSqlError>
#include <QSqlQuery>

// Succeeds only for a single stored row with this magic that carries the corrupt flag. On success
// stFile holds the old file number and its record count, which Replace_StoredCopy needs later;
// otherwise stFile stays untouched. A failed query counts as no copy found.
bool CSQLadd::Raw_Find_Partial_Copy(quint64 ullFileMagic, StructSqlImportFile &stFile)
{
  m_pclQuery->prepare(QStringLiteral("SELECT FileNr, FileLoadFlags, LocationNr FROM %1 WHERE FileMagic = ? "
                                     "ORDER BY FileNr;")
                          .arg(SqlTable_File()));
  // The magic is stored with the bits of a signed 64-bit value.
  m_pclQuery->addBindValue(qint64(ullFileMagic));
  quint32 ulFileNr = 0;
  quint32 ulLocationNr = 0;
  bool bPartial = false;
  if (m_pclQuery->exec() && m_pclQuery->next())
  {
    bool bNr = false, bFlags = false, bLocation = false;
    ulFileNr = m_pclQuery->value(0).toUInt(&bNr);
    const quint64 ullFlags = m_pclQuery->value(1).toULongLong(&bFlags);
    ulLocationNr = m_pclQuery->value(2).toUInt(&bLocation);
    // One copy only: a second row would mean a replacement left its
    // predecessor behind, and then nothing is replaced.
    bPartial = bNr && bFlags && bLocation && ulFileNr != 0 && !m_pclQuery->next() && (ullFlags & SqlLoad_Corrupt);
  }
  // Raw_Count_File_Records prepares its own statements on the same query, so the row values are
  // read out and the SELECT is closed first.
  m_pclQuery->finish();
  quint64 ullRecords = 0;
  if (!bPartial || !Raw_Count_File_Records(ulFileNr, ulLocationNr, ullRecords))
    return false;
  stFile.ulReplaceFileNr = ulFileNr;
  stFile.ullReplaceRecords = ullRecords;
  return true;
}

// Adds up the file's rows in three tables: 120 measurements, 7 events and 3 debug events give 130.
// The measurement table is chosen by location, while the event tables serve all locations. After a
// false return ullCount may hold a partial sum and must not be used.
bool CSQLadd::Raw_Count_File_Records(quint32 ulFileNr, quint32 ulLocationNr, quint64 &ullCount)
{
  ullCount = 0;
  for (const QString &clstrTable :
       {SqlTable_Measurement(ulLocationNr), SqlTable_GeneralEvent(), SqlTable_GeneralEventDebug()})
  {
    m_pclQuery->prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE FileNr = ?;").arg(clstrTable));
    m_pclQuery->addBindValue(ulFileNr);
    // Stays false when the query fails, gives no row or gives no number, so one check covers all
    // three cases.
    bool bRead = false;
    if (m_pclQuery->exec() && m_pclQuery->next())
      ullCount += m_pclQuery->value(0).toULongLong(&bRead);
    m_pclQuery->finish();
    if (!bRead)
      return false;
  }
  return true;
}

// Must run after the new copy's records are stored under ulFileNr, because it counts them in the
// tables. It opens no transaction itself: after a false return, undoing the new rows and any
// deletes already made is up to the caller.
bool CSQLadd::Replace_StoredCopy(const StructSqlImportFile &stFile)
{
  if (stFile.ulReplaceFileNr == 0 || stFile.ulFileNr == 0)
    return true;
  // The new copy must hold strictly more. Against 130 old records, 130 new ones are refused and
  // 131 take their place.
  quint64 ullRecords = 0;
  if (!Raw_Count_File_Records(stFile.ulFileNr, stFile.stHeader.LocationNr, ullRecords) ||
      ullRecords <= stFile.ullReplaceRecords)
  {
    m_clstrLastError = tr("%1 File already stored!").arg(m_clstrPrefix);
    return false;
  }
  for (const QString &clstrTable : {SqlTable_Measurement(stFile.stHeader.LocationNr), SqlTable_GeneralEvent(),
                                    SqlTable_GeneralEventDebug(), SqlTable_File()})
  {
    m_pclQuery->prepare(QStringLiteral("DELETE FROM %1 WHERE FileNr = ?;").arg(clstrTable));
    m_pclQuery->addBindValue(stFile.ulReplaceFileNr);
    const bool bDone = m_pclQuery->exec();
    m_pclQuery->finish();
    if (!bDone)
    {
      m_clstrLastError = tr("%1 (DeleteRows) %2").arg(m_clstrPrefix, m_pclQuery->lastError().text());
      return false;
    }
  }
  return true;
}

// Finds an undamaged stored copy that this file can continue and prepares stFile to append to it
// under the same file number. Every false return comes before the first write to stFile, so the
// caller can go on with it as a new file.
bool CSQLadd::Raw_Find_Prefix_Copy(const StructMonitorHeader &stHeader, StructSqlImportFile &stFile)
{
  m_pclQuery->prepare(QStringLiteral("SELECT FileNr, FileLoadFlags, LocationNr, FileEndTime, FileCreateTime FROM %1 "
                                     "WHERE FileMagic = ? ORDER BY FileNr;")
                          .arg(SqlTable_File()));
  m_pclQuery->addBindValue(qint64(stHeader.FileMagic));
  bool bPrefix = false;
  quint32 ulFileNr = 0;
  qint64 tEnd = SqlTime_Min;
  if (m_pclQuery->exec() && m_pclQuery->next())
  {
    bool bNr = false, bFlags = false, bLocation = false, bEnd = false, bCreate = false;
    ulFileNr = m_pclQuery->value(0).toUInt(&bNr);
    // The same file begins with the same header.
    const qint64 tCreate = m_pclQuery->value(4).toLongLong(&bCreate);
    const quint64 ullFlags = m_pclQuery->value(1).toULongLong(&bFlags);
    const quint32 ulLocationNr = m_pclQuery->value(2).toUInt(&bLocation);
    tEnd = m_pclQuery->value(3).toLongLong(&bEnd);
    // The location must match because the tables counted below are chosen by the header's
    // location. The call to next() leaves the current row, so it comes after all values are read.
    bPrefix = bNr && bFlags && bLocation && bCreate && ulFileNr != 0 && ulLocationNr == stHeader.LocationNr &&
              tCreate == qint64(stHeader.tCreateTime) && !(ullFlags & SqlLoad_Corrupt) && !m_pclQuery->next();
    // An unreadable end time does not reject the copy.
    if (!bEnd)
      tEnd = SqlTime_Min;
  }
  m_pclQuery->finish();
  if (!bPrefix)
    return false;

  const quint32 ulLocationNr = stHeader.LocationNr;
  // The order matches the iKind that the callers pass to Raw_Skip_Stored: 0 for measurements, 1
  // for events, 2 for debug events.
  const QString aclstrTables[] = {SqlTable_Measurement(ulLocationNr), SqlTable_GeneralEvent(),
                                  SqlTable_GeneralEventDebug()};
  std::array<quint64, 3> aullStored{};
  for (size_t i = 0; i < aullStored.size(); ++i)
  {
    m_pclQuery->prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE FileNr = ?;").arg(aclstrTables[i]));
    m_pclQuery->addBindValue(ulFileNr);
    bool bRead = false;
    if (m_pclQuery->exec() && m_pclQuery->next())
      aullStored[i] = m_pclQuery->value(0).toULongLong(&bRead);
    m_pclQuery->finish();
    if (!bRead)
      return false;
  }
  // The measurement counters of the location go on after the stored ones.
  const StructSqlStatement stMax =
      m_pclDriver->GetMax_Where(SqlTable_Measurement(ulLocationNr), QStringLiteral("MeasureCounter"), QString(),
                                SqlNoBound, SqlNoBound, nullptr, 0, {});
  // The maximum of an empty table is NULL, and the counter then stays as it was. With a stored
  // maximum of 500, the next measurement gets 501.
  if (CSQLdriver::Exec(*m_pclQuery, stMax) && m_pclQuery->next() && !m_pclQuery->value(0).isNull())
  {
    bool bRead = false;
    const quint64 ullMax = Sql_ToU64(m_pclQuery->value(0), &bRead);
    if (bRead)
      stFile.ullMeasureCounter = qMax(stFile.ullMeasureCounter, ullMax);
  }
  m_pclQuery->finish();

  m_clLocationKeys.insert(ulLocationNr);
  m_clDeviceKeys.insert(stHeader.DeviceNr);
  stFile.stHeader = stHeader;
  stFile.ulFileNr = ulFileNr;
  stFile.tFileStart = stHeader.tCreateTime;
  // Skipped measurements return before they could move tDataEnd, so the stored end has to be
  // brought in here.
  stFile.tDataEnd = qMax<qint64>(stHeader.tCreateTime, tEnd);
  stFile.bCompleting = true;
  stFile.aullSkip = aullStored;
  stFile.ullSkipped = 0;
  return true;
}

// Relies on the longer copy repeating the stored records first and in the same order. With 3
// stored measurements, the first three calls return true and the fourth returns false, so that
// record is inserted. Measurements of a temporary job are never stored and return before this
// call, so they do not use up the count.
bool CSQLadd::Raw_Skip_Stored(StructSqlImportFile &stFile, int iKind)
{
  quint64 &ullLeft = stFile.aullSkip[size_t(iKind)];
  if (ullLeft == 0)
    return false;
  --ullLeft;
  ++stFile.ullSkipped;
  return true;
}
