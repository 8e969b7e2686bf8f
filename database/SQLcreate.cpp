/*
 * Creates the tables and indexes of the measurement database and rebuilds older configuration
 * tables so that LocationNr is part of their key. The driver writes most of the statement texts,
 * and one query object owned by the class executes them. Methods that return a QString report
 * success with an empty string and otherwise the error text, which lets steps be chained on
 * isEmpty(). The fixed tables are created together in one transaction, while measurement and hour
 * tables are added per location. CreateTables and the key upgrade begin their own transactions, so
 * neither may be called while one is open on the connection.
 */
#include "SQLcreate.h"

#include "SQLdriver.h"
#include "SQLschema.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

// The query is bound to the driver's own connection, since CSQLdriver is itself a QSqlDatabase.
// Without a driver there is no query either, and Raw_CheckOpen reports that instead of the
// constructor.
CSQLcreate::CSQLcreate(CSQLdriver *pclDriver, QObject *pclParent)
    : QObject(pclParent), m_pclDriver(pclDriver), m_clstrCreatePrefix(tr("Can not create SQL-DB:")),
      m_clstrDropPrefix(tr("Can not drop SQL-DB:")),
      m_pclQuery(pclDriver ? new QSqlQuery(*static_cast<QSqlDatabase *>(pclDriver)) : nullptr)
{
}

// Only the query belongs to this object; the driver is left to its owner.
CSQLcreate::~CSQLcreate()
{
  delete m_pclQuery;
}

// Has to come before any use of m_pclDriver or m_pclQuery, as both can be null. An empty result
// means ready.
QString CSQLcreate::Raw_CheckOpen() const
{
  if (!m_pclDriver || !m_pclQuery)
    return tr("%1: No valid database!").arg(m_clstrCreatePrefix);
  if (!m_pclDriver->isOpen())
    return tr("%1: Database is not open!").arg(m_clstrCreatePrefix);
  return QString();
}

// pfFill supplies the column list. The key upgrade passes the same functions as the creation, so a
// rebuilt table gets the same columns as a new one.
QString CSQLcreate::Raw_Create(const QString &clstrTable, void (*pfFill)(CSqlColumnList &))
{
  CSqlColumnList clColumns;
  pfFill(clColumns);
  const QString clstrStatement = m_pclDriver->CreateTable(clstrTable, clColumns, true);
  if (clstrStatement.isEmpty())
    return tr("%1 Error in statement!").arg(m_clstrCreatePrefix);
  if (!m_pclQuery->exec(clstrStatement))
    return tr("%1 %2").arg(m_clstrCreatePrefix, m_pclQuery->lastError().text());
  m_pclQuery->finish();
  return QString();
}

// Either all ten tables are there afterwards or none of this call's changes are, because SQLite
// also rolls back CREATE TABLE.
QString CSQLcreate::CreateTables()
{
  QString clstrError = Raw_CheckOpen();
  if (!clstrError.isEmpty())
    return clstrError;

  QSqlDriver *pclSqlDriver = m_pclDriver->driver();
  if (!pclSqlDriver->beginTransaction())
    return tr("%1 %2").arg(m_clstrCreatePrefix, pclSqlDriver->lastError().text());

  const struct
  {
    QString clstrTable;
    void (*pfFill)(CSqlColumnList &);
  } astTables[] = {
      {SqlTable_Location(), SqlColumns_Location},
      {SqlTable_RecordCfg(), SqlColumns_RecordCfg},
      {SqlTable_EventCfg(), SqlColumns_EventCfg},
      {SqlTable_Device(), SqlColumns_Device},
      {SqlTable_Sdr(), SqlColumns_Sdr},
      {SqlTable_AssignRecord(), SqlColumns_AssignRecord},
      {SqlTable_AssignEvent(), SqlColumns_AssignEvent},
      {SqlTable_File(), SqlColumns_File},
      {SqlTable_GeneralEvent(), SqlColumns_GeneralEvent},
      {SqlTable_GeneralEventDebug(), SqlColumns_GeneralEvent},
  };
  for (const auto &stTable : astTables)
  {
    clstrError = Raw_Create(stTable.clstrTable, stTable.pfFill);
    if (!clstrError.isEmpty())
    {
      // Leaves no half schema behind and no transaction open on the
      // connection; the message of the failing table is what counts.
      pclSqlDriver->rollbackTransaction();
      return clstrError;
    }
  }
  if (!pclSqlDriver->commitTransaction())
  {
    // The text is taken before the rollback, which could replace the driver's last error. A failed
    // commit can leave the transaction open, so it is ended explicitly.
    clstrError = tr("%1 %2").arg(m_clstrCreatePrefix, pclSqlDriver->lastError().text());
    pclSqlDriver->rollbackTransaction();
    return clstrError;
  }
  return QString();
}

// Does not check the connection itself; callers do that first.
QString CSQLcreate::Raw_Exec(const QString &clstrStatement)
{
  if (clstrStatement.isEmpty())
    return tr("%1 Error in statement!").arg(m_clstrCreatePrefix);
  if (!m_pclQuery->exec(clstrStatement))
    return tr("%1 %2").arg(m_clstrCreatePrefix, m_pclQuery->lastError().text());
  m_pclQuery->finish();
  return QString();
}

// Each step runs only while no error is set, so the index is tried only once its table exists, and
// the first error is the one returned.
QString CSQLcreate::CreateTable_Measurement(quint32 ulLocationNr)
{
  QString clstrError = Raw_CheckOpen();
  if (clstrError.isEmpty())
    clstrError = Raw_Create(SqlTable_Measurement(ulLocationNr), SqlColumns_Measurement);
  if (clstrError.isEmpty())
    clstrError = CreateIndex_Measurement(ulLocationNr);
  return clstrError;
}

// CSQLadd::Rebuild_MeasureHour calls this right after dropping the table and keeps the returned
// text as its own last error.
QString CSQLcreate::CreateTable_MeasureHour(quint32 ulLocationNr)
{
  QString clstrError = Raw_CheckOpen();
  if (clstrError.isEmpty())
    clstrError = Raw_Create(SqlTable_MeasureHour(ulLocationNr), SqlColumns_MeasureHour);
  if (clstrError.isEmpty())
    clstrError = CreateIndex_MeasureHour(ulLocationNr);
  return clstrError;
}

// Index names share one namespace within an SQLite database, so the location number has to be part
// of the name. The column compared for equality comes first, then the range and sort columns,
// which lets SQLite read the rows in order without sorting.
QString CSQLcreate::CreateIndex_Measurement(quint32 ulLocationNr)
{
  const QString clstrError = Raw_CheckOpen();
  if (!clstrError.isEmpty())
    return clstrError;
  // Every read of the table selects one assignment and a time range, in the
  // order of time and counter (browsing, replay, search, time tree).
  return Raw_Exec(m_pclDriver->CreateIndex(
      QStringLiteral("Measurement_%1_Index").arg(ulLocationNr), SqlTable_Measurement(ulLocationNr),
      {QStringLiteral("AssignRecordNr"), QStringLiteral("MeasureTime"), QStringLiteral("MeasureCounter")}));
}

// The Hour part keeps the name apart from the measurement index: location 3 has
// Measurement_3_Index and Measurement_3_Hour_Index.
QString CSQLcreate::CreateIndex_MeasureHour(quint32 ulLocationNr)
{
  const QString clstrError = Raw_CheckOpen();
  if (!clstrError.isEmpty())
    return clstrError;
  // The day walk of the time tree asks once per day.
  return Raw_Exec(m_pclDriver->CreateIndex(QStringLiteral("Measurement_%1_Hour_Index").arg(ulLocationNr),
                                           SqlTable_MeasureHour(ulLocationNr),
                                           {QStringLiteral("MeasureRecord"), QStringLiteral("MeasureHour")}));
}

// Each table is upgraded in a transaction of its own. After a failure the remaining tables are
// left alone and the finished ones stay upgraded; a repeated call passes over those.
QString CSQLcreate::Upgrade_Location_Keys()
{
  QString clstrError = Raw_CheckOpen();
  using FillFn = void (*)(CSqlColumnList &);
  const std::pair<QString, FillFn> astTables[] = {{SqlTable_RecordCfg(), SqlColumns_RecordCfg},
                                                  {SqlTable_EventCfg(), SqlColumns_EventCfg},
                                                  {SqlTable_AssignRecord(), SqlColumns_AssignRecord},
                                                  {SqlTable_AssignEvent(), SqlColumns_AssignEvent}};
  for (const auto &[clstrTable, pfFill] : astTables)
    if (clstrError.isEmpty())
      clstrError = Raw_Upgrade_Location_Key(clstrTable, pfFill);
  return clstrError;
}

namespace
{
// Must name the same tables as the list in Upgrade_Location_Keys. A table named only here would be
// reported as needing an upgrade that never comes.
const QStringList &LocationKeyedTables()
{
  static const QStringList clstrl = {SqlTable_RecordCfg(), SqlTable_EventCfg(), SqlTable_AssignRecord(),
                                     SqlTable_AssignEvent()};
  return clstrl;
}
} // namespace

// A table that does not exist gives no rows and no error, so both flags stay false. The tables
// therefore have to exist before an upgrade.
QString CSQLcreate::Raw_Read_LocationKey(const QString &clstrTable, bool &bLocationColumn, bool &bLocationKey)
{
  bLocationColumn = false;
  bLocationKey = false;
  if (!m_pclQuery->exec(QStringLiteral("PRAGMA table_info(%1);").arg(clstrTable)))
    return tr("%1 %2").arg(m_clstrCreatePrefix, m_pclQuery->lastError().text());
  while (m_pclQuery->next())
    if (m_pclQuery->value(1).toString() == QLatin1String("LocationNr"))
    {
      bLocationColumn = true;
      // Field 5 of table_info is the column's position in the primary key, counted from 1, and 0
      // for a column outside it. A LocationNr that is second in the key reads 2.
      bLocationKey = m_pclQuery->value(5).toInt() > 0;
    }
  m_pclQuery->finish();
  return QString();
}

// Only reads. False can mean that nothing is to be done or that the check failed, so the caller
// must look at clstrError too.
bool CSQLcreate::Needs_Upgrade_Location_Keys(QString &clstrError)
{
  clstrError = Raw_CheckOpen();
  if (!clstrError.isEmpty())
    return false;
  for (const QString &clstrTable : LocationKeyedTables())
  {
    bool bLocationColumn = false;
    bool bLocationKey = false;
    clstrError = Raw_Read_LocationKey(clstrTable, bLocationColumn, bLocationKey);
    if (!clstrError.isEmpty())
      return false;
    // A table that has the column but not in its key needs the upgrade as well.
    if (!bLocationKey)
      return true;
  }
  return false;
}

// SQLite cannot change the primary key of an existing table, so a new table is filled, the old one
// dropped and the new one renamed. Apart from LocationNr, every current column must already exist
// in the old table, or the copy fails.
QString CSQLcreate::Raw_Upgrade_Location_Key(const QString &clstrTable, void (*pfFill)(CSqlColumnList &))
{
  bool bLocationColumn = false;
  bool bLocationKey = false;
  const QString clstrRead = Raw_Read_LocationKey(clstrTable, bLocationColumn, bLocationKey);
  if (!clstrRead.isEmpty())
    return clstrRead;
  if (bLocationKey)
    return QString();

  QSqlDriver *pclSqlDriver = m_pclDriver->driver();
  if (!pclSqlDriver->beginTransaction())
    return tr("%1 %2").arg(m_clstrCreatePrefix, pclSqlDriver->lastError().text());
  const QString clstrNew = clstrTable + QStringLiteral("_Upgrade");
  CSqlColumnList clColumns;
  pfFill(clColumns);
  QStringList clNames;
  for (const StructSqlColumn &stColumn : std::as_const(clColumns))
    clNames.append(stColumn.clstrName);
  // Joined before the replacement below, so the INSERT list keeps the plain name while the SELECT
  // list reads Site.LocationNr. The anchored pattern matches only that exact column name.
  const QString clstrNames = clNames.join(QLatin1String(", "));
  // A configuration stored before it was known by its location served every
  // location alike: each location keeps a copy (location 0 when there is none).
  clNames.replaceInStrings(QRegularExpression(QStringLiteral("^LocationNr$")), QStringLiteral("Site.LocationNr"));
  // Without the column, the old rows are crossed with the locations: 4 rows and locations 1, 2 and
  // 7 give 12 rows. With no location stored, Site is the single row 0 and the 4 rows stay 4. With
  // the column present, rows are copied one to one.
  const QString clstrSource =
      bLocationColumn ? clstrTable
                      : QStringLiteral("%1, (SELECT LocationNr FROM %2 UNION SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM "
                                       "%2)) AS Site")
                            .arg(clstrTable, SqlTable_Location());
  QString clstrError = Raw_Create(clstrNew, pfFill);
  if (clstrError.isEmpty())
    clstrError = Raw_Exec(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4;")
            .arg(clstrNew, clstrNames, bLocationColumn ? clstrNames : clNames.join(QLatin1String(", ")), clstrSource));
  if (clstrError.isEmpty())
    clstrError = Raw_Exec(m_pclDriver->DropTable(clstrTable));
  if (clstrError.isEmpty())
    clstrError = Raw_Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(clstrNew, clstrTable));
  if (clstrError.isEmpty() && !pclSqlDriver->commitTransaction())
    clstrError = tr("%1 %2").arg(m_clstrCreatePrefix, pclSqlDriver->lastError().text());
  // Reached by a failure of any step above, the commit included. The rollback brings the old table
  // back and removes the half-built one.
  if (!clstrError.isEmpty())
    pclSqlDriver->rollbackTransaction();
  return clstrError;
}

// Checks only the pointers; a closed connection shows up as the error of the failed statement.
QString CSQLcreate::DropTable(const QString &clstrTable)
{
  if (!m_pclDriver || !m_pclQuery)
    return tr("%1: No valid database!").arg(m_clstrDropPrefix);
  const QString clstrStatement = m_pclDriver->DropTable(clstrTable);
  if (clstrStatement.isEmpty())
    return tr("%1 Error in statement!").arg(m_clstrDropPrefix);
  if (!m_pclQuery->exec(clstrStatement))
    return tr("%1 %2").arg(m_clstrDropPrefix, m_pclQuery->lastError().text());
  m_pclQuery->finish();
  return QString();
}
