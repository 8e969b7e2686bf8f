/*
 * Makes the names of the per-location tables and fills the column lists of the database tables.
 * Each fill function empties the list it is given and appends name and flags column by column, so
 * the order of the calls is the order of the columns. Nothing is kept between calls. Column names
 * also appear as literals in SQL text elsewhere, so renaming one here means changing those
 * statements too.
 */
#include "SQLschema.h"

namespace
{
// Flags that are ORed with a column's type into one value.
constexpr quint32 NN = SqlFlag_NotNull;
constexpr quint32 PK = SqlFlag_PrimaryKey;

// QLatin1String only points at the text it is given; the callers pass string literals, which last
// as long as the program.
void Raw_Add(CSqlColumnList &clList, const char *pszName, quint32 ulFlags)
{
  clList.append(StructSqlColumn{QLatin1String(pszName), ulFlags});
}
} // namespace

// Location 7 gives Measurement_7_Table. The name holds only letters, digits and underscores, so it
// can go into a statement unquoted.
QString SqlTable_Measurement(quint32 ulLocationNr)
{
  return QStringLiteral("Measurement_%1_Table").arg(ulLocationNr);
}

QString SqlTable_MeasureHour(quint32 ulLocationNr)
{
  return QStringLiteral("Measurement_%1_Hour_Table").arg(ulLocationNr);
}

void SqlColumns_Location(CSqlColumnList &clList)
{
  clList.clear();
  // Keep this first: when adding indexes, the session reads the first result column of a query
  // built from this list as the location number.
  Raw_Add(clList, "LocationNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "LocationName", SqlType_Text | NN);
  // The span columns are not marked NN, so a location can be stored before it has any data.
  Raw_Add(clList, "LocationDataStart", SqlType_UInt64);
  Raw_Add(clList, "LocationDataEnd", SqlType_UInt64);
}

void SqlColumns_RecordCfg(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "RecordCfgNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "RecordCfgType", SqlType_UInt32 | NN);
  Raw_Add(clList, "RecordCfgName", SqlType_Text | NN);
  Raw_Add(clList, "RecordCfgSettings", SqlType_Blob | NN);
  // Every recorder numbers its own configurations: one is known by its
  // number and the location whose file brought it.
  Raw_Add(clList, "LocationNr", SqlType_UInt32 | NN | PK);
}

void SqlColumns_EventCfg(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "EventCfgNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "EventCfgType", SqlType_UInt32 | NN);
  Raw_Add(clList, "EventCfgName", SqlType_Text | NN);
  // The stored files name this column so; keep it.
  Raw_Add(clList, "EventCfgettings", SqlType_Blob | NN);
  // Second half of the key, as for record configurations: number 1 of location 2 and number 1 of
  // location 5 are two rows.
  Raw_Add(clList, "LocationNr", SqlType_UInt32 | NN | PK);
}

void SqlColumns_Device(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "DeviceNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "DeviceSer", SqlType_Text | NN);
  Raw_Add(clList, "DeviceCustomer", SqlType_UInt64 | NN);
}

void SqlColumns_Sdr(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "SdrNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "SdrHw", SqlType_Text | NN);
  Raw_Add(clList, "SdrSer", SqlType_Text | NN);
  Raw_Add(clList, "SdrInfo", SqlType_Text);
  Raw_Add(clList, "SdrData", SqlType_Blob);
}

void SqlColumns_AssignRecord(CSqlColumnList &clList)
{
  clList.clear();
  // Every recorder numbers its own jobs from 1: a job is known by its
  // location and its number.
  Raw_Add(clList, "AssignRecordNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "AddTime", SqlType_Time | NN);
  Raw_Add(clList, "LocationNr", SqlType_UInt32 | NN | PK);
  // Finds a configuration only together with LocationNr, because configuration numbers repeat
  // between locations.
  Raw_Add(clList, "RecordCfgNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "SdrNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "SdrReceiver", SqlType_UInt32 | NN);
  Raw_Add(clList, "SdrStream", SqlType_UInt32 | NN);
  Raw_Add(clList, "SdrGain", SqlType_Int32 | NN);
  Raw_Add(clList, "AssignRecordData", SqlType_Blob);
  Raw_Add(clList, "DataStart", SqlType_UInt64);
  Raw_Add(clList, "DataEnd", SqlType_UInt64);
}

void SqlColumns_AssignEvent(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "AssignEventNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "AddTime", SqlType_Time | NN);
  Raw_Add(clList, "LocationNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "EventCfgNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "SdrNr", SqlType_UInt32 | NN);
  // Job numbers repeat between locations as well, so this one has to be read with the LocationNr
  // of the same row.
  Raw_Add(clList, "AssignRecordNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "AssignEventData", SqlType_Blob);
}

void SqlColumns_File(CSqlColumnList &clList)
{
  clList.clear();
  // Unlike jobs and configurations, a file is known by its number alone; LocationNr below is an
  // ordinary column.
  Raw_Add(clList, "FileNr", SqlType_UInt32 | NN | PK);
  Raw_Add(clList, "FileMagic", SqlType_UInt64 | NN);
  Raw_Add(clList, "FileName", SqlType_Text | NN);
  Raw_Add(clList, "DeviceNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "LocationNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "FileLoadFlags", SqlType_UInt32);
  Raw_Add(clList, "FileCreateTime", SqlType_UInt64);
  Raw_Add(clList, "FileEndTime", SqlType_UInt64);
}

// No column is marked PK, so this list does not stop equal events from being stored twice.
void SqlColumns_GeneralEvent(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "LocationNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "EventType", SqlType_UInt32 | NN);
  Raw_Add(clList, "EventPriority", SqlType_UInt32 | NN);
  Raw_Add(clList, "EventMagic", SqlType_UInt64 | NN);
  Raw_Add(clList, "EventStart", SqlType_Time | NN);
  Raw_Add(clList, "EventEnd", SqlType_Time | NN);
  Raw_Add(clList, "EventRepeat", SqlType_UInt32 | NN);
  Raw_Add(clList, "AssignEventNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "EventCfgNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "FileNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "DeviceNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "EventData", SqlType_Blob | NN);
}

// There is no LocationNr column because the table name carries it. The regenerate queries group by
// AssignRecordNr and FileNr and take the lowest and highest MeasureTime.
void SqlColumns_Measurement(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "MeasureTime", SqlType_UInt64 | NN);
  Raw_Add(clList, "MeasureCounter", SqlType_UInt64 | NN);
  Raw_Add(clList, "AssignRecordNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "FileNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "DeviceNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "SdrNr", SqlType_UInt32 | NN);
  Raw_Add(clList, "MeasureTemp", SqlType_Int32);
  Raw_Add(clList, "RecordCfgType", SqlType_UInt32 | NN);
  Raw_Add(clList, "MeasureFreq1", SqlType_UInt64);
  Raw_Add(clList, "MeasureFreq2", SqlType_UInt64);
  Raw_Add(clList, "MeasurePart", SqlType_UInt32 | NN);
  Raw_Add(clList, "MeasureData", SqlType_Blob | NN);
}

// Pairs an hour with a record. Neither column is marked PK, so the list itself does not prevent a
// repeated pair.
void SqlColumns_MeasureHour(CSqlColumnList &clList)
{
  clList.clear();
  Raw_Add(clList, "MeasureHour", SqlType_UInt64);
  Raw_Add(clList, "MeasureRecord", SqlType_UInt32);
}
