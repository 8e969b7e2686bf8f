// Imports measurement files into a new database with the viewer's import
// thread, as a user does, and counts what was stored.
#pragma once

#include "COndavisLoadThread.h"
#include "SQLget.h"
#include "SQLsession.h"
#include "Sqlite3Cli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QStringList>

namespace ImportTest
{
struct StructImport
{
  QString clstrCreateError;   // the database could not be made
  QStringList clstrlMessages; // what the import reported on the way
  QString clstrReport;        // the per-file report
  QString clstrResult;        // the closing line the viewer shows
  bool bEnded = false;
};

inline StructImport ImportFiles(const QString &clstrDatabase, const QStringList &clstrlFiles, int iWaitMs)
{
  StructImport stImport;
  CSQLsession clSession;
  stImport.clstrCreateError = clSession.Create(clstrDatabase);
  if (!stImport.clstrCreateError.isEmpty())
    return stImport;
  {
    COndavisLoadThread clThread(nullptr, &clSession, 1);
    QObject::connect(&clThread, &COndavisLoadThread::Signal_LoadThread_Message,
                     [&](uint, const QString &clstrMsg, bool bThreadEnd)
                     {
                       if (!clstrMsg.isEmpty())
                         stImport.clstrlMessages << clstrMsg;
                       stImport.bEnded = stImport.bEnded || bThreadEnd;
                     });
    clThread.StartThread(clstrlFiles);
    QElapsedTimer clTimer;
    clTimer.start();
    while (!stImport.bEnded && clTimer.elapsed() < iWaitMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    clThread.wait();
    QCoreApplication::processEvents();
    stImport.clstrReport = clThread.ReportText();
    stImport.clstrResult = clThread.ResultText();
  }
  clSession.Close();
  return stImport;
}

// Measurements stored for every location, read as an outside program would.
inline int StoredMeasurements(const QString &clstrDatabase)
{
  int iCount = 0;
  const QStringList clTables =
      Sqlite3_Lines(clstrDatabase, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB "
                                                  "'Measurement_*_Table' AND name NOT GLOB '*_Hour_Table';"));
  for (const QString &clstrTable : clTables)
    iCount += Sqlite3_Lines(clstrDatabase, QStringLiteral("SELECT count(*) FROM %1;").arg(clstrTable)).value(0).toInt();
  return iCount;
}
// What the stored-measurement browser reaches, asking what it asks: the
// locations, each location's jobs, and for every job the days, hours, minutes
// and seconds of its time tree and the measurements of each second.
struct StructReach
{
  int iReached = 0;   // measurement rows found under some second
  int iLocations = 0; // locations listed
  int iJobs = 0;      // jobs listed, over all locations
  QMap<QString, int> clReachedAt; // measurements reached per location name
  QString clstrError; // the first query that failed
};

inline StructReach ReachableMeasurements(const QString &clstrDatabase)
{
  StructReach stReach;
  CSQLsession clSession;
  stReach.clstrError = clSession.Open(clstrDatabase);
  CSQLget *pclGet = clSession.Reader();
  if (!stReach.clstrError.isEmpty() || !pclGet)
    return stReach;
  const auto fnFail = [&](const char *pszWhat)
  { stReach.clstrError = QString::fromLatin1(pszWhat) + QStringLiteral(": ") + pclGet->LastError(); };
  QList<StructSqlLocationItem> clLocations;
  if (!pclGet->GetList_Location(clLocations))
  {
    fnFail("locations");
    return stReach;
  }
  stReach.iLocations = int(clLocations.size());
  // The tree's levels: the span each asks for below a node of the level above.
  const struct
  {
    quint8 ucMode;
    qint64 tSpan;
  } astLevels[] = {
      {SqlTimeTree_Hours, 365LL * 86400000 - 1000}, {SqlTimeTree_Minutes, 3599000}, {SqlTimeTree_Seconds, 59000}};
  for (const StructSqlLocationItem &stLocation : std::as_const(clLocations))
  {
    QList<StructSqlAssignRecordItem> clJobs;
    if (!pclGet->GetList_AssignRecord(clJobs, SqlNoBound, 0, stLocation.LocationNr))
    {
      fnFail("jobs");
      return stReach;
    }
    stReach.iJobs += int(clJobs.size());
    for (const StructSqlAssignRecordItem &stJob : std::as_const(clJobs))
    {
      QList<QDateTime> clNodes;
      if (!pclGet->GetTimeTree(clNodes, SqlNoBound, SqlNoBound, SqlTimeTree_Days, stLocation.LocationNr,
                               stJob.AssignRecordNr))
      {
        fnFail("days");
        return stReach;
      }
      for (const auto &stLevel : astLevels)
      {
        QList<QDateTime> clBelow;
        for (const QDateTime &clNode : std::as_const(clNodes))
        {
          QList<QDateTime> clList;
          const qint64 tNode = clNode.toMSecsSinceEpoch();
          if (!pclGet->GetTimeTree(clList, tNode, tNode + stLevel.tSpan, stLevel.ucMode, stLocation.LocationNr,
                                   stJob.AssignRecordNr))
          {
            fnFail("time tree");
            return stReach;
          }
          clBelow += clList;
        }
        clNodes = clBelow;
      }
      for (const QDateTime &clSecond : std::as_const(clNodes))
      {
        QList<StructSqlMeasureItem> clRows;
        const qint64 tSecond = clSecond.toMSecsSinceEpoch();
        if (!pclGet->GetList_Measurement(clRows, tSecond, tSecond + 999, 0, stLocation.LocationNr, stJob.AssignRecordNr,
                                         false))
        {
          fnFail("measurements");
          return stReach;
        }
        stReach.iReached += int(clRows.size());
        stReach.clReachedAt[stLocation.LocationName] += int(clRows.size());
      }
    }
  }
  return stReach;
}
} // namespace ImportTest
