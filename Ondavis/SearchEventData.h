// The search/event record: search criteria with their tolerance lines plus
// the event configuration and assignment they were saved as. The document,
// the search panel and the event list keep and exchange it by value.
#pragma once

#include "MonitorRecords.h"
#include "SearchSettings.h"

#include <QtGlobal>

// The tolerance line expanded onto a spectrum's bins (Raw_Build_ToleranceLine).
using StructToleranceLine = StructSearchLimitLine;

struct StructSearchEventData
{
  StructSearchSettingsData stSettings;
  quint32 ulReserved;
  StructMonitorEventCfg stEventCfg;       // version 0: none
  StructMonitorAssignEvent stAssignEvent; // version 0: none

  // Default criteria, no event configuration or assignment, no lines.
  StructSearchEventData();

  // Empties both point lists and forgets their job; name and criteria stay.
  void Clear();

  // The same search: flag, active flags, compared bins, line job, both point
  // lists, the six tolerances to a hundredth and the FFT resolution exactly;
  // event configurations and assignments when both records carry one, with
  // numbers, links and names ignored. Names are not compared.
  bool IsEqual(const StructSearchEventData &stOther) const;

  // Takes over the criteria, event configuration and assignment of stSource,
  // and its lines only when it has any (line job not 0); never the name.
  // Returns whether the search changed.
  bool CopyFrom(const StructSearchEventData &stSource);
};

// A search as a tolerance event configuration: name, criteria, FFT
// resolution, the compared range (low 16 bits) and both point lists (a list
// that does not fit the event is left empty). Version, number and type stay.
void SearchEvent_Write_Tolerance(const StructSearchSettingsData &stSettings, StructMonitorEventCfg &stCfg);

static_assert(sizeof(StructSearchSettingsData) == 4796, "search settings layout");
static_assert(offsetof(StructSearchEventData, stEventCfg) == 4800, "search/event record layout");
static_assert(sizeof(StructSearchEventData) == 4800 + sizeof(StructMonitorEventCfg) + sizeof(StructMonitorAssignEvent),
              "search/event record layout");
static_assert(sizeof(StructSearchEventData) == 10312, "search/event record layout");
