// Tables of the measurement database: their names and column lists. Every
// class of the database layer builds its own copies of the lists with these
// fill functions; each clears the list it is given first.
#pragma once

#include "SQLdriver.h"

#include <QStringList>

// The ten fixed tables, in the order they are created.
inline QString SqlTable_Location()
{
  return QStringLiteral("Location_Table");
}
inline QString SqlTable_RecordCfg()
{
  return QStringLiteral("RecordCfg_Table");
}
inline QString SqlTable_EventCfg()
{
  return QStringLiteral("EventCfg_Table");
}
inline QString SqlTable_Device()
{
  return QStringLiteral("Device_Table");
}
inline QString SqlTable_Sdr()
{
  return QStringLiteral("Sdr_Table");
}
inline QString SqlTable_AssignRecord()
{
  return QStringLiteral("AssignRecord_Table");
}
inline QString SqlTable_AssignEvent()
{
  return QStringLiteral("AssignEvent_Table");
}
inline QString SqlTable_File()
{
  return QStringLiteral("File_Table");
}
inline QString SqlTable_GeneralEvent()
{
  return QStringLiteral("GeneralEvent_Table");
}
inline QString SqlTable_GeneralEventDebug()
{
  return QStringLiteral("GeneralEventDebug_Table");
}

// The ten tables every measurement database holds, whatever its locations.
inline QStringList SqlTables_Fixed()
{
  return {SqlTable_Location(),     SqlTable_RecordCfg(),        SqlTable_EventCfg(),    SqlTable_Device(),
          SqlTable_Sdr(),          SqlTable_AssignRecord(),     SqlTable_AssignEvent(), SqlTable_File(),
          SqlTable_GeneralEvent(), SqlTable_GeneralEventDebug()};
}

// The two tables of one location. Their names are made from the number only,
// never from a text that came from a file.
QString SqlTable_Measurement(quint32 ulLocationNr);
QString SqlTable_MeasureHour(quint32 ulLocationNr);

void SqlColumns_Location(CSqlColumnList &clList);
void SqlColumns_RecordCfg(CSqlColumnList &clList);
void SqlColumns_EventCfg(CSqlColumnList &clList);
void SqlColumns_Device(CSqlColumnList &clList);
void SqlColumns_Sdr(CSqlColumnList &clList);
void SqlColumns_AssignRecord(CSqlColumnList &clList);
void SqlColumns_AssignEvent(CSqlColumnList &clList);
void SqlColumns_File(CSqlColumnList &clList);
// Shared by GeneralEvent_Table and GeneralEventDebug_Table.
void SqlColumns_GeneralEvent(CSqlColumnList &clList);
void SqlColumns_Measurement(CSqlColumnList &clList);
void SqlColumns_MeasureHour(CSqlColumnList &clList);
