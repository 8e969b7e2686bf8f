// The recorder's status file "qelrecordstatus.ini" in the per-user temporary
// folder: the last status report as INI keys at the top level, read by the
// control program and the status reader while the recorder rewrites it.
#pragma once

#include "QCardevoRecordStatus.h"

#include <QString>

class CRecordStatusFile
{
public:
  // Actions below this one carry "LastAction" and "LastActionResult"; a report
  // with this action (or above) carries the message only.
  static constexpr int ActionMessageOnly = 8;

  // Full path of the status file, where the status readers look for it;
  // empty when the temporary folder is unusable.
  static QString Raw_Path();

  // Replaces the whole file: "SequenceNr", then "LastAction" and
  // "LastActionResult" for actions below 8, then "Message". A reader sees the
  // old or the new file, never a mix: the new content is committed by rename.
  // A symbolic link at the path is replaced, never followed. false when the
  // file could not be written; the previous file then stays as it was.
  static bool Raw_WriteFile(const QString &clstrPath, const StructCardevoRecordStatus &stStatus);
};
