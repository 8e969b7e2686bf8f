// The control program's process frame: single instance, log output, command
// line, the application and its main window, and the orderly end on Ctrl-C
// or SIGTERM.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ControlEntry
{
// The single-instance name (a lock in the per-user temporary folder).
extern const QString InstanceName;
constexpr int MaxArguments = 4;       // looked at after the program name
constexpr int MaxArgumentBytes = 259; // UTF-8 bytes kept of each

// The program name and at most four arguments, each cut to 259 bytes of
// UTF-8 (never inside a character).
QStringList Raw_KeptArguments(int argc, const char *const *argv);
// "--TOKEN" exactly, as one of the kept arguments after the program name.
bool Raw_HasTokenOption(const QStringList &clstrlKept);

// Debug and information lines to standard output; warnings and worse to
// standard error as "OndavisControl hh:mm:ss: text".
void MessageHandler(QtMsgType eType, const QMessageLogContext &context, const QString &clstrMessage);

// Shows the second-instance error (through the modal seam) and returns -1.
int Raw_ReportSecondInstance();
// Empty when the program's own settings file can be read; otherwise shows
// why not (through the modal seam) and returns it. A FIFO there would hold
// the start in open() for ever.
QString Raw_CheckSettingsFile();

// The whole program; returns the process's exit code.
int Run(int argc, char *argv[]);
} // namespace ControlEntry
