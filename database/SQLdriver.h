// The measurement database connection and the statement builders that write
// every SQL text of the database layer. A builder only returns text (and the
// values to bind with it); running a statement is the caller's business.
#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <limits>

class QSqlQuery;

// Bits 7..0 of StructSqlColumn::ulFlags.
enum EnumSqlType : quint32
{
  SqlType_Invalid = 0,
  SqlType_UInt32 = 1,
  SqlType_UInt64 = 2,
  SqlType_Int32 = 3,
  SqlType_Int64 = 4,
  SqlType_Time = 5, // signed 64-bit, same handling as SqlType_Int64
  SqlType_Text = 6,
  SqlType_Blob = 7,
};

constexpr quint32 SqlFlag_TypeMask = 0x000000FFu;
constexpr quint32 SqlFlag_NotNull = 0x80000000u;
constexpr quint32 SqlFlag_PrimaryKey = 0x40000000u;
constexpr quint32 SqlFlag_Unique = 0x20000000u;

// A BLOB always holds one record frame: anything shorter than a frame header
// or longer than the largest frame is refused when it is bound.
constexpr int SqlBlob_MinBytes = 8;
constexpr int SqlBlob_MaxBytes = 131072;

// Bound of a range that is left open.
constexpr qint64 SqlNoBound = std::numeric_limits<qint64>::min();

// One column of a table; a table's list holds its columns in table order.
struct StructSqlColumn
{
  QString clstrName;
  quint32 ulFlags = 0;

  quint32 Type() const { return ulFlags & SqlFlag_TypeMask; }
};

using CSqlColumnList = QList<StructSqlColumn>;

// A statement whose values are not all part of its text: every text and
// BLOB value is a '?' placeholder, bound from clBind in order. Integers are
// written into the text. An empty text means the statement cannot be built.
struct StructSqlStatement
{
  QString clstrText;
  QVariantList clBind;

  bool IsEmpty() const { return clstrText.isEmpty(); }
};

// Unsigned 64-bit values (code 2) are stored as the signed 64-bit integer of
// the same bits: SQLite integers are signed, and a larger literal or an
// unsigned QVariant would turn into a lossy REAL. Read them back with this.
quint64 Sql_ToU64(const QVariant &clValue, bool *pbOk = nullptr);

// The database connection (its QSqlDatabase part) together with the builders.
// Value sequences are QVariantLists: one value per used column in column
// order, of the column's type (integers of any width that fit, QString or
// QByteArray UTF-8 for texts, QByteArray for BLOBs). A value of the wrong kind
// or out of range makes the statement unbuildable. Table and column names
// must be plain identifiers ([A-Za-z_][A-Za-z0-9_]*); any other name makes
// the statement unbuildable too, so no name can change what a statement does.
class CSQLdriver : public QObject, public QSqlDatabase
{
  Q_OBJECT
public:
  explicit CSQLdriver(const QSqlDatabase &clDatabase);
  ~CSQLdriver() override;

  // Writing statements.
  virtual QString CreateTable(const QString &clstrTable, const CSqlColumnList &clColumns, bool bRowidTable) const = 0;
  virtual StructSqlStatement AddRow(const QString &clstrTable, const CSqlColumnList &clColumns,
                                    const QVariantList &clValues) const = 0;
  // Prepares clQuery with named placeholders and binds one value per column.
  // Does not execute it.
  virtual bool AddRow_Prepared(QSqlQuery &clQuery, const QString &clstrTable, const CSqlColumnList &clColumns,
                               const QVariantList &clValues) const = 0;
  // The same, replacing the row that has the same primary key (a stored
  // configuration whose content changed).
  virtual bool ReplaceRow_Prepared(QSqlQuery &clQuery, const QString &clstrTable, const CSqlColumnList &clColumns,
                                   const QVariantList &clValues) const = 0;
  virtual QString DropTable(const QString &clstrTable) const = 0;

  // Existence tests: one row with the column UniquePresent (0 or 1).
  virtual QString IsUnique(const QString &clstrTable, const QString &clstrColumn, quint64 ullValue) const = 0;
  virtual QString IsUniqueInRange(const QString &clstrTable, const QString &clstrColumn, qint64 llLow,
                                  qint64 llHigh) const = 0;
  virtual QString UniqueAndInRange(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey,
                                   const QString &clstrColumn, qint64 llLow, qint64 llHigh) const = 0;

  // Time histograms: rows of MeasureTime (bucket start) and, with bWithCount,
  // Number.
  virtual QString HistgramTime(const QString &clstrTable, const QString &clstrColumn, qint64 tFrom, qint64 tTo,
                               qint64 llBucket, bool bWithCount) const = 0;
  virtual QString IsUniqueHistgramTime(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey,
                                       const QString &clstrColumn, qint64 tFrom, qint64 tTo, qint64 llBucket,
                                       bool bWithCount) const = 0;

  // Maximum and minimum. llLow/llHigh may be SqlNoBound; pclConditions may be
  // null (no conditions).
  virtual StructSqlStatement GetMax_Where(const QString &clstrTable, const QString &clstrColumn,
                                          const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                          const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                          const QVariantList &clValues) const = 0;
  // An empty key column selects the whole table.
  virtual QString GetMax(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKeyColumn,
                         qint64 llKey) const = 0;
  virtual StructSqlStatement GetMin_Where(const QString &clstrTable, const QString &clstrColumn,
                                          const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                          const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                          const QVariantList &clValues) const = 0;
  // One row with mintime and maxtime.
  virtual QString GetTime_MinMax(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKeyColumn,
                                 qint64 llKey) const = 0;

  virtual QString ChangeValue(const QString &clstrTable, const QString &clstrColumn, qint64 llValue,
                              const QString &clstrKeyColumn, qint64 llKey) const = 0;
  // UPDATE of one column in the rows that match every masked condition; a
  // mask that selects no column gives no statement.
  virtual StructSqlStatement ChangeValue_Where(const QString &clstrTable, const QString &clstrColumn, qint64 llValue,
                                               const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                               const QVariantList &clValues) const = 0;
  virtual QString GetValue(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKeyColumn,
                           qint64 llKey) const = 0;

  // Row lists. pclColumns null selects every column (SELECT *); otherwise
  // ulSelectMask picks the columns and must pick at least one.
  virtual StructSqlStatement GetList(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulSelectMask,
                                     const QString &clstrOrderColumn, bool bDescending,
                                     const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                     const QVariantList &clValues) const = 0;
  virtual StructSqlStatement GetList_Range(const QString &clstrTable, const CSqlColumnList *pclColumns,
                                           quint32 ulSelectMask, quint32 ulLimit, quint32 ulOffset,
                                           const QString &clstrOrderColumn, bool bDescending,
                                           const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                           const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                           const QVariantList &clValues) const = 0;
  virtual QString GetList_Limit(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulSelectMask,
                                const QString &clstrOrderColumn, bool bDescending, const QString &clstrRangeColumn,
                                qint64 llLow, qint64 llHigh, quint32 ulLimit, quint32 ulOffset) const = 0;

  // Paging in the order (clstrColumn1, clstrColumn2), both integer columns:
  // forward the rows after the position (llPos1, llPos2) whose clstrColumn1
  // is at most llBound, ascending; backward the rows before it whose
  // clstrColumn1 is at least llBound, descending. ulLimit 0: no limit.
  virtual StructSqlStatement GetList_Page(const QString &clstrTable, const CSqlColumnList *pclColumns,
                                          quint32 ulSelectMask, quint32 ulLimit, const QString &clstrColumn1,
                                          const QString &clstrColumn2, qint64 llPos1, qint64 llPos2, qint64 llBound,
                                          bool bForward, const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                          const QVariantList &clValues) const = 0;

  // An index over the named columns of a table, left alone when one of that
  // name exists.
  virtual QString CreateIndex(const QString &clstrIndex, const QString &clstrTable,
                              const QStringList &clColumns) const = 0;

  // pclColumns null or mask 0 deletes every row.
  virtual StructSqlStatement DeleteRows(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulMask,
                                        const QVariantList &clValues) const = 0;

  // Bit of the first column named like each name (case-sensitive); a null
  // name ends the list early, an unknown one adds nothing.
  virtual quint32 ColumnMask(const CSqlColumnList &clColumns, const QStringList &clNames) const;
  // Bit of every column that is not a BLOB.
  virtual quint32 ColumnMask_NoBlob(const CSqlColumnList &clColumns) const;

  // Prepares clQuery with the statement, binds its values and runs it. False
  // for an empty statement or when preparing or running fails (the query's
  // last error then tells why).
  static bool Exec(QSqlQuery &clQuery, const StructSqlStatement &stStatement);
};
