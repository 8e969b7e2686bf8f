// The recorder's process frame around the scheduler: program version, command
// line, driver file search, log output and the texts of the exit results.
#pragma once

#include "ProgramVersion.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Exit results of the program besides the event loop's own code.
enum EnumRecordExit
{
  RecordExit_Interrupted = -1,     // Ctrl-C before the event loop, or any unexpected code
  RecordExit_NoDriver = -2,        // no driver file found
  RecordExit_OutOfMemory = -3,     // the scheduler could not be allocated
  RecordExit_AlreadyRunning = -4,  // another instance runs
  RecordExit_SchedulerFailed = -5, // the scheduler cannot start
  RecordExit_InternalError = 6     // the scheduler ended the event loop after an internal error
};

namespace RecordEntry
{
// The version helpers are shared with the control program.
using ProgramVersion::Raw_Program_Version;
using ProgramVersion::Raw_Version_Text;
using ProgramVersion::VersionFloor;

// true when an argument after the program name is exactly "--TOKEN".
bool Raw_Has_Token_Option(const QStringList &clstrlArguments);

// Every file named "OndavisDriver_*.so" in the folder of clstrProgramFile and
// all its sub-folders. The list starts with the file found last: in each
// folder its own files (in name order) are found before those of its
// sub-folders (in name order). Paths are the folder as searched, "/", and the
// name; a program path without a folder searches the current folder.
QStringList FindDriverFiles(const QString &clstrProgramFile);
// Adds the matches of clstrPattern in clstrFolder (ending in "/" or empty for
// the current folder) and below it to the head of clstrlList.
void SearchFilesRecursive(const QString &clstrFolder, const QString &clstrPattern, QStringList &clstrlList);

// The report of a result of main, translated in the context "main"; empty for 0.
QString Raw_Exit_Text(int iResult, const QString &clstrApplicationName);

// The program's Qt message handler: every line once as
// "OndavisRecord hh:mm:ss: text", debug and information lines to standard
// output, warnings and worse to standard error. Lines of different threads
// never mix.
void MessageHandler(QtMsgType eType, const QMessageLogContext &context, const QString &clstrMessage);
} // namespace RecordEntry
