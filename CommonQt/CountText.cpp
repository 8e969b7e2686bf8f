#include "CountText.h"

#include <QCoreApplication>
#include <climits>

QString Count_Translate(const char *pszContext, const char *pszSource, quint64 ullCount, const char *pszComment)
{
  if (ullCount <= quint64(INT_MAX))
    return QCoreApplication::translate(pszContext, pszSource, pszComment, int(ullCount));
  const int iForm = int(1000000000u + ullCount % 1000000000u);
  QString clstrText = QCoreApplication::translate(pszContext, pszSource, pszComment, iForm);
  return clstrText.replace(QString::number(iForm), QString::number(ullCount));
}
