// The one-paragraph summary of the recorder's jobs and receivers that starts
// every status report. It is built from a snapshot, so a report from any
// thread reads only a copy the worker made, never the lists it changes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct StructStatusJob
{
  QString clstrName;            // the record configuration's name
  QString clstrReceiver;        // "hardware:serial" of the job's receiver description
  int eState = 0;               // EnumRecordJobState
  quint32 ulAssignRecordNr = 0; // 0xFFFFFFFF: the temporary job of a viewer
  quint32 ulSdrNr = 0;
  bool bSilent = false;  // ready or running, but no result for several periods
  bool bWaiting = false; // ready, but another job (clstrHolder) keeps its receiver
  QString clstrHolder;
};

struct StructStatusSnapshot
{
  QList<StructStatusJob> clJobs;    // in job-list order
  QStringList clstrlPresentDevices; // "model:serial" of every present receiver, in driver-table order
  quint64 ullResultsLost = 0;       // results late or dropped since the recorder started
};

// The summary text; every fixed text passes through translation in the
// context "COndavisScheduler".
QString Raw_Build_Status_Text(const StructStatusSnapshot &stSnapshot);
