// The SQLite dialect of the statement builders, on Qt's QSQLITE driver.
#pragma once

#include "SQLdriver.h"

// Declares the SQLite form of the statements that CSQLget and other users of CSQLdriver ask for.
// Most builders return SQL without running it: a plain QString where the arguments are names and
// integers, a StructSqlStatement where a value list comes along. The two _Prepared methods differ,
// taking the caller's QSqlQuery and reporting success as a bool. Column lists travel with 32-bit
// masks that pick columns from them, so names, masks and values have to come from the same list.
// All builders are const, and a caller runs their result itself, as CSQLget does through
// CSQLdriver::Exec.
class CSQLdriver_Sqlite : public CSQLdriver
{
  Q_OBJECT
public:
  // Adds a QSQLITE connection under clstrConnection (Qt's default connection
  // when none is given). An earlier connection of the same name is replaced,
  // so give every database that may be open at once its own name.
  explicit CSQLdriver_Sqlite(const QString &clstrConnection = QLatin1String(QSqlDatabase::defaultConnection));

  QString CreateTable(const QString &clstrTable, const CSqlColumnList &clColumns, bool bRowidTable) const override;
  StructSqlStatement AddRow(const QString &clstrTable, const CSqlColumnList &clColumns,
                            const QVariantList &clValues) const override;
  bool AddRow_Prepared(QSqlQuery &clQuery, const QString &clstrTable, const CSqlColumnList &clColumns,
                       const QVariantList &clValues) const override;
  bool ReplaceRow_Prepared(QSqlQuery &clQuery, const QString &clstrTable, const CSqlColumnList &clColumns,
                           const QVariantList &clValues) const override;
  QString DropTable(const QString &clstrTable) const override;
  // SQLite integers are signed 64-bit, so a ullValue above 9223372036854775807 has no integer
  // literal of the same value there.
  QString IsUnique(const QString &clstrTable, const QString &clstrColumn, quint64 ullValue) const override;
  QString IsUniqueInRange(const QString &clstrTable, const QString &clstrColumn, qint64 llLow,
                          qint64 llHigh) const override;
  // CSQLget asks this once per day and reads the first result column as an integer, where 0 means
  // that the key has nothing in the range.
  QString UniqueAndInRange(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey,
                           const QString &clstrColumn, qint64 llLow, qint64 llHigh) const override;
  QString HistgramTime(const QString &clstrTable, const QString &clstrColumn, qint64 tFrom, qint64 tTo, qint64 llBucket,
                       bool bWithCount) const override;
  // CSQLget reads the first result column as milliseconds since the epoch. It may pass SqlNoBound
  // for tFrom and tTo, when a whole record is wanted.
  QString IsUniqueHistgramTime(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey,
                               const QString &clstrColumn, qint64 tFrom, qint64 tTo, qint64 llBucket,
                               bool bWithCount) const override;
  // An empty clstrRangeColumn goes together with SqlNoBound for both ends. CSQLget reads the
  // answer from the first column and takes NULL there as "no row matched", so the result must keep
  // that form.
  StructSqlStatement GetMax_Where(const QString &clstrTable, const QString &clstrColumn,
                                  const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                  const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                  const QVariantList &clValues) const override;
  QString GetMax(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKeyColumn,
                 qint64 llKey) const override;
  StructSqlStatement GetMin_Where(const QString &clstrTable, const QString &clstrColumn,
                                  const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                  const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                  const QVariantList &clValues) const override;
  // The minimum has to stay the first result column and the maximum the second, since CSQLget
  // reads them by position.
  QString GetTime_MinMax(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKeyColumn,
                         qint64 llKey) const override;
  StructSqlStatement ChangeValue_Where(const QString &clstrTable, const QString &clstrColumn, qint64 llValue,
                                       const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                       const QVariantList &clValues) const override;
  QString ChangeValue(const QString &clstrTable, const QString &clstrColumn, qint64 llValue,
                      const QString &clstrKeyColumn, qint64 llKey) const override;
  QString GetValue(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKeyColumn,
                   qint64 llKey) const override;
  StructSqlStatement GetList(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulSelectMask,
                             const QString &clstrOrderColumn, bool bDescending, const CSqlColumnList *pclConditions,
                             quint32 ulConditionMask, const QVariantList &clValues) const override;
  // The limit and offset follow the select mask here, but come last in GetList_Limit. All are
  // integers, so the compiler does not report a swapped argument.
  StructSqlStatement GetList_Range(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulSelectMask,
                                   quint32 ulLimit, quint32 ulOffset, const QString &clstrOrderColumn, bool bDescending,
                                   const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                   const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                   const QVariantList &clValues) const override;
  // Takes no condition list and so has no values to bind, which is why plain text is enough as the
  // result.
  QString GetList_Limit(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulSelectMask,
                        const QString &clstrOrderColumn, bool bDescending, const QString &clstrRangeColumn,
                        qint64 llLow, qint64 llHigh, quint32 ulLimit, quint32 ulOffset) const override;
  // Continues from a position made of two column values instead of a row offset. CSQLget passes
  // the measurement time and its counter as llPos1 and llPos2.
  StructSqlStatement GetList_Page(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulSelectMask,
                                  quint32 ulLimit, const QString &clstrColumn1, const QString &clstrColumn2,
                                  qint64 llPos1, qint64 llPos2, qint64 llBound, bool bForward,
                                  const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                  const QVariantList &clValues) const override;
  QString CreateIndex(const QString &clstrIndex, const QString &clstrTable,
                      const QStringList &clColumns) const override;
  StructSqlStatement DeleteRows(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulMask,
                                const QVariantList &clValues) const override;
};
