// Creates and drops the tables of the measurement database. Every operation
// returns an empty text on success and the error message otherwise.
#pragma once

#include "SQLdriver.h"

#include <QObject>
#include <QString>

class QSqlQuery;

class CSQLcreate : public QObject
{
  Q_OBJECT
public:
  explicit CSQLcreate(CSQLdriver *pclDriver, QObject *pclParent = nullptr);
  ~CSQLcreate() override;
  CSQLcreate(const CSQLcreate &) = delete;
  CSQLcreate &operator=(const CSQLcreate &) = delete;

  // The ten fixed tables of a new database, in one transaction. On failure
  // the transaction is rolled back, so no table of the call remains.
  QString CreateTables();
  // The two tables of one location with their indexes; no transaction of
  // their own.
  QString CreateTable_Measurement(quint32 ulLocationNr);
  QString CreateTable_MeasureHour(quint32 ulLocationNr);
  // The indexes of one location's tables, for tables made without them.
  // Existing indexes are kept.
  QString CreateIndex_Measurement(quint32 ulLocationNr);
  QString CreateIndex_MeasureHour(quint32 ulLocationNr);
  // Succeeds when the table does not exist.
  QString DropTable(const QString &clstrTable);

  // A database made when jobs, event assignments and their configurations
  // were known by their number alone gets the key of number and location,
  // its rows kept. Empty when done or not needed.
  QString Upgrade_Location_Keys();
  // True when Upgrade_Location_Keys would rewrite a table. clstrError is set
  // when the tables cannot be read.
  bool Needs_Upgrade_Location_Keys(QString &clstrError);

private:
  QString Raw_CheckOpen() const;
  QString Raw_Create(const QString &clstrTable, void (*pfFill)(CSqlColumnList &));
  QString Raw_Exec(const QString &clstrStatement);
  QString Raw_Upgrade_Location_Key(const QString &clstrTable, void (*pfFill)(CSqlColumnList &));
  QString Raw_Read_LocationKey(const QString &clstrTable, bool &bLocationColumn, bool &bLocationKey);

  CSQLdriver *m_pclDriver;
  QString m_clstrCreatePrefix;
  QString m_clstrDropPrefix;
  QSqlQuery *m_pclQuery;
};
