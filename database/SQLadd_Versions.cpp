// Versions of the configuration kinds numbered per location: a recorder uses
// a job's or an event's number again for other settings, and every stored
// measurement keeps the settings it was measured with. The first version of
// a number is stored under the number itself, every further one under a
// number of its own from VersionBase up, with the records naming it
// rewritten to that number.
#include "RecordCodec.h"
#include "SQLadd.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <cstring>

namespace
{
// Recorders count their numbers up from 1; the numbers of further versions
// start far above them, so that they rarely meet a recorder's own, and
// stay positive where a number passes through a signed 32-bit value.
constexpr quint32 VersionBase = 0x40000000u;

quint64 Raw_KindKey(EnumMonitorFileFormat eKind, quint32 ulNr)
{
  return (quint64(eKind) << 32) | ulNr;
}
} // namespace

void CSQLadd::Raw_Set_Own_Nr(StructMonitorFileFormat &stRecord, quint32 ulNr)
{
  switch (stRecord.eKind)
  {
  case MonitorFileFormat_RecordCfg:
    stRecord.stRecordCfg.RecordCfgNr = ulNr;
    break;
  case MonitorFileFormat_EventCfg:
    stRecord.stEventCfg.EventCfgNr = ulNr;
    break;
  case MonitorFileFormat_AssignRecord:
    stRecord.stAssignRecord.AssignRecordNr = ulNr;
    break;
  case MonitorFileFormat_AssignEvent:
    stRecord.stAssignEvent.AssignEventNr = ulNr;
    break;
  default:
    break;
  }
}

bool CSQLadd::Raw_Identity(const StructMonitorFileFormat &stRecord, QByteArray &clIdentity)
{
  StructMonitorFileFormat &stForm = *m_pstIdentity;
  std::memcpy(static_cast<void *>(&stForm), &stRecord, sizeof stForm);
  Raw_Set_Own_Nr(stForm, 0);
  if (stForm.eKind == MonitorFileFormat_AssignRecord)
  {
    // What the recorder reports of a job's run (loaded, running, frozen)
    // changes while its settings stay.
    stForm.stAssignRecord.ullVisibleStatus = 0;
    stForm.stAssignRecord.ucRunType &= quint8(~AssignRunType_Frozen);
  }
  return Raw_Encode(stForm, clIdentity);
}

bool CSQLadd::Raw_Frame_Identity(const QByteArray &clFrame, QByteArray &clIdentity)
{
  StructMonitorFileFormat &stForm = *m_pstIdentity;
  const uint32_t ulUsed =
      Record_Decode_Frame(stForm, reinterpret_cast<const uint8_t *>(clFrame.constData()), uint32_t(clFrame.size()));
  if (!Record_Result_IsOk(ulUsed))
    return false;
  // Raw_Identity copies from its argument into the same buffer.
  const auto pstCopy = std::make_unique<StructMonitorFileFormat>(stForm);
  return Raw_Identity(*pstCopy, clIdentity);
}

QByteArray CSQLadd::Raw_Version_Key(const StructCfgKind &stKind, quint32 ulSite, const QByteArray &clIdentity)
{
  QByteArray clKey(5, Qt::Uninitialized);
  clKey[0] = char(stKind.eKind);
  qToLittleEndian(ulSite, clKey.data() + 1);
  return clKey + clIdentity;
}

bool CSQLadd::Raw_Load_Versions(const StructCfgKind &stKind, quint32 ulSite)
{
  const quint64 ullKindSite = Raw_KindKey(stKind.eKind, ulSite);
  if (m_clVersionsLoaded.contains(ullKindSite))
    return true;
  m_pclQuery->prepare(
      QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %1 >= ?;")
          .arg(stKind.clstrKeyColumn, stKind.clstrBlobColumn, stKind.clstrTable, stKind.clstrSiteColumn));
  m_pclQuery->addBindValue(ulSite);
  m_pclQuery->addBindValue(VersionBase);
  if (!m_pclQuery->exec())
  {
    m_clstrLastError = tr("%1 (GetList) %2").arg(m_clstrPrefix, m_pclQuery->lastError().text());
    Raw_Failed(m_pclQuery->lastError());
    m_pclQuery->finish();
    return false;
  }
  QList<QPair<quint32, QByteArray>> clRows;
  while (m_pclQuery->next())
  {
    bool bNr = false;
    const quint32 ulNr = m_pclQuery->value(0).toUInt(&bNr);
    if (bNr)
      clRows.append({ulNr, m_pclQuery->value(1).toByteArray()});
  }
  m_pclQuery->finish();
  for (const auto &[ulNr, clFrame] : std::as_const(clRows))
  {
    QByteArray clIdentity;
    // A row that no longer decodes is no version anything can match.
    if (Raw_Frame_Identity(clFrame, clIdentity))
      m_clVersions.insert(Raw_Version_Key(stKind, ulSite, clIdentity), ulNr);
  }
  m_clVersionsLoaded.insert(ullKindSite);
  return true;
}

bool CSQLadd::Raw_Next_Version(const StructCfgKind &stKind, quint32 ulSite, quint32 &ulNr)
{
  // Read in the write transaction, never remembered: another viewer may
  // have stored versions of the same number since.
  ulNr = 0;
  m_pclQuery->prepare(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ? AND %1 >= ?;")
                          .arg(stKind.clstrKeyColumn, stKind.clstrTable, stKind.clstrSiteColumn));
  m_pclQuery->addBindValue(ulSite);
  m_pclQuery->addBindValue(VersionBase);
  if (!m_pclQuery->exec() || !m_pclQuery->next())
  {
    m_clstrLastError = tr("%1 (GetList) %2").arg(m_clstrPrefix, m_pclQuery->lastError().text());
    Raw_Failed(m_pclQuery->lastError());
    m_pclQuery->finish();
    return false;
  }
  const QVariant clMax = m_pclQuery->value(0);
  m_pclQuery->finish();
  bool bRead = false;
  const quint32 ulHighest = clMax.isNull() ? VersionBase - 1 : clMax.toUInt(&bRead);
  if (!clMax.isNull() && !bRead)
    return true; // no number left to count on from
  ulNr = ulHighest < MONITOR_NR_TEMPORARY - 1 ? ulHighest + 1 : 0;
  return true;
}

quint32 CSQLadd::Raw_Stored_Nr(const StructSqlImportFile &stFile, EnumMonitorFileFormat eKind, quint32 ulFileNr)
{
  return stFile.stNumbers.clStored.value(Raw_KindKey(eKind, ulFileNr), ulFileNr);
}

bool CSQLadd::Raw_Set_Stored_Nr(StructSqlImportFile &stFile, EnumMonitorFileFormat eKind, quint32 ulFileNr,
                                quint32 ulStored)
{
  QHash<quint64, quint32> &clStored = stFile.stNumbers.clStored;
  const quint64 ullKey = Raw_KindKey(eKind, ulFileNr);
  const auto it = clStored.constFind(ullKey);
  const bool bMoved = it != clStored.constEnd() && *it != ulStored;
  clStored.insert(ullKey, ulStored);
  return bMoved;
}
