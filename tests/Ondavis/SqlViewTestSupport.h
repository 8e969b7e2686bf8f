// Stored measurements for the document's database: hourly files written by
// the real file writer, imported by the document's own import thread.
#pragma once

#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "SqlStoreTestSupport.h"

#include <QSignalSpy>

namespace SqlViewTest
{
// An hourly file of one location starting at tStart: one measurement of
// assignment ulAssign (record configuration ulRecordCfgNr named pszRecord)
// at each of the times, of the sub-kind clSubKinds holds at its index
// (average where it holds none), recorded at the location named pszLocation.
inline QString WriteHourlyFile(const QString &clstrPath, quint32 ulLocationNr, quint64 ullMagic, qint64 tStart,
                               quint32 ulAssign, const QList<qint64> &clTimes, quint32 ulRecordCfgNr = 5,
                               const char *pszRecord = "Band scan", const QList<quint8> &clSubKinds = {},
                               const char *pszLocation = "Roof")
{
  using namespace SqlStoreTest;
  File clFile = {Header(ullMagic, ulLocationNr, tStart, pszLocation), RecordCfg(ulRecordCfgNr, pszRecord),
                 SdrInfo(0x77), AssignRecord(ulAssign, ulLocationNr, ulRecordCfgNr, 0x77)};
  for (qsizetype i = 0; i < clTimes.size(); ++i)
  {
    Record pMeasurement =
        Measurement(clTimes[i], ulAssign, ulRecordCfgNr, 0x77, clSubKinds.value(i, MeasurementSubKind_SpectrumAvg));
    // Measured on the assignment's receiver and stream, as a recorder does.
    pMeasurement->stMeasurement.ucSdrReceiver = clFile[3]->stAssignRecord.SdrReceiver;
    pMeasurement->stMeasurement.ucSdrStream = clFile[3]->stAssignRecord.SdrStream;
    clFile.push_back(pMeasurement);
  }
  return WriteRecords(clstrPath, clFile);
}

// Imports through the document's import thread and waits for its end.
inline void ImportFiles(COndavisDoc &clDoc, const QStringList &clFiles)
{
  QSignalSpy clEnd(&clDoc, &COndavisDoc::Signal_ToolBox_Set);
  COndavisLoadThread *pclThread = clDoc.Raw_Find_LoadThread(1);
  if (!pclThread)
    pclThread = clDoc.Raw_Create_LoadThread(1);
  pclThread->StartThread(clFiles);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clEnd.count() > 0; }, 120000));
}
} // namespace SqlViewTest
