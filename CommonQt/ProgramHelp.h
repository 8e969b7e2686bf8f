// "--help" and "--version" of the three programs. They are answered on
// standard output before any application object exists, so they work
// without a display and never start the program itself.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ProgramHelp
{
struct StructOption
{
  const char *pszName;
  const char *pszText;
};

// What "--help" tells about one program.
struct StructUsage
{
  const char *pszProgram;   // "Ondavis"
  const char *pszArguments; // "[--DEBUG] [--TOKEN] [file ...]"
  const char *pszPurpose;   // one line
  QList<StructOption> clOptions;
  QList<StructOption> clArguments; // further arguments (start files)
};

enum EnumRequest
{
  Request_None,
  Request_Help,
  Request_Version,
};

// "--help" or "--version", exactly, among the arguments after the program
// name; "--help" wins when both are given.
EnumRequest Raw_Request(int argc, const char *const *argv);
QString Raw_UsageText(const StructUsage &stUsage);
// "<program> <version>".
QString Raw_VersionText(const char *pszProgram, quint32 ulVersion);

// Prints the text asked for to standard output. true when one was asked for:
// the program then ends with 0.
bool Raw_Answer(int argc, const char *const *argv, const StructUsage &stUsage, quint32 ulVersion);
} // namespace ProgramHelp
