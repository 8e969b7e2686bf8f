#include "SQLdriver_Sqlite.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{
// Names are written into statements as they are, so only plain identifiers
// are accepted.
bool Raw_IsName(const QString &clstrName)
{
  if (clstrName.isEmpty())
    return false;
  for (int i = 0; i < clstrName.size(); ++i)
  {
    const char16_t c = clstrName[i].unicode();
    const bool bLetter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool bDigit = c >= u'0' && c <= u'9';
    if (!bLetter && !(bDigit && i > 0))
      return false;
  }
  return true;
}

// An empty name stands for "none" where a builder allows it.
bool Raw_IsNameOrEmpty(const QString &clstrName)
{
  return clstrName.isEmpty() || Raw_IsName(clstrName);
}

bool Raw_IsUnsignedType(int iType)
{
  return iType == QMetaType::UInt || iType == QMetaType::ULongLong || iType == QMetaType::ULong ||
         iType == QMetaType::UShort || iType == QMetaType::UChar;
}

bool Raw_IsSignedType(int iType)
{
  return iType == QMetaType::Int || iType == QMetaType::LongLong || iType == QMetaType::Long ||
         iType == QMetaType::Short || iType == QMetaType::Char || iType == QMetaType::SChar;
}

// The integer held by clValue when it lies in [llMin, llMax]. Texts, floating
// point and null values are not integers here: a caller never means them.
bool Raw_Integer(const QVariant &clValue, qint64 llMin, qint64 llMax, qint64 &llOut)
{
  bool bOk = false;
  const int iType = clValue.typeId();
  if (Raw_IsUnsignedType(iType))
  {
    const quint64 ullValue = clValue.toULongLong(&bOk);
    if (!bOk || llMax < 0 || ullValue > quint64(llMax) || (llMin > 0 && ullValue < quint64(llMin)))
      return false;
    llOut = qint64(ullValue);
    return true;
  }
  if (Raw_IsSignedType(iType))
  {
    const qint64 llValue = clValue.toLongLong(&bOk);
    if (!bOk || llValue < llMin || llValue > llMax)
      return false;
    llOut = llValue;
    return true;
  }
  return false;
}

// What a statement carries for one value: an integer written into its text,
// or a text or BLOB to bind.
struct StructValue
{
  bool bInteger = false;
  qint64 llInteger = 0;
  QVariant clBind;
};

bool Raw_Convert(quint32 ulType, const QVariant &clValue, StructValue &stOut)
{
  constexpr qint64 llMin64 = std::numeric_limits<qint64>::min();
  constexpr qint64 llMax64 = std::numeric_limits<qint64>::max();
  stOut = StructValue();
  switch (ulType)
  {
  case SqlType_UInt32:
    stOut.bInteger = true;
    return Raw_Integer(clValue, 0, 0xFFFFFFFFll, stOut.llInteger);
  case SqlType_UInt64:
    // Same bits as a signed number (see Sql_ToU64); callers also keep signed
    // markers such as SqlNoBound in these columns.
    stOut.bInteger = true;
    if (Raw_IsUnsignedType(clValue.typeId()))
    {
      bool bOk = false;
      stOut.llInteger = qint64(clValue.toULongLong(&bOk));
      return bOk;
    }
    return Raw_Integer(clValue, llMin64, llMax64, stOut.llInteger);
  case SqlType_Int32:
    stOut.bInteger = true;
    return Raw_Integer(clValue, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                       stOut.llInteger);
  case SqlType_Int64:
  case SqlType_Time:
    stOut.bInteger = true;
    return Raw_Integer(clValue, llMin64, llMax64, stOut.llInteger);
  case SqlType_Text:
    // A missing text is stored as the empty text, never as NULL (a null
    // QString would bind as NULL).
    if (!clValue.isValid())
      stOut.clBind = QVariant(QString(QLatin1String("")));
    else if (clValue.typeId() == QMetaType::QString)
    {
      const QString clstrText = clValue.toString();
      stOut.clBind = QVariant(clstrText.isNull() ? QString(QLatin1String("")) : clstrText);
    }
    else if (clValue.typeId() == QMetaType::QByteArray)
      stOut.clBind = QVariant(QString::fromUtf8(clValue.toByteArray()));
    else
      return false;
    return true;
  case SqlType_Blob:
    if (clValue.typeId() != QMetaType::QByteArray)
      return false;
    stOut.clBind = clValue;
    return true;
  default:
    return false;
  }
}

// Text of one value inside a statement: integers as decimal, texts as a
// placeholder with the value bound. BLOBs never appear in statement texts.
bool Raw_ValueText(quint32 ulType, const QVariant &clValue, QString &clstrText, QVariantList &clBind)
{
  if (ulType == SqlType_Blob)
    return false;
  StructValue stValue;
  if (!Raw_Convert(ulType, clValue, stValue))
    return false;
  if (stValue.bInteger)
  {
    clstrText += QString::number(stValue.llInteger);
  }
  else
  {
    clstrText += QLatin1Char('?');
    clBind.append(stValue.clBind);
  }
  return true;
}

// Number of columns of a list that a mask selects.
int Raw_MaskedCount(const CSqlColumnList *pclColumns, quint32 ulMask)
{
  if (!pclColumns)
    return 0;
  int iCount = 0;
  const int iSize = qMin(int(pclColumns->size()), 32);
  for (int i = 0; i < iSize; ++i)
  {
    if (ulMask & (1u << i))
      ++iCount;
  }
  return iCount;
}

// Appends " WHERE c=v" / " AND c=v" for every masked column, taking the values
// from clValues; bHasWhere tells that a WHERE clause is already written. The
// value sequence must hold exactly one value per masked column.
bool Raw_Conditions(const CSqlColumnList *pclColumns, quint32 ulMask, const QVariantList &clValues, bool bHasWhere,
                    QString &clstrText, QVariantList &clBind)
{
  if (clValues.size() != Raw_MaskedCount(pclColumns, ulMask))
    return false;
  if (!pclColumns)
    return true;
  int iValue = 0;
  const int iSize = qMin(int(pclColumns->size()), 32);
  for (int i = 0; i < iSize; ++i)
  {
    if (!(ulMask & (1u << i)))
      continue;
    const StructSqlColumn &stColumn = (*pclColumns)[i];
    if (!Raw_IsName(stColumn.clstrName))
      return false;
    clstrText += bHasWhere ? QLatin1String(" AND ") : QLatin1String(" WHERE ");
    bHasWhere = true;
    clstrText += stColumn.clstrName;
    clstrText += QLatin1Char('=');
    if (!Raw_ValueText(stColumn.Type(), clValues[iValue++], clstrText, clBind))
      return false;
  }
  return true;
}

bool Raw_BoundGiven(qint64 llBound)
{
  return llBound != SqlNoBound;
}

// "SELECT a,b FROM t" or "SELECT * FROM t".
bool Raw_SelectPart(const QString &clstrTable, const CSqlColumnList *pclColumns, quint32 ulSelectMask,
                    QString &clstrText)
{
  if (!Raw_IsName(clstrTable))
    return false;
  clstrText = QStringLiteral("SELECT ");
  if (!pclColumns)
  {
    clstrText += QLatin1Char('*');
  }
  else
  {
    bool bFirst = true;
    const int iSize = qMin(int(pclColumns->size()), 32);
    for (int i = 0; i < iSize; ++i)
    {
      if (!(ulSelectMask & (1u << i)))
        continue;
      const QString &clstrName = (*pclColumns)[i].clstrName;
      if (!Raw_IsName(clstrName))
        return false;
      if (!bFirst)
        clstrText += QLatin1Char(',');
      clstrText += clstrName;
      bFirst = false;
    }
    if (bFirst)
      return false; // nothing selected
  }
  clstrText += QLatin1String(" FROM ") + clstrTable;
  return true;
}

// Range clause of the list builders: " WHERE c >= a", " WHERE c BETWEEN a AND b", ...
// Returns whether a clause was written.
bool Raw_ListRange(const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh, QString &clstrText)
{
  if (clstrRangeColumn.isEmpty())
    return false;
  const bool bLow = Raw_BoundGiven(llLow);
  const bool bHigh = Raw_BoundGiven(llHigh);
  if (bLow && bHigh && llLow == llHigh)
    clstrText += QStringLiteral(" WHERE %1 = %2").arg(clstrRangeColumn).arg(llLow);
  else if (bLow && bHigh)
    clstrText += QStringLiteral(" WHERE %1 BETWEEN %2 AND %3").arg(clstrRangeColumn).arg(llLow).arg(llHigh);
  else if (bLow)
    clstrText += QStringLiteral(" WHERE %1 >= %2").arg(clstrRangeColumn).arg(llLow);
  else if (bHigh)
    clstrText += QStringLiteral(" WHERE %1 <= %2").arg(clstrRangeColumn).arg(llHigh);
  else
    return false;
  return true;
}

void Raw_Order(const QString &clstrOrderColumn, bool bDescending, QString &clstrText)
{
  if (clstrOrderColumn.isEmpty())
    return;
  clstrText += QLatin1String(" ORDER BY ") + clstrOrderColumn;
  if (bDescending)
    clstrText += QLatin1String(" DESC");
}

void Raw_Limit(quint32 ulLimit, quint32 ulOffset, QString &clstrText)
{
  if (ulLimit == 0)
    return;
  clstrText += QStringLiteral(" LIMIT %1").arg(ulLimit);
  if (ulOffset != 0)
    clstrText += QStringLiteral(" OFFSET %1").arg(ulOffset);
}

StructSqlStatement Raw_MinMax_Where(const char *pszFunction, const QString &clstrTable, const QString &clstrColumn,
                                    const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                    const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                    const QVariantList &clValues)
{
  StructSqlStatement stStatement;
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn) || !Raw_IsNameOrEmpty(clstrRangeColumn))
    return {};
  QString clstrText = QStringLiteral("SELECT %1(%2) FROM %3").arg(QLatin1String(pszFunction), clstrColumn, clstrTable);
  if (!Raw_Conditions(pclConditions, ulConditionMask, clValues, false, clstrText, stStatement.clBind))
    return {};
  const bool bConditions = Raw_MaskedCount(pclConditions, ulConditionMask) > 0;
  const bool bLow = Raw_BoundGiven(llLow);
  const bool bHigh = Raw_BoundGiven(llHigh);
  if (!clstrRangeColumn.isEmpty() && (bLow || bHigh))
  {
    clstrText += bConditions ? QLatin1String(" AND") : QLatin1String(" WHERE");
    if (bLow && bHigh && llLow == llHigh)
      clstrText += QStringLiteral(" %1 = %2").arg(clstrRangeColumn).arg(llLow);
    else if (bLow && bHigh)
      clstrText += QStringLiteral(" %1 >= %2 AND  %1 <= %3").arg(clstrRangeColumn).arg(llLow).arg(llHigh);
    else if (bLow)
      clstrText += QStringLiteral(" %1 >= %2").arg(clstrRangeColumn).arg(llLow);
    else
      clstrText += QStringLiteral(" %1 <= %2").arg(clstrRangeColumn).arg(llHigh);
  }
  stStatement.clstrText = clstrText;
  return stStatement;
}

// "WHERE c = a" style texts of the single-value builders; an empty key
// column leaves the WHERE out.
QString Raw_KeyClause(const QString &clstrKeyColumn, qint64 llKey)
{
  if (clstrKeyColumn.isEmpty())
    return QString();
  return QStringLiteral(" WHERE %1 = %2").arg(clstrKeyColumn).arg(llKey);
}

// INSERT (or INSERT OR REPLACE) with a named placeholder per column, every
// value bound by position. A query that holds this very statement from its
// last row, and did not fail, runs it again with new values: compiling it
// for every measurement of an import cost as much as storing the row.
bool Raw_Prepared_Row(QSqlQuery &clQuery, const char *pszVerb, const QString &clstrTable,
                      const CSqlColumnList &clColumns, const QVariantList &clValues)
{
  if (!Raw_IsName(clstrTable) || clValues.size() != clColumns.size())
    return false;
  QStringList clPlaceholders;
  for (const StructSqlColumn &stColumn : clColumns)
  {
    if (!Raw_IsName(stColumn.clstrName))
      return false;
    clPlaceholders.append(QLatin1Char(':') + stColumn.clstrName);
  }
  const QString clstrText = QStringLiteral("%1 %2 VALUES (").arg(QLatin1String(pszVerb), clstrTable) +
                            clPlaceholders.join(QLatin1String(", ")) + ')';
  const bool bPrepared = clQuery.lastQuery() == clstrText && !clQuery.lastError().isValid();
  if (!bPrepared && !clQuery.prepare(clstrText))
    return false;
  for (int i = 0; i < clColumns.size(); ++i)
  {
    const quint32 ulType = clColumns[i].Type();
    StructValue stValue;
    if (!Raw_Convert(ulType, clValues[i], stValue))
      return false;
    switch (ulType)
    {
    case SqlType_UInt32:
      clQuery.bindValue(i, QVariant(uint(stValue.llInteger)), QSql::In);
      break;
    case SqlType_Int32:
      clQuery.bindValue(i, QVariant(int(stValue.llInteger)), QSql::In);
      break;
    case SqlType_UInt64:
    case SqlType_Int64:
    case SqlType_Time:
      clQuery.bindValue(i, QVariant(qlonglong(stValue.llInteger)), QSql::In);
      break;
    case SqlType_Text:
      clQuery.bindValue(i, stValue.clBind, QSql::In);
      break;
    case SqlType_Blob:
    {
      const qsizetype iSize = stValue.clBind.toByteArray().size();
      if (iSize < SqlBlob_MinBytes || iSize > SqlBlob_MaxBytes)
        return false;
      clQuery.bindValue(i, stValue.clBind, QSql::In | QSql::Binary);
      break;
    }
    default:
      return false;
    }
  }
  return true;
}
} // namespace

CSQLdriver_Sqlite::CSQLdriver_Sqlite(const QString &clstrConnection)
    : CSQLdriver(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrConnection))
{
}

QString CSQLdriver_Sqlite::CreateTable(const QString &clstrTable, const CSqlColumnList &clColumns,
                                       bool bRowidTable) const
{
  if (clColumns.isEmpty() || !Raw_IsName(clstrTable))
    return QString();
  QStringList clParts;
  QStringList clKeys;
  for (const StructSqlColumn &stColumn : clColumns)
    if ((stColumn.ulFlags & SqlFlag_PrimaryKey) && !stColumn.clstrName.isEmpty())
      clKeys.append(stColumn.clstrName);
  // Several key columns make one key of them all.
  const bool bCompositeKey = clKeys.size() > 1;
  for (const StructSqlColumn &stColumn : clColumns)
  {
    const quint32 ulType = stColumn.Type();
    if (ulType < SqlType_UInt32 || ulType > SqlType_Blob)
      return QString();
    if (stColumn.clstrName.isEmpty())
      continue;
    if (!Raw_IsName(stColumn.clstrName))
      return QString();
    QString clstrPart = stColumn.clstrName;
    if (ulType == SqlType_Text)
      clstrPart += QLatin1String(" TEXT");
    else if (ulType == SqlType_Blob)
      clstrPart += QLatin1String(" BLOB");
    else
      clstrPart += QLatin1String(" INTEGER");
    if (stColumn.ulFlags & SqlFlag_NotNull)
      clstrPart += QLatin1String(" NOT NULL");
    if ((stColumn.ulFlags & SqlFlag_PrimaryKey) && !bCompositeKey)
      clstrPart += QLatin1String(" PRIMARY KEY");
    else if (stColumn.ulFlags & SqlFlag_Unique)
      clstrPart += QLatin1String(" UNIQUE");
    clParts.append(clstrPart);
  }
  if (bCompositeKey)
    clParts.append(QStringLiteral("PRIMARY KEY (%1)").arg(clKeys.join(QLatin1String(", "))));
  return QStringLiteral("CREATE TABLE %1(").arg(clstrTable) + clParts.join(QLatin1String(", ")) +
         (bRowidTable ? QLatin1String(");") : QLatin1String(") WITHOUT ROWID;"));
}

StructSqlStatement CSQLdriver_Sqlite::AddRow(const QString &clstrTable, const CSqlColumnList &clColumns,
                                             const QVariantList &clValues) const
{
  if (!Raw_IsName(clstrTable) || clValues.size() != clColumns.size())
    return {};
  StructSqlStatement stStatement;
  QString clstrText = QStringLiteral("INSERT INTO %1 VALUES (").arg(clstrTable);
  for (int i = 0; i < clColumns.size(); ++i)
  {
    if (i > 0)
      clstrText += QLatin1String(", ");
    if (!Raw_ValueText(clColumns[i].Type(), clValues[i], clstrText, stStatement.clBind))
      return {};
  }
  stStatement.clstrText = clstrText + QLatin1Char(')');
  return stStatement;
}

bool CSQLdriver_Sqlite::AddRow_Prepared(QSqlQuery &clQuery, const QString &clstrTable, const CSqlColumnList &clColumns,
                                        const QVariantList &clValues) const
{
  return Raw_Prepared_Row(clQuery, "INSERT INTO", clstrTable, clColumns, clValues);
}

bool CSQLdriver_Sqlite::ReplaceRow_Prepared(QSqlQuery &clQuery, const QString &clstrTable,
                                            const CSqlColumnList &clColumns, const QVariantList &clValues) const
{
  return Raw_Prepared_Row(clQuery, "INSERT OR REPLACE INTO", clstrTable, clColumns, clValues);
}

QString CSQLdriver_Sqlite::DropTable(const QString &clstrTable) const
{
  if (!Raw_IsName(clstrTable))
    return QString();
  return QStringLiteral("DROP TABLE IF EXISTS %1;").arg(clstrTable);
}

QString CSQLdriver_Sqlite::IsUnique(const QString &clstrTable, const QString &clstrColumn, quint64 ullValue) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn))
    return QString();
  // Same bits as the stored value of an unsigned 64-bit column.
  return QStringLiteral("SELECT EXISTS (SELECT %1 FROM %2 WHERE %1 = %3 ) AS UniquePresent;")
      .arg(clstrColumn, clstrTable, QString::number(qint64(ullValue)));
}

QString CSQLdriver_Sqlite::IsUniqueInRange(const QString &clstrTable, const QString &clstrColumn, qint64 llLow,
                                           qint64 llHigh) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn))
    return QString();
  return QStringLiteral("SELECT EXISTS (SELECT %1 FROM %2 WHERE %1 >= %3 AND %1 <= %4 ) AS UniquePresent;")
      .arg(clstrColumn, clstrTable, QString::number(llLow), QString::number(llHigh));
}

QString CSQLdriver_Sqlite::UniqueAndInRange(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey,
                                            const QString &clstrColumn, qint64 llLow, qint64 llHigh) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrKeyColumn) || !Raw_IsName(clstrColumn))
    return QString();
  return QStringLiteral("SELECT EXISTS (SELECT %1 FROM %2 WHERE %3 = %4 AND %1 >= %5 AND %1 <= %6 ) AS UniquePresent;")
      .arg(clstrColumn, clstrTable, clstrKeyColumn, QString::number(llKey), QString::number(llLow),
           QString::number(llHigh));
}

QString CSQLdriver_Sqlite::HistgramTime(const QString &clstrTable, const QString &clstrColumn, qint64 tFrom, qint64 tTo,
                                        qint64 llBucket, bool bWithCount) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn))
    return QString();
  const QString clstrRange = QStringLiteral(" WHERE %1 >= %2 AND %1 <= %3 GROUP by 1 ORDER BY 1")
                                 .arg(clstrColumn, QString::number(tFrom), QString::number(tTo));
  if (!bWithCount && llBucket == 1)
    return QStringLiteral("SELECT %1 AS MeasureTime FROM %2").arg(clstrColumn, clstrTable) + clstrRange;
  return QStringLiteral("SELECT cast( round(%1/%2)*%2 as int) AS MeasureTime%3 FROM %4")
             .arg(clstrColumn, QString::number(llBucket),
                  bWithCount ? QLatin1String(", count(*) AS Number") : QLatin1String(""), clstrTable) +
         clstrRange;
}

QString CSQLdriver_Sqlite::IsUniqueHistgramTime(const QString &clstrTable, const QString &clstrKeyColumn, qint64 llKey,
                                                const QString &clstrColumn, qint64 tFrom, qint64 tTo, qint64 llBucket,
                                                bool bWithCount) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrKeyColumn) || !Raw_IsName(clstrColumn))
    return QString();
  const QString clstrWhere =
      QStringLiteral(" WHERE %1 = %2 AND %3 >= %4 AND %3 <= %5 GROUP by 1 ORDER BY 1")
          .arg(clstrKeyColumn, QString::number(llKey), clstrColumn, QString::number(tFrom), QString::number(tTo));
  if (!bWithCount && llBucket == 1)
    return QStringLiteral("SELECT %1 AS MeasureTime FROM %2").arg(clstrColumn, clstrTable) + clstrWhere;
  return QStringLiteral("SELECT cast( round(%1/%2)*%2 as int) AS MeasureTime%3 FROM %4")
             .arg(clstrColumn, QString::number(llBucket),
                  bWithCount ? QLatin1String(", count(*) AS Number") : QLatin1String(""), clstrTable) +
         clstrWhere;
}

StructSqlStatement CSQLdriver_Sqlite::GetMax_Where(const QString &clstrTable, const QString &clstrColumn,
                                                   const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                                   const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                                   const QVariantList &clValues) const
{
  return Raw_MinMax_Where("MAX", clstrTable, clstrColumn, clstrRangeColumn, llLow, llHigh, pclConditions,
                          ulConditionMask, clValues);
}

QString CSQLdriver_Sqlite::GetMax(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKeyColumn,
                                  qint64 llKey) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn) || !Raw_IsNameOrEmpty(clstrKeyColumn))
    return QString();
  return QStringLiteral("SELECT MAX(%1) FROM %2").arg(clstrColumn, clstrTable) + Raw_KeyClause(clstrKeyColumn, llKey) +
         QLatin1Char(';');
}

StructSqlStatement CSQLdriver_Sqlite::GetMin_Where(const QString &clstrTable, const QString &clstrColumn,
                                                   const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                                   const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                                   const QVariantList &clValues) const
{
  return Raw_MinMax_Where("MIN", clstrTable, clstrColumn, clstrRangeColumn, llLow, llHigh, pclConditions,
                          ulConditionMask, clValues);
}

QString CSQLdriver_Sqlite::GetTime_MinMax(const QString &clstrTable, const QString &clstrColumn,
                                          const QString &clstrKeyColumn, qint64 llKey) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn) || !Raw_IsNameOrEmpty(clstrKeyColumn))
    return QString();
  return QStringLiteral("SELECT MIN(%1) AS mintime, MAX(%1) AS maxtime FROM %2").arg(clstrColumn, clstrTable) +
         Raw_KeyClause(clstrKeyColumn, llKey) + QLatin1Char(';');
}

QString CSQLdriver_Sqlite::ChangeValue(const QString &clstrTable, const QString &clstrColumn, qint64 llValue,
                                       const QString &clstrKeyColumn, qint64 llKey) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn) || !Raw_IsName(clstrKeyColumn))
    return QString();
  return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5;")
      .arg(clstrTable, clstrColumn, QString::number(llValue), clstrKeyColumn, QString::number(llKey));
}

StructSqlStatement CSQLdriver_Sqlite::ChangeValue_Where(const QString &clstrTable, const QString &clstrColumn,
                                                        qint64 llValue, const CSqlColumnList *pclConditions,
                                                        quint32 ulConditionMask, const QVariantList &clValues) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn) || !pclConditions ||
      Raw_MaskedCount(pclConditions, ulConditionMask) == 0)
    return {};
  StructSqlStatement stStatement;
  QString clstrText = QStringLiteral("UPDATE %1 SET %2 = %3").arg(clstrTable, clstrColumn, QString::number(llValue));
  if (!Raw_Conditions(pclConditions, ulConditionMask, clValues, false, clstrText, stStatement.clBind))
    return {};
  stStatement.clstrText = clstrText;
  return stStatement;
}

QString CSQLdriver_Sqlite::GetValue(const QString &clstrTable, const QString &clstrColumn,
                                    const QString &clstrKeyColumn, qint64 llKey) const
{
  if (!Raw_IsName(clstrTable) || !Raw_IsName(clstrColumn) || !Raw_IsName(clstrKeyColumn))
    return QString();
  return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4;")
      .arg(clstrColumn, clstrTable, clstrKeyColumn, QString::number(llKey));
}

StructSqlStatement CSQLdriver_Sqlite::GetList(const QString &clstrTable, const CSqlColumnList *pclColumns,
                                              quint32 ulSelectMask, const QString &clstrOrderColumn, bool bDescending,
                                              const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                              const QVariantList &clValues) const
{
  StructSqlStatement stStatement;
  QString clstrText;
  if (!Raw_IsNameOrEmpty(clstrOrderColumn) || !Raw_SelectPart(clstrTable, pclColumns, ulSelectMask, clstrText))
    return {};
  if (!Raw_Conditions(pclConditions, ulConditionMask, clValues, false, clstrText, stStatement.clBind))
    return {};
  Raw_Order(clstrOrderColumn, bDescending, clstrText);
  stStatement.clstrText = clstrText;
  return stStatement;
}

StructSqlStatement CSQLdriver_Sqlite::GetList_Range(const QString &clstrTable, const CSqlColumnList *pclColumns,
                                                    quint32 ulSelectMask, quint32 ulLimit, quint32 ulOffset,
                                                    const QString &clstrOrderColumn, bool bDescending,
                                                    const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh,
                                                    const CSqlColumnList *pclConditions, quint32 ulConditionMask,
                                                    const QVariantList &clValues) const
{
  StructSqlStatement stStatement;
  QString clstrText;
  if (!Raw_IsNameOrEmpty(clstrOrderColumn) || !Raw_IsNameOrEmpty(clstrRangeColumn) ||
      !Raw_SelectPart(clstrTable, pclColumns, ulSelectMask, clstrText))
    return {};
  const bool bRange = Raw_ListRange(clstrRangeColumn, llLow, llHigh, clstrText);
  if (!Raw_Conditions(pclConditions, ulConditionMask, clValues, bRange, clstrText, stStatement.clBind))
    return {};
  Raw_Order(clstrOrderColumn, bDescending, clstrText);
  Raw_Limit(ulLimit, ulOffset, clstrText);
  stStatement.clstrText = clstrText;
  return stStatement;
}

QString CSQLdriver_Sqlite::GetList_Limit(const QString &clstrTable, const CSqlColumnList *pclColumns,
                                         quint32 ulSelectMask, const QString &clstrOrderColumn, bool bDescending,
                                         const QString &clstrRangeColumn, qint64 llLow, qint64 llHigh, quint32 ulLimit,
                                         quint32 ulOffset) const
{
  QString clstrText;
  if (!Raw_IsNameOrEmpty(clstrOrderColumn) || !Raw_IsNameOrEmpty(clstrRangeColumn) ||
      !Raw_SelectPart(clstrTable, pclColumns, ulSelectMask, clstrText))
    return QString();
  Raw_ListRange(clstrRangeColumn, llLow, llHigh, clstrText);
  Raw_Order(clstrOrderColumn, bDescending, clstrText);
  Raw_Limit(ulLimit, ulOffset, clstrText);
  return clstrText;
}

StructSqlStatement CSQLdriver_Sqlite::GetList_Page(const QString &clstrTable, const CSqlColumnList *pclColumns,
                                                   quint32 ulSelectMask, quint32 ulLimit, const QString &clstrColumn1,
                                                   const QString &clstrColumn2, qint64 llPos1, qint64 llPos2,
                                                   qint64 llBound, bool bForward, const CSqlColumnList *pclConditions,
                                                   quint32 ulConditionMask, const QVariantList &clValues) const
{
  StructSqlStatement stStatement;
  QString clstrText;
  if (!Raw_IsName(clstrColumn1) || !Raw_IsName(clstrColumn2) ||
      !Raw_SelectPart(clstrTable, pclColumns, ulSelectMask, clstrText))
    return {};
  if (!Raw_Conditions(pclConditions, ulConditionMask, clValues, false, clstrText, stStatement.clBind))
    return {};
  // Written as a range on the first column plus a filter, so that an index
  // over (conditions, first column) serves it.
  const bool bConditions = Raw_MaskedCount(pclConditions, ulConditionMask) > 0;
  const QLatin1String clstrBefore(bForward ? ">" : "<");
  const QLatin1String clstrOrEqual(bForward ? ">=" : "<=");
  const QLatin1String clstrOther(bForward ? "<=" : ">=");
  clstrText += bConditions ? QLatin1String(" AND ") : QLatin1String(" WHERE ");
  clstrText += QStringLiteral("%1 %2 %3 AND %1 %4 %5 AND (%1 %6 %3 OR %7 %6 %8)")
                   .arg(clstrColumn1, clstrOrEqual, QString::number(llPos1), clstrOther, QString::number(llBound),
                        clstrBefore, clstrColumn2, QString::number(llPos2));
  clstrText += QStringLiteral(" ORDER BY %1%3, %2%3")
                   .arg(clstrColumn1, clstrColumn2, bForward ? QLatin1String("") : QLatin1String(" DESC"));
  Raw_Limit(ulLimit, 0, clstrText);
  stStatement.clstrText = clstrText;
  return stStatement;
}

QString CSQLdriver_Sqlite::CreateIndex(const QString &clstrIndex, const QString &clstrTable,
                                       const QStringList &clColumns) const
{
  if (!Raw_IsName(clstrIndex) || !Raw_IsName(clstrTable) || clColumns.isEmpty())
    return QString();
  for (const QString &clstrColumn : clColumns)
  {
    if (!Raw_IsName(clstrColumn))
      return QString();
  }
  return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3);")
      .arg(clstrIndex, clstrTable, clColumns.join(QLatin1Char(',')));
}

StructSqlStatement CSQLdriver_Sqlite::DeleteRows(const QString &clstrTable, const CSqlColumnList *pclColumns,
                                                 quint32 ulMask, const QVariantList &clValues) const
{
  if (!Raw_IsName(clstrTable))
    return {};
  // A mask that selects no column of the list is a caller's mistake; reading
  // it as "no condition" would empty the table.
  if (pclColumns && ulMask != 0 && Raw_MaskedCount(pclColumns, ulMask) == 0)
    return {};
  StructSqlStatement stStatement;
  QString clstrText = QStringLiteral("DELETE FROM %1").arg(clstrTable);
  if (!Raw_Conditions(pclColumns, ulMask, clValues, false, clstrText, stStatement.clBind))
    return {};
  stStatement.clstrText = clstrText;
  return stStatement;
}
