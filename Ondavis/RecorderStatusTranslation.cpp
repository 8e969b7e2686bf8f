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
     QT_TRANSLATE_NOOP("COndavisSaveResult",
                       "%1The file '%2' was replaced or deleted by another program while it was being written: "
                       "writing goes on in '%3', which holds all it held")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult",
                       "%1%2 records were not saved: writing still failed when the recorder stopped")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Internal error: No file configuration given configured!")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Can not open file for writing: '%2': '%3'")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Failed to delete '%2': '%3'")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "a writer holds it open")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "it changed while it was deleted")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "and %1 more files failed.")},
    {"COndavisSaveResult", QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Info: Avaible disk space is low: %2")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Info: Low disk space: deleted %2 files (%3 hours from %4 to %5, %6).")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult",
                       "%1Info: Older than %2 days: deleted %3 files (%4 hours from %5 to %6, %7).")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP(
         "COndavisSaveResult",
         "%1Warning: Low disk space: %2 free, 'MinDiskSpace' is %3. Deleting all %4 files the clean-up may "
         "delete (%5 hours from %6 to %7, %8) would still leave %9 missing: no file is deleted.")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Warning: The free space of the record folder '%2' can not be read; no "
                                             "file is deleted for disk space.")},
    {"CLocalSettings",
     QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'MinDiskSpace' is %1, the record folder's volume holds only %2!")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Info: Removed %2 files that held only their header: %3")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult", "%1Warning: Kept %2 files that are damaged or cut off after their header "
                                             "and may hold measurements: %3")},
    {"COndavisSaveResult",
     QT_TRANSLATE_NOOP("COndavisSaveResult",
                       "%1Info: Kept %2 files cut off within their header, whose location can not be read: %3")},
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
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Error: Uploaded location settings refused, the recorder keeps its own: %2")},
    // Why the recorder refuses an upload or a job: its checks of a device
    // configuration and of location settings.
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "job '%1': the receiver's driver refuses it: %2")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "job '%1': %2")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "can not check the file (%1)")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "not a device configuration (%1)")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "the header names no location")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "a second header inside the file")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "unexpected data (%1) in the file")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "the file can not be read to its end (%1)")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "Error: The server can not listen on '%1' (%2)!")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "Error: 'RecordPath' '%1' does not exist!")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "Error: 'RecordPath' '%1' is not a folder!")},
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "Error: No file can be written into 'RecordPath' '%1' (%2)!")},
    // A reason's fixed text stays shorter than that of the refusal around
    // it: the longer phrase is matched first.
    {"UploadCheck", QT_TRANSLATE_NOOP("UploadCheck", "Error: 'RecordPath' '%1' has no room for a new file (%2: %3)!")},
    {"UploadCheck",
     QT_TRANSLATE_NOOP("UploadCheck", "Error: 'MinDiskSpace' is %1: %2 free and %3 in %4 files are not enough!")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "time limit of %1 ms, allowed are 0 to %2 ms")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "no measurement points")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "%1 measurement points, allowed are %2 to %3")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "unknown detector %1")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "no detector")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "frequency outside 0 Hz to 1 THz")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "stop frequency not above the start frequency")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "no bins per point")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "no span")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "period of %1 ms, allowed are %2 to %3 ms")},
    {"RecordCfgRules", QT_TRANSLATE_NOOP("RecordCfgRules", "offset of %1 ms, allowed are 0 to %2 ms")},
    {"JobRules", QT_TRANSLATE_NOOP("JobRules", "run type %1 is not run by this recorder")},
    {"JobRules", QT_TRANSLATE_NOOP("JobRules", "job type %1 is not measured by this recorder")},
    {"JobRules", QT_TRANSLATE_NOOP("JobRules", "%1 Hz to %2 Hz is outside the receiver's frequency ranges")},
    {"JobRules", QT_TRANSLATE_NOOP("JobRules", "gain %1 is outside the receiver's gain ranges")},
    {"JobRules", QT_TRANSLATE_NOOP("JobRules", "attenuator %1 is not one the receiver offers")},
    {"JobRules", QT_TRANSLATE_NOOP("JobRules", "resolution code %1 is not one of the receiver's")},
    {"JobRules",
     QT_TRANSLATE_NOOP("JobRules", "no FFT resolution of the receiver gives %1 points in %2 segments over %3 Hz")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "%1 of number %2 is left out")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "%1 %2 is left out: it is of location %3, not %4")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "a record configuration")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "an event configuration")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "event assignment")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "a receiver")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "assignment")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "an assignment")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "assignment %1 is left out: it names record configuration %2")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "record configuration %1 is given twice")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "assignment %1 is given twice")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "receiver %1 is given twice")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig", "event configuration %1 is given twice")},
    {"DeviceConfig", QT_TRANSLATE_NOOP("DeviceConfig",
                                       "assignment %1 names record configuration %2, which the file does not hold")},
    {"DeviceConfig",
     QT_TRANSLATE_NOOP("DeviceConfig", "assignment %1 names receiver %2, which the file does not hold")},
    {"DeviceConfig",
     QT_TRANSLATE_NOOP("DeviceConfig", "assignment %1 never measures: record configuration %2 has no job type")},
    {"DeviceConfig",
     QT_TRANSLATE_NOOP("DeviceConfig", "assignment %1 never measures: record configuration %2 is a stop record")},
    {"DeviceConfig",
     QT_TRANSLATE_NOOP("DeviceConfig", "assignment %1 never runs: record configuration %2 stops its configuration %3")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: '%1' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: Can not create internal resources!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: Misformatted file! (eStatus: %1)")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'LocationName' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'SearchTimeOut' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'SearchInterval' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'SdrCount' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'RecordPath' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'MaxAge' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'MinDiskSpace' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'ServerAddress' not defined or wrong!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: Can not write file! (eStatus: %1)")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'RecordPath' must be an absolute folder!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'BaseFileName' must be a plain file name!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'ServerAddress' can not be used (%1)!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: 'LocationName' is longer than %1 bytes!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: '%1' missing, the file is incomplete!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: '%1' is %2, allowed are %3 to %4!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: '%1' holds a control character!")},
    {"CLocalSettings", QT_TRANSLATE_NOOP("CLocalSettings", "Error: '%1' is longer than %2 bytes!")},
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
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler", "%1Warning: receiver %2 was overloaded: %3 results of job '%4' were "
                                            "measured with its input beyond its range, their levels are not valid!")},
    {"COndavisScheduler", QT_TRANSLATE_NOOP("COndavisScheduler", "%1Results late or dropped since the start: %2")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Warning: The system clock was set forward by %2 s. Waits and the age of files go on by the "
                       "time that really passed; measurements carry the new time.")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Warning: The system clock was set back by %2 s. Waits and the age of files go on by the "
                       "time that really passed; measurements carry the new time.")},
    {"COndavisScheduler",
     QT_TRANSLATE_NOOP("COndavisScheduler",
                       "%1Error: A job of the device configuration file can never measure and does not run: %2!")},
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
  // The phrase as a whole text, each value anything: a value of another
  // phrase (the reason of a refusal) is read as one phrase or none.
  QRegularExpression clWhole;
  QList<int> clNumbers;   // %n of each capture, in order
  qsizetype iLiteral = 0; // characters of fixed text: the longer phrase wins
  bool bLeadingValue = false;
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
    stPattern.clWhole.setPattern(QRegularExpression::anchoredPattern(clstrWhole + QRegularExpression::escape(clstrTail)));
    stPattern.clWhole.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    stPattern.clWhole.optimize();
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
QString Raw_Translate_Value(const QString &clstrValue);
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
const QList<StructPattern> &Patterns()
{
  static const QList<StructPattern> s_clPatterns = BuildPatterns();
  return s_clPatterns;
}

QString Raw_Translate_Whole(const StructPattern &stPattern, const QRegularExpressionMatch &clMatch)
{
  // A value may hold a phrase of its own (the reason of a refusal): it is
  // shorter than the text, so this ends.
  QStringList clstrlValues;
  for (int i = 1; i <= clMatch.lastCapturedIndex(); ++i)
    clstrlValues.append(Raw_Translate_Value(clMatch.captured(i)));
  return Fill(QCoreApplication::translate(stPattern.pstPhrase->pszContext, stPattern.pstPhrase->pszSource),
              stPattern.clNumbers, clstrlValues);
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
