/*
 * Puts deferred texts together at read time by recursion: Text() tests for a number, then for a
 * plain text, and otherwise fills the placeholders of the looked-up phrase with the results of the
 * values' own Text().
 */
#include "DeferredText.h"

#include "CountText.h"
#include "ShownNumbers.h"

#include <QCoreApplication>

CDeferredText::CDeferredText(const char *pszContext, const char *pszSource, const QList<CDeferredText> &clValues)
    : m_pszContext(pszContext), m_pszSource(pszSource), m_clValues(clValues)
{
}

CDeferredText CDeferredText::Number(double dValue, char cFormat, int iPrecision)
{
  CDeferredText clText;
  clText.m_bNumber = true;
  clText.m_dNumber = dValue;
  clText.m_cFormat = cFormat;
  clText.m_iPrecision = iPrecision;
  return clText;
}

CDeferredText CDeferredText::Counted(const char *pszContext, const char *pszSource, quint64 ullCount,
                                     const QList<CDeferredText> &clValues)
{
  CDeferredText clText(pszContext, pszSource, clValues);
  clText.m_bCounted = true;
  clText.m_ullCount = ullCount;
  return clText;
}

QString CDeferredText::Text() const
{
  if (m_bNumber)
    return Shown_Number(m_dNumber, m_cFormat, m_iPrecision);
  if (!m_pszSource)
    return m_clstrPlain;
  // A null context is tested first, so a layout is taken as UTF-8 as it stands and m_bCounted has
  // no say.
  const QString clstrTemplate = !m_pszContext ? QString::fromUtf8(m_pszSource)
                                : m_bCounted  ? Count_Translate(m_pszContext, m_pszSource, m_ullCount)
                                              : QCoreApplication::translate(m_pszContext, m_pszSource);
  QString clstrOut;
  clstrOut.reserve(clstrTemplate.size() + 32);
  for (qsizetype i = 0; i < clstrTemplate.size(); ++i)
  {
    const QChar c = clstrTemplate.at(i);
    if (c == QLatin1Char('%') && i + 1 < clstrTemplate.size())
    {
      // digitValue() is -1 for a non-digit, so this, %0 and a number without a value leave the
      // percent sign in the text. One digit is read: %12 gives value 1 and then a 2.
      const int iNumber = clstrTemplate.at(i + 1).digitValue();
      if (iNumber >= 1 && iNumber <= m_clValues.size())
      {
        clstrOut += m_clValues.at(iNumber - 1).Text();
        ++i;
        continue;
      }
    }
    clstrOut += c;
  }
  return clstrOut;
}
