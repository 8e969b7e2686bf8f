#include "ProgramHelp.h"

#include "ProgramVersion.h"

#include <cstdio>
#include <cstring>

namespace ProgramHelp
{
namespace
{
const char *const HelpOption = "--help";
const char *const VersionOption = "--version";

void AddSection(QString &clstrText, const char *pszTitle, const QList<StructOption> &clEntries)
{
  if (clEntries.isEmpty())
    return;
  int iWidth = 0;
  for (const StructOption &stEntry : clEntries)
    iWidth = qMax(iWidth, int(std::strlen(stEntry.pszName)));
  clstrText += QStringLiteral("\n%1:\n").arg(QLatin1String(pszTitle));
  for (const StructOption &stEntry : clEntries)
    clstrText += QStringLiteral("  %1  %2\n")
                     .arg(QString::fromUtf8(stEntry.pszName), -iWidth)
                     .arg(QString::fromUtf8(stEntry.pszText));
}
} // namespace

EnumRequest Raw_Request(int argc, const char *const *argv)
{
  EnumRequest eRequest = Request_None;
  for (int i = 1; i < argc; ++i)
  {
    if (!argv[i])
      continue;
    if (std::strcmp(argv[i], HelpOption) == 0)
      return Request_Help;
    if (std::strcmp(argv[i], VersionOption) == 0)
      eRequest = Request_Version;
  }
  return eRequest;
}

QString Raw_UsageText(const StructUsage &stUsage)
{
  QString clstrText = QStringLiteral("Usage: %1 %2\n%3\n")
                          .arg(QString::fromUtf8(stUsage.pszProgram), QString::fromUtf8(stUsage.pszArguments),
                               QString::fromUtf8(stUsage.pszPurpose));
  QList<StructOption> clOptions = stUsage.clOptions;
  clOptions.append(StructOption{HelpOption, "show this text and end"});
  clOptions.append(StructOption{VersionOption, "show the version and end"});
  AddSection(clstrText, "Options", clOptions);
  AddSection(clstrText, "Arguments", stUsage.clArguments);
  return clstrText;
}

QString Raw_VersionText(const char *pszProgram, quint32 ulVersion)
{
  return QStringLiteral("%1 %2\n").arg(QString::fromUtf8(pszProgram), ProgramVersion::Raw_Version_Text(ulVersion));
}

bool Raw_Answer(int argc, const char *const *argv, const StructUsage &stUsage, quint32 ulVersion)
{
  const EnumRequest eRequest = Raw_Request(argc, argv);
  if (eRequest == Request_None)
    return false;
  const QString clstrText =
      eRequest == Request_Help ? Raw_UsageText(stUsage) : Raw_VersionText(stUsage.pszProgram, ulVersion);
  std::fputs(clstrText.toLocal8Bit().constData(), stdout);
  std::fflush(stdout);
  return true;
}
} // namespace ProgramHelp
