// Imports measurement files into a new database with the viewer's import
// thread, as a user does, and counts what was stored.
#pragma once

#include "COndavisLoadThread.h"
#include "SQLsession.h"
#include "Sqlite3Cli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

namespace ImportTest
{
struct StructImport
{
  QString clstrCreateError;   // the database could not be made
  QStringList clstrlMessages; // what the import reported on the way
  QString clstrReport;        // the per-file report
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
} // namespace ImportTest
