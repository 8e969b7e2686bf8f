// A device configuration saved under another location name (the location was
// renamed) is taken over by this recorder: its header and every assignment of
// its location are stamped with the recorder's own identity, so that the
// hourly files never name a location their assignments do not.
#pragma once

#include "MonitorRecords.h"

#include <QByteArray>
#include <QString>

namespace ConfigTakeOver
{
// The header's identity fields (location name and number, device serial and
// number) from stOwn; the rest (magic, program, time) stays the file's.
void Raw_Stamp_Header(StructMonitorHeader &stHeader, const StructMonitorHeader &stOwn);

// Record and event assignments of ulFromNr move to ulToNr; true when the
// record was changed. Other kinds and other locations stay as they are.
bool Raw_Stamp_Record(StructMonitorFileFormat &stRecord, quint32 ulFromNr, quint32 ulToNr);

// Reads the configuration file clstrPath and writes its stamped copy into
// clOut (the bytes of a complete configuration file). Empty on success, the
// reason otherwise; clOut is then empty.
QString Raw_Stamped_File(const QString &clstrPath, const StructMonitorHeader &stOwn, QByteArray &clOut);
} // namespace ConfigTakeOver
