#include "RecorderStatusTranslation.h"

#include "CatalogueFile.h"
#include "CountText.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace
{
// A text of the recorder, translated under the recorder's own context so it
// shares the recorder's translation.
struct StructPhrase
{
  QByteArray clContext;
  QByteArray clSource;
  QByteArray clComment;  // disambiguation; empty for none
  bool bCounted = false; // a counted text: its %n picks the form
  QString Translated(quint64 ullCount = 0) const
  {
    const char *pszComment = clComment.isEmpty() ? nullptr : clComment.constData();
    if (bCounted)
      return Count_Translate(clContext.constData(), clSource.constData(), ullCount, pszComment);
    return QCoreApplication::translate(clContext.constData(), clSource.constData(), pszComment);
  }
};

// A text made only of values ("%1%2") holds nothing to translate and would
// match anything.
bool HasWords(const QString &clstrSource)
{
  static const QRegularExpression clPlaceholder(QStringLiteral("%[\\dn]"));
  const QString clstrLiteral = QString(clstrSource).remove(clPlaceholder);
  return std::any_of(clstrLiteral.cbegin(), clstrLiteral.cend(), [](QChar c) { return c.isLetter(); });
}

// The recorder's texts as the build collects them from its sources, in the
// catalogue format (":/Ondavis/RecorderTexts.ts", translations empty): the
// status a recorder sends is made of these.
QList<StructPhrase> ReadPhrases()
{
  QList<StructPhrase> clPhrases;
  QList<StructCatalogueMessage> clMessages;
  const QString clstrError = Catalogue_Read(QStringLiteral(":/Ondavis/RecorderTexts.ts"), clMessages);
  if (!clstrError.isEmpty())
    qWarning("The recorder's texts can not be read, its status is shown as it comes: %s", qUtf8Printable(clstrError));
  for (const StructCatalogueMessage &stMessage : std::as_const(clMessages))
    if (HasWords(stMessage.clstrSource))
      clPhrases.append({stMessage.clstrContext.toUtf8(), stMessage.clstrSource.toUtf8(),
                        stMessage.clstrComment.toUtf8(), stMessage.bNumerus});
  return clPhrases;
}

const QList<StructPhrase> &Phrases()
{
  static const QList<StructPhrase> s_clPhrases = ReadPhrases();
  return s_clPhrases;
}

// A phrase as a pattern: its text literally, each %n a capture. A value at the
// start or right after another stands for a tag, a time or a count (no
// spaces); one at the end runs to the end of its part of the line (";" joins
// parts); one in between is anything within the line.
struct StructPattern
{
  const StructPhrase *pstPhrase = nullptr;
  QRegularExpression clExpression;
  // The phrase as a whole text, each value anything: a value of another
  // phrase (the reason of a refusal) is read as one phrase or none.
  QRegularExpression clWhole;
  QList<int> clNumbers;   // the digit of each capture's %1 to %9 in order, 0 for the count (%n)
  qsizetype iLiteral = 0; // characters of fixed text: the longer phrase wins
  bool bLeadingValue = false;
};

QList<StructPattern> BuildPatterns()
{
  static const QRegularExpression clPlaceholder(QStringLiteral("%([\\dn])"));
  QList<StructPattern> clPatterns;
  for (const StructPhrase &stPhrase : Phrases())
  {
    const QString clstrSource = QString::fromUtf8(stPhrase.clSource);
    StructPattern stPattern;
    stPattern.pstPhrase = &stPhrase;
    QString clstrRegex;
    QString clstrWhole;
    qsizetype iPosition = 0;
    bool bAfterValue = true; // the start counts as after a value
    QRegularExpressionMatchIterator clIt = clPlaceholder.globalMatch(clstrSource);
    while (clIt.hasNext())
    {
      const QRegularExpressionMatch clMatch = clIt.next();
      const QString clstrLiteral = clstrSource.mid(iPosition, clMatch.capturedStart() - iPosition);
      if (!clstrLiteral.isEmpty())
        bAfterValue = false;
      clstrRegex += QRegularExpression::escape(clstrLiteral);
      clstrWhole += QRegularExpression::escape(clstrLiteral);
      stPattern.iLiteral += clstrLiteral.size();
      if (clMatch.capturedStart() == 0)
        stPattern.bLeadingValue = true;
      iPosition = clMatch.capturedEnd();
      // A count is digits, wherever it stands.
      if (clMatch.captured(1) == QLatin1String("n"))
      {
        clstrWhole += QStringLiteral("(\\d+)");
        clstrRegex += QStringLiteral("(\\d+)");
        stPattern.clNumbers.append(0);
        bAfterValue = true;
        continue;
      }
      // A leading value takes all it can ("a receiver" before " 7 is left
      // out"), the others the least.
      clstrWhole += clMatch.capturedStart() == 0 || iPosition == clstrSource.size() ? QStringLiteral("(.*)")
                                                                                    : QStringLiteral("(.*?)");
      if (bAfterValue)
        clstrRegex += QStringLiteral("(\\S*?)");
      else if (iPosition == clstrSource.size())
        clstrRegex += QStringLiteral("([^;\\n]*)");
      else
        clstrRegex += QStringLiteral("(.*?)");
      stPattern.clNumbers.append(clMatch.captured(1).toInt());
      bAfterValue = true;
    }
    const QString clstrTail = clstrSource.mid(iPosition);
    clstrRegex += QRegularExpression::escape(clstrTail);
    stPattern.iLiteral += clstrTail.size();
    stPattern.clExpression.setPattern(clstrRegex);
    stPattern.clExpression.optimize();
    stPattern.clWhole.setPattern(
        QRegularExpression::anchoredPattern(clstrWhole + QRegularExpression::escape(clstrTail)));
    stPattern.clWhole.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    stPattern.clWhole.optimize();
    clPatterns.append(stPattern);
  }
  std::stable_sort(clPatterns.begin(), clPatterns.end(),
                   [](const StructPattern &a, const StructPattern &b) { return a.iLiteral > b.iLiteral; });
  return clPatterns;
}

const QList<StructPattern> &Patterns()
{
  static const QList<StructPattern> s_clPatterns = BuildPatterns();
  return s_clPatterns;
}

// %n of the translation replaced by the values, in one pass so that a value
// holding "%1" stays as it came.
QString Fill(const QString &clstrTemplate, const QList<int> &clNumbers, const QStringList &clstrlValues)
{
  QString clstrOut;
  clstrOut.reserve(clstrTemplate.size() + 32);
  for (qsizetype i = 0; i < clstrTemplate.size(); ++i)
  {
    const QChar c = clstrTemplate.at(i);
    if (c == QLatin1Char('%') && i + 1 < clstrTemplate.size() && clstrTemplate.at(i + 1).isDigit())
    {
      const int iIndex = int(clNumbers.indexOf(clstrTemplate.at(i + 1).digitValue()));
      if (iIndex >= 0)
      {
        clstrOut += clstrlValues.at(iIndex);
        ++i;
        continue;
      }
    }
    clstrOut += c;
  }
  return clstrOut;
}

struct StructFound
{
  qsizetype iStart;
  qsizetype iEnd;
  QString clstrText;
};
} // namespace

namespace
{
QString Raw_Translate(const QString &clstrText);
QString Raw_Translate_Value(const QString &clstrValue);
} // namespace

QString RecorderStatus_Translate(const QString &clstrText)
{
  if (clstrText.isEmpty())
    return clstrText;
  // Hundreds of locations show the same few texts again at every update:
  // each text is matched once per language. The language is told by the
  // translation of the longest phrase and the default locale.
  thread_local QHash<QString, QString> s_clCache;
  thread_local QString s_clstrLanguage;
  const QString clstrLanguage = QLocale().name() + QLatin1Char('|') +
                                (Patterns().isEmpty() ? QString() : Patterns().first().pstPhrase->Translated());
  if (clstrLanguage != s_clstrLanguage || s_clCache.size() > 4096)
  {
    s_clCache.clear();
    s_clstrLanguage = clstrLanguage;
  }
  const auto it = s_clCache.constFind(clstrText);
  if (it != s_clCache.cend())
    return *it;
  const QString clstrShown = Raw_Translate(clstrText);
  s_clCache.insert(clstrText, clstrShown);
  return clstrShown;
}

namespace
{
QString Raw_Translate_Whole(const StructPattern &stPattern, const QRegularExpressionMatch &clMatch)
{
  // A value may hold a phrase of its own (the reason of a refusal): it is
  // shorter than the text, so this ends.
  QStringList clstrlValues;
  for (int i = 1; i <= clMatch.lastCapturedIndex(); ++i)
    clstrlValues.append(Raw_Translate_Value(clMatch.captured(i)));
  // A counted phrase takes the form of the count it came with.
  const qsizetype iCount = stPattern.clNumbers.indexOf(0);
  bool bCount = true;
  const quint64 ullCount = iCount >= 0 ? clMatch.captured(int(iCount) + 1).toULongLong(&bCount) : 0;
  if (!bCount) // beyond any count the recorder keeps: shown as it came
    return clMatch.captured(0);
  return Fill(stPattern.pstPhrase->Translated(ullCount), stPattern.clNumbers, clstrlValues);
}

// A value of a phrase: the phrase it is as a whole, the outer one first
// ("job '%1': %2" around "%1 measurement points, ..."): a phrase that begins
// with its own text before one that begins with a value. Else the phrases
// found inside it.
QString Raw_Translate_Value(const QString &clstrValue)
{
  if (clstrValue.isEmpty())
    return clstrValue;
  for (const bool bLeadingValue : {false, true})
    for (const StructPattern &stPattern : Patterns())
    {
      if (stPattern.bLeadingValue != bLeadingValue)
        continue;
      const QRegularExpressionMatch clMatch = stPattern.clWhole.match(clstrValue);
      if (clMatch.hasMatch())
        return Raw_Translate_Whole(stPattern, clMatch);
    }
  return Raw_Translate(clstrValue);
}

QString Raw_Translate(const QString &clstrText)
{
  const QList<StructPattern> &s_clPatterns = Patterns();

  // Longer phrases first; a part of the text once taken is not looked at
  // again, so "Error: job '%2': %3!" does not swallow a longer phrase.
  QList<StructFound> clFound;
  for (const StructPattern &stPattern : s_clPatterns)
  {
    QRegularExpressionMatchIterator clIt = stPattern.clExpression.globalMatch(clstrText);
    while (clIt.hasNext())
    {
      const QRegularExpressionMatch clMatch = clIt.next();
      const qsizetype iStart = clMatch.capturedStart();
      const qsizetype iEnd = clMatch.capturedEnd();
      if (iEnd == iStart)
        continue;
      const bool bOverlap =
          std::any_of(clFound.cbegin(), clFound.cend(),
                      [&](const StructFound &stOther) { return iStart < stOther.iEnd && stOther.iStart < iEnd; });
      if (bOverlap)
        continue;
      clFound.append({iStart, iEnd, Raw_Translate_Whole(stPattern, clMatch)});
    }
  }
  if (clFound.isEmpty())
    return clstrText;
  std::sort(clFound.begin(), clFound.end(),
            [](const StructFound &a, const StructFound &b) { return a.iStart < b.iStart; });
  QString clstrOut;
  qsizetype iPosition = 0;
  for (const StructFound &stFound : clFound)
  {
    clstrOut += QStringView(clstrText).mid(iPosition, stFound.iStart - iPosition);
    clstrOut += stFound.clstrText;
    iPosition = stFound.iEnd;
  }
  clstrOut += QStringView(clstrText).mid(iPosition);
  return clstrOut;
}
} // namespace

QString RecorderStatus_TagText(const QString &clstrTag)
{
  static const struct
  {
    const char *pszTag;
    const char *pszText;
  } s_astTags[] = {
      {"INFO", QT_TRANSLATE_NOOP("QModelDevices", "info")},
      {"WARNING", QT_TRANSLATE_NOOP("QModelDevices", "warning")},
      {"ERROR", QT_TRANSLATE_NOOP("QModelDevices", "error")},
      {"GET", QT_TRANSLATE_NOOP("QModelDevices", "get")},
      {"SEND", QT_TRANSLATE_NOOP("QModelDevices", "send")},
      {"CONNECTING", QT_TRANSLATE_NOOP("QModelDevices", "connecting")},
      {"WORK", QT_TRANSLATE_NOOP("QModelDevices", "work")},
  };
  for (const auto &stTag : s_astTags)
    if (clstrTag.compare(QLatin1String(stTag.pszTag), Qt::CaseInsensitive) == 0)
      return QCoreApplication::translate("QModelDevices", stTag.pszText);
  return clstrTag.toLower();
}
