#include "SQLdriver.h"

#include <QSqlQuery>

quint64 Sql_ToU64(const QVariant &clValue, bool *pbOk)
{
  bool bOk = false;
  const qint64 llValue = clValue.toLongLong(&bOk);
  if (pbOk)
    *pbOk = bOk;
  return bOk ? quint64(llValue) : 0;
}

CSQLdriver::CSQLdriver(const QSqlDatabase &clDatabase) : QObject(nullptr), QSqlDatabase(clDatabase) {}

CSQLdriver::~CSQLdriver() = default;

quint32 CSQLdriver::ColumnMask(const CSqlColumnList &clColumns, const QStringList &clNames) const
{
  quint32 ulMask = 0;
  for (const QString &clstrName : clNames)
  {
    if (clstrName.isNull())
      break;
    const int iCount = qMin(int(clColumns.size()), 32);
    for (int i = 0; i < iCount; ++i)
    {
      if (clColumns[i].clstrName == clstrName)
      {
        ulMask |= 1u << i;
        break;
      }
    }
  }
  return ulMask;
}

quint32 CSQLdriver::ColumnMask_NoBlob(const CSqlColumnList &clColumns) const
{
  quint32 ulMask = 0;
  const int iCount = qMin(int(clColumns.size()), 32);
  for (int i = 0; i < iCount; ++i)
  {
    if (clColumns[i].Type() != SqlType_Blob)
      ulMask |= 1u << i;
  }
  return ulMask;
}

bool CSQLdriver::Exec(QSqlQuery &clQuery, const StructSqlStatement &stStatement)
{
  if (stStatement.IsEmpty())
    return false;
  if (!clQuery.prepare(stStatement.clstrText))
    return false;
  for (int i = 0; i < stStatement.clBind.size(); ++i)
  {
    const QVariant &clValue = stStatement.clBind[i];
    if (clValue.typeId() == QMetaType::QByteArray)
      clQuery.bindValue(i, clValue, QSql::In | QSql::Binary);
    else
      clQuery.bindValue(i, clValue, QSql::In);
  }
  return clQuery.exec();
}
