// A file whose stored copy was damaged or cut short: the complete copy,
// imported later, takes its place.
#include "SQLadd.h"
#include "SQLschema.h"

#include <QSqlError>
#include <QSqlQuery>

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
    bPartial = bNr && bFlags && bLocation && ulFileNr != 0 && !m_pclQuery->next() &&
               ((ullFlags & SqlLoad_Corrupt) || !(ullFlags & SqlLoad_ReadToEnd));
  }
  m_pclQuery->finish();
  quint64 ullRecords = 0;
  if (!bPartial || !Raw_Count_File_Records(ulFileNr, ulLocationNr, ullRecords))
    return false;
  stFile.ulReplaceFileNr = ulFileNr;
  stFile.ullReplaceRecords = ullRecords;
  return true;
}

bool CSQLadd::Raw_Count_File_Records(quint32 ulFileNr, quint32 ulLocationNr, quint64 &ullCount)
{
  ullCount = 0;
  for (const QString &clstrTable :
       {SqlTable_Measurement(ulLocationNr), SqlTable_GeneralEvent(), SqlTable_GeneralEventDebug()})
  {
    m_pclQuery->prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE FileNr = ?;").arg(clstrTable));
    m_pclQuery->addBindValue(ulFileNr);
    bool bRead = false;
    if (m_pclQuery->exec() && m_pclQuery->next())
      ullCount += m_pclQuery->value(0).toULongLong(&bRead);
    m_pclQuery->finish();
    if (!bRead)
      return false;
  }
  return true;
}

bool CSQLadd::Replace_StoredCopy(const StructSqlImportFile &stFile)
{
  if (stFile.ulReplaceFileNr == 0 || stFile.ulFileNr == 0)
    return true;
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
