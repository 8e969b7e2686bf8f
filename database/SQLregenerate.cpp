/*
 * Recomputes stored time spans and hour lists from the measurement tables of each location. A run
 * takes the session mutex and a write lock, reads everything into a map keyed by location number,
 * and only then writes through the session's record store. A location whose reads failed is
 * reported and left out of the writing, while the others go on. Cancelling rolls the transaction
 * back at whichever stage it is noticed after the lock was taken. Errors collect as text in the
 * result, so one run can report several.
 */
#include "SQLregenerate.h"

#include "SQLadd.h"
#include "SQLdriver.h"
#include "SQLget.h"
#include "SQLschema.h"
#include "SQLsession.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <algorithm>

namespace
{
// Length of an hour in the unit of MeasureTime, which makes that unit milliseconds.
constexpr qint64 g_tHour = 3600000;

// A time range with -1 on both ends meaning no data. QHash::value() returns this default for a
// missing key, so a record without measurements gets -1/-1 with no extra check.
struct StructSpan
{
  qint64 tMin = -1;
  qint64 tMax = -1;
};

// Runs one grouped read: key, first time, last time per row.
bool Raw_Spans(QSqlDatabase &clDb, const QString &clstrSql, QHash<quint32, StructSpan> &clSpans, QString &clstrError)
{
  QSqlQuery clQuery(clDb);
  // The rows are read once from front to back, so Qt need not cache them.
  clQuery.setForwardOnly(true);
  if (!clQuery.exec(clstrSql))
  {
    clstrError = clQuery.lastError().text();
    return false;
  }
  while (clQuery.next())
  {
    bool bKey = false;
    bool bMin = false;
    bool bMax = false;
    const quint32 ulKey = clQuery.value(0).toUInt(&bKey);
    const StructSpan stSpan{clQuery.value(1).toLongLong(&bMin), clQuery.value(2).toLongLong(&bMax)};
    // A row is dropped unless all three values convert to numbers. The grouped statement yields
    // one row per key, so insert() does not overwrite an earlier span.
    if (bKey && bMin && bMax)
      clSpans.insert(ulKey, stSpan);
  }
  return true;
}
} // namespace

// The flag is not owned and has to outlive the object. Both arguments may be empty: a null flag
// means the run cannot be cancelled, and an empty function means no progress is reported.
CSQLregenerate::CSQLregenerate(const std::atomic<bool> *pbCancel, std::function<void(int)> pfProgress)
    : m_pbCancel(pbCancel), m_pfProgress(std::move(pfProgress))
{
}

void CSQLregenerate::Raw_Progress(int iStep, int iSteps) const
{
  if (m_pfProgress && iSteps > 0)
    m_pfProgress(std::clamp(iStep * 100 / iSteps, 0, 100));
}

// The session is local to this call, so its connection closes on return. By then the inner Run has
// released the session mutex, which Close() takes again.
StructSqlRegenerateResult CSQLregenerate::Run(const QString &clstrFile)
{
  CSQLsession clSession;
  const QString clstrError = clSession.Open(clstrFile);
  if (!clstrError.isEmpty())
  {
    StructSqlRegenerateResult stResult;
    stResult.bOk = false;
    stResult.clstrReport = clstrError + QLatin1Char('\n');
    return stResult;
  }
  return Run(clSession);
}

// The session must not be inside a transaction already: SQLite refuses a nested BEGIN, and since
// that is not a busy error the run ends at once with a report.
StructSqlRegenerateResult CSQLregenerate::Run(CSQLsession &clSession)
{
  StructSqlRegenerateResult stResult;
  // Records a failure without ending the run; callers that have to stop return on their own.
  auto AddError = [&stResult](const QString &clstrText)
  {
    stResult.clstrReport += clstrText;
    stResult.bOk = false;
  };
  // Held until the run returns, so other users of this session's mutex wait for the whole
  // regeneration.
  QMutexLocker clLock(&clSession.Mutex());
  CSQLget *pclGet = clSession.Reader();
  CSQLadd *pclAdd = clSession.RecordStore();
  if (!pclGet || !pclAdd || !clSession.Driver())
  {
    AddError(tr("Regenerate SQL-DB: Can not open!") + QLatin1Char('\n'));
    return stResult;
  }
  QSqlDatabase &clDb = *clSession.Driver();

  // The write lock is taken before the first read: an import (of this
  // viewer or another) between the reads and the writes would have its
  // hours and spans overwritten with what was read before it. Imports wait
  // for the lock meanwhile; one that holds it now is waited for here.
  {
    QSqlQuery clBegin(clDb);
    QElapsedTimer clWaited;
    clWaited.start();
    // Tries again about every 20 ms while the database is busy. Any other error ends the wait at
    // once, and a limit of 0 gives up at the first busy answer. Cancel is looked at first, so it
    // is not reported as an error; no transaction is open yet and there is nothing to roll back.
    while (!clBegin.exec(QStringLiteral("BEGIN IMMEDIATE")))
    {
      if (Raw_Cancelled())
      {
        stResult.bCancelled = true;
        return stResult;
      }
      if (!SqlError_IsBusy(clBegin.lastError()) || clWaited.elapsed() >= m_iBusyLimitMs)
      {
        AddError(tr("Regenerate SQL-DB: %1\n").arg(clBegin.lastError().text()));
        return stResult;
      }
      QThread::msleep(20);
    }
  }
  // Ends the transaction begun above. The session's own transaction flag knows nothing of it, so
  // every return from here on has to pass through COMMIT or ROLLBACK first.
  const auto Raw_End = [&clDb](const QString &clstrStatement, QString *pclstrError)
  {
    QSqlQuery clEnd(clDb);
    if (clEnd.exec(clstrStatement))
      return true;
    if (pclstrError)
      *pclstrError = clEnd.lastError().text();
    return false;
  };

  QList<StructSqlLocationItem> clLocations;
  if (!pclGet->GetList_Location(clLocations))
    AddError(QStringLiteral("%1\n").arg(pclGet->LastError()));
  QList<StructSqlAssignRecordItem> clAssigns;
  if (!pclGet->GetList_AssignRecord(clAssigns, SqlNoBound, 0, 0))
    AddError(QStringLiteral("%1\n").arg(pclGet->LastError()));
  // Only jobs whose configuration is stored under their location, as the
  // viewer lists them; the others are passed over.
  clAssigns.erase(std::remove_if(clAssigns.begin(), clAssigns.end(),
                                 [pclGet](const StructSqlAssignRecordItem &stAssign)
                                 {
                                   StructSqlCfgItem stCfg;
                                   // A job dropped here keeps its stored span and hours, but its
                                   // measurements still count towards the span of its location.
                                   return !pclGet->GetList_RecordCfg(stAssign.LocationNr, stAssign.RecordCfgNr, stCfg);
                                 }),
                  clAssigns.end());
  QList<StructSqlFileItem> clFiles;
  if (!pclGet->GetList_File(clFiles))
    AddError(QStringLiteral("%1\n").arg(pclGet->LastError()));

  // Every location named by a row, listed or not, in number order.
  QMap<quint32, QString> clNames;
  for (const StructSqlLocationItem &stLocation : std::as_const(clLocations))
    clNames.insert(stLocation.LocationNr, stLocation.LocationName);
  for (const StructSqlAssignRecordItem &stAssign : std::as_const(clAssigns))
    if (!clNames.contains(stAssign.LocationNr))
      clNames.insert(stAssign.LocationNr, QString());
  for (const StructSqlFileItem &stFile : std::as_const(clFiles))
    if (!clNames.contains(stFile.LocationNr))
      clNames.insert(stFile.LocationNr, QString());

  // Per location: spans per record (from the index over record and time),
  // hours per record (the same index), spans per file (one pass over the
  // table). Nothing is written before all reads are done.
  struct StructLocationData
  {
    // Without tables the summaries are written as empty. With tables but a failed read (bRead
    // false) they are left alone, so the two flags must not be merged.
    bool bTables = false;
    bool bRead = false;
    QHash<quint32, StructSpan> clRecords;
    // Hour starts per record, ascending because the query sorts them.
    QHash<quint32, QList<qint64>> clHours;
    QHash<quint32, StructSpan> clFiles;
  };
  QMap<quint32, StructLocationData> clData;
  // Three reads per location and one step for the commit. With 2 locations that makes 7 steps, so
  // finishing the first location reports 3 * 100 / 7 = 42.
  const int iSteps = int(clNames.size()) * 3 + 1;
  int iStep = 0;
  for (auto it = clNames.cbegin(); it != clNames.cend(); ++it)
  {
    const quint32 ulLocationNr = it.key();
    StructLocationData &stData = clData[ulLocationNr];
    stData.bTables = pclGet->HasMeasurementTable(ulLocationNr);
    if (!stData.bTables)
    {
      iStep += 3;
      continue;
    }
    const QString clstrTable = SqlTable_Measurement(ulLocationNr);
    QString clstrError;
    bool bRead = !Raw_Cancelled() && Raw_Spans(clDb,
                                               QStringLiteral("SELECT AssignRecordNr, MIN(MeasureTime), "
                                                              "MAX(MeasureTime) FROM %1 GROUP BY AssignRecordNr")
                                                   .arg(clstrTable),
                                               stData.clRecords, clstrError);
    Raw_Progress(++iStep, iSteps);
    if (bRead && !Raw_Cancelled())
    {
      QSqlQuery clQuery(clDb);
      clQuery.setForwardOnly(true);
      // Hour starts as the time tree's whole-range hour level counts them.
      bRead = clQuery.exec(QStringLiteral("SELECT AssignRecordNr, MeasureTime / %2 * %2 AS MeasureHour FROM %1 "
                                          "GROUP BY 1, 2 ORDER BY 1, 2")
                               .arg(clstrTable)
                               .arg(g_tHour));
      if (!bRead)
        clstrError = clQuery.lastError().text();
      while (bRead && clQuery.next())
        stData.clHours[clQuery.value(0).toUInt()].append(clQuery.value(1).toLongLong());
    }
    Raw_Progress(++iStep, iSteps);
    if (bRead && !Raw_Cancelled())
      bRead = Raw_Spans(
          clDb,
          QStringLiteral("SELECT FileNr, MIN(MeasureTime), MAX(MeasureTime) FROM %1 GROUP BY FileNr").arg(clstrTable),
          stData.clFiles, clstrError);
    Raw_Progress(++iStep, iSteps);
    // Has to come before bRead is judged. A cancel skips the remaining reads and may leave bRead
    // true, which would pass half-read data on as complete, or false with no error text.
    if (Raw_Cancelled())
    {
      Raw_End(QStringLiteral("ROLLBACK"), nullptr);
      stResult.bCancelled = true;
      return stResult;
    }
    stData.bRead = bRead;
    if (!bRead)
      AddError(tr("Location %1: %2\n").arg(ulLocationNr).arg(clstrError));
  }
  // Locations without tables skip the check inside the loop, so a cancel during those is caught
  // here.
  if (Raw_Cancelled())
  {
    Raw_End(QStringLiteral("ROLLBACK"), nullptr);
    stResult.bCancelled = true;
    return stResult;
  }

  // One transaction: a failure or a crash leaves the former summaries.
  QStringList clstrlEmpty;
  for (const StructSqlLocationItem &stLocation : std::as_const(clLocations))
  {
    const StructLocationData &stData = clData[stLocation.LocationNr];
    if (stData.bTables && !stData.bRead)
      continue; // reported above
    StructSpan stSpan;
    for (const StructSpan &stRecord : stData.clRecords)
    {
      // The first span is taken as it is, because std::min would hold on to the -1. The maximum
      // needs no such case, as -1 loses against any real time. Spans 500 to 900 and 300 to 700
      // give 300 to 900.
      stSpan.tMin = stSpan.tMin < 0 ? stRecord.tMin : std::min(stSpan.tMin, stRecord.tMin);
      stSpan.tMax = std::max(stSpan.tMax, stRecord.tMax);
    }
    if (stData.clRecords.isEmpty())
      clstrlEmpty.append(tr("%1 (location %2)").arg(stLocation.LocationName).arg(stLocation.LocationNr));
    if (!pclAdd->ChangeValue_Location(stLocation.LocationNr, stSpan.tMin, stSpan.tMax))
      AddError(tr("%1: %2\n").arg(stLocation.LocationName, pclAdd->LastError()));
  }

  QList<StructSqlRecordTrack> clWork;
  for (const StructSqlAssignRecordItem &stAssign : std::as_const(clAssigns))
  {
    const StructLocationData &stData = clData[stAssign.LocationNr];
    if (stData.bTables && !stData.bRead)
      continue;
    // An unlisted location is named by its records.
    if (!stData.bTables && !std::any_of(clLocations.cbegin(), clLocations.cend(),
                                        [&stAssign](const StructSqlLocationItem &stLocation)
                                        { return stLocation.LocationNr == stAssign.LocationNr; }))
      clstrlEmpty.append(tr("record %1 (location %2)").arg(stAssign.AssignRecordNr).arg(stAssign.LocationNr));
    // A record with no measurements gets -1/-1 here and an empty hour list below.
    const StructSpan stSpan = stData.clRecords.value(stAssign.AssignRecordNr);
    StructSqlRecordTrack stTrack;
    stTrack.ulLocationNr = stAssign.LocationNr;
    stTrack.ulAssignRecordNr = stAssign.AssignRecordNr;
    stTrack.tDataStart = stSpan.tMin;
    stTrack.tDataEnd = stSpan.tMax;
    stTrack.clHours = stData.clHours.value(stAssign.AssignRecordNr);
    clWork.append(stTrack);
  }
  // Counted before the list is cut down for the hour tables, so the closing line includes records
  // whose location has no tables.
  const qsizetype iRecords = clWork.size();
  if (!clWork.isEmpty() && !pclAdd->ChangeValue_AssignRecord(clWork))
    AddError(tr("Update record time: %1\n").arg(pclAdd->LastError()));
  // A location without measurement tables gets no hour table.
  clWork.erase(std::remove_if(clWork.begin(), clWork.end(),
                              [&clData](const StructSqlRecordTrack &stTrack)
                              { return !clData[stTrack.ulLocationNr].bTables; }),
               clWork.end());
  if (!clWork.isEmpty() && !pclAdd->Rebuild_MeasureHour(clWork))
    AddError(tr("Update record time: %1\n").arg(pclAdd->LastError()));

  for (const StructSqlFileItem &stFile : std::as_const(clFiles))
  {
    const StructLocationData &stData = clData[stFile.LocationNr];
    const auto itSpan = stData.clFiles.constFind(stFile.FileNr);
    if (itSpan == stData.clFiles.cend())
      continue; // no measurement of it stored: its own times stay
    if (!pclAdd->ChangeValue_File(stFile.FileNr, itSpan->tMin, itSpan->tMax))
      AddError(tr("%1: %2\n").arg(stFile.FileName, pclAdd->LastError()));
  }
  // Last chance to cancel: the writes above are still uncommitted and the rollback undoes them.
  if (Raw_Cancelled())
  {
    Raw_End(QStringLiteral("ROLLBACK"), nullptr);
    // Starts from a fresh result, since errors from writes that were just undone no longer matter.
    stResult = StructSqlRegenerateResult();
    stResult.bCancelled = true;
    return stResult;
  }
  QString clstrCommit;
  if (!Raw_End(QStringLiteral("COMMIT"), &clstrCommit))
  {
    AddError(tr("Regenerate SQL-DB: %1\n").arg(clstrCommit));
    // A failed COMMIT can leave the transaction open, which would keep the write lock and block
    // the next BEGIN on this connection.
    Raw_End(QStringLiteral("ROLLBACK"), nullptr);
    return stResult;
  }
  // Only this call reaches 100. The reads end at 3n of 3n + 1 steps, which rounds down to 99 at
  // most.
  Raw_Progress(iSteps, iSteps);
  stResult.clstrDone = DoneText(int(clLocations.size()), iRecords, int(clFiles.size()));
  if (!clstrlEmpty.isEmpty())
    stResult.clstrDone +=
        QLatin1Char(' ') + tr("No measurements stored for: %1.").arg(clstrlEmpty.join(QStringLiteral(", ")));
  return stResult;
}

// Each count is translated by itself because a tr() call handles a single %n. Untranslated, 2, 5
// and 3 give "Regenerated locations: 2, records: 5 and files: 3."
QString CSQLregenerate::DoneText(int iLocations, int iRecords, int iFiles)
{
  // Each count in the form its number asks for.
  return tr("Regenerated %1, %2 and %3.")
      .arg(tr("locations: %n", nullptr, iLocations), tr("records: %n", nullptr, iRecords),
           tr("files: %n", nullptr, iFiles));
}
