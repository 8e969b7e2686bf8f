#include "RecorderStatusTranslation.h"

#include <QCoreApplication>
#include <QList>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace
{
struct StructPhrase
{
  const char *pszContext;
  const char *pszSource;
};

// The recorder's phrases that reach its status text, under the recorder's
// own contexts so they share its translations.
const StructPhrase s_astPhrases[] = {
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Failed to write into file '%2': '%3'")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult",
                       "%1%2 records were not saved: the recorder produced them faster than they could be written")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1%2 records were not saved while writing was paused")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Internal error: No file configuration given configured!")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Can not open file for writing: '%2': '%3'")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Failed to delete '%2': '%3'")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "and %1 more files failed.")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Info: Avaible disk space is low: %2")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Info: Low disk space: deleted %2 files (%3 hours from %4 to %5, %6).")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1%2 No file is deleted for disk space.")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Warning: The free space of the record folder '%2' can not be read; no "
                                             "file is deleted for disk space.")},
    {"CLocalSettings",
     QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'MinDiskSpace' is %1, the record folder's volume holds only %2!")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Info: Removed %2 files that held only their header: %3")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "Error: File transmission: Unsupported usDataSize %1.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Error: File transmission: LocalCfg to big.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "File transmission: Segment not expected.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "File transmission: CRC error")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Internal error!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Internal can not start!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Sync object failed")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Internal network class error")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "TCP-Server error: <%1>")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1The Temporary job is running.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "The defined job on SDR is sleeping, ")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1 jobs on SDR are sleeping.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Jobs: Run: %2")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Jobs: Run: -")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "; No SDR:")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "; Failed:")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "; Waiting:")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1The defined job is running.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1All %2 jobs are running.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1No job is defined")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "(Status: Missing SDR:")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "(Status: Without job:")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: No SDR driver found!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Driver '%2', can not loaded!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Driver '%2', not the expected functions present!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Driver '%2', is not compatible (%3)!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Driver '%2', is not loaded!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Driver '%2', %3!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Driver '%2' (%3), Can not add device (%4)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: '%2:%3': Job '%4' names SDR %5, but this receiver is SDR %6!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: '%2:%3': Can not create SDR driver record configuration '%4'!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Driver not loaded!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Unsupported job type: %2!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: '%2:%3': Job '%4' can not run: %5!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Error: Uploaded device configuration refused, the recorder keeps its own: %2")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "job '%1': the receiver's driver refuses it: %2")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: '%2:%3': Can not start record '%4' (Return: %5)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Error: '%2:%3': Permanently disabled job: Can not start '%4' (Return: %5)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: '%2:%3': Can not stop record '%4' (Return: %5)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Info: Missing device configuration file:\n'%2'.\nPlease start Ondavis.exe, connect and "
                       "select a SDR, use above button 'New Job' and store with 'Save' button at right top.")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Warning: Can not open device configuration file:\n'%2':\nReason: "
                                            "'%3',\nRestarting and generating default configuration.")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Device configuration file is a basic generation file!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Warning: Unexpected data (%2) in device configuration file")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Can not read device configuration file (%2)!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: job '%2': %3!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: job '%2': Invalid period: '%3'!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: job '%2': Old unsupported Trigger: '%3'!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: job '%2': Unknown Trigger: '%3'!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: '%2:%3': Can not start record, mismatch in record information!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: '%2:%3': Can not start record, SDR not found or present!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "Error: File transmission: Unsupported file type %1.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1File transmission: Can not save '%2'")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP(
         "COndavisScheduler",
         "%1Warning: %2 driver results and %3 driver events were dropped, the recorder can not keep up!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Warning: %2 results were late or dropped; the longest gap was %3 ms "
                                            "where the job '%4' plans a result every %5 ms!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Results late or dropped since the start: %2")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Error: Misformatted file (%2)! (Cfg:%3)")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Error: Device configuration file belongs to another location (%2); this recorder is location "
                       "'%3' (%4)! Connect a viewer to this recorder and save its jobs again.")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Double event assignment (%1)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Event assign to unknown Event configuration (%1)!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Event assign to unknown SDR (%1)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Event assign to unknown assigned job assignment (%1)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Event assignment without a trigger window (%1)!")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Event assignment without a trigger period (%1)!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Event does not assign SDR (%1)!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "Error: Event does not assign assign record (%1)!")},
};

// A phrase as a pattern: its text literally, each %n a capture. A value at the
// start or right after another stands for a tag, a time or a count (no
// spaces); one at the end runs to the end of its part of the line (";" joins
// parts); one in between is anything within the line.
struct StructPattern
{
  const StructPhrase *pstPhrase = nullptr;
  QRegularExpression clExpression;
  QList<int> clNumbers;   // %n of each capture, in order
  qsizetype iLiteral = 0; // characters of fixed text: the longer phrase wins
};

QList<StructPattern> BuildPatterns()
{
  static const QRegularExpression clPlaceholder(QStringLiteral("%(\\d)"));
  QList<StructPattern> clPatterns;
  for (const StructPhrase &stPhrase : s_astPhrases)
  {
    const QString clstrSource = QString::fromUtf8(stPhrase.pszSource);
    StructPattern stPattern;
    stPattern.pstPhrase = &stPhrase;
    QString clstrRegex;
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
      stPattern.iLiteral += clstrLiteral.size();
      iPosition = clMatch.capturedEnd();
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
    clPatterns.append(stPattern);
  }
  std::stable_sort(clPatterns.begin(), clPatterns.end(),
                   [](const StructPattern &a, const StructPattern &b) { return a.iLiteral > b.iLiteral; });
  return clPatterns;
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
} // namespace

QString RecorderStatus_Translate(const QString &clstrText)
{
  if (clstrText.isEmpty())
    return clstrText;
  // Hundreds of locations show the same few texts again at every update:
  // each text is matched once per language. The language is told by the
  // translation of a known phrase and the default locale.
  thread_local QHash<QString, QString> s_clCache;
  thread_local QString s_clstrLanguage;
  const QString clstrLanguage =
      QLocale().name() + QLatin1Char('|') +
      QCoreApplication::translate(s_astPhrases[0].pszContext, s_astPhrases[0].pszSource);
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
QString Raw_Translate(const QString &clstrText)
{
  static const QList<StructPattern> s_clPatterns = BuildPatterns();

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
      const QString clstrTranslated =
          QCoreApplication::translate(stPattern.pstPhrase->pszContext, stPattern.pstPhrase->pszSource);
      // A value may hold a phrase of its own (the reason of a refusal): it is
      // shorter than the text, so this ends.
      QStringList clstrlValues;
      for (int i = 1; i <= clMatch.lastCapturedIndex(); ++i)
        clstrlValues.append(Raw_Translate(clMatch.captured(i)));
      clFound.append({iStart, iEnd, Fill(clstrTranslated, stPattern.clNumbers, clstrlValues)});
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
