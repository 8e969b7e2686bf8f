// The three programs answer "--help" and "--version" on standard output and
// end with 0 at once, with no display and without starting: no window, no
// recorder, no single-instance lock. Other arguments are not taken for them.
#include "ProgramHelp.h"
#include "ProgramVersion.h"
#include "ondavis_version.h"

#include <QProcess>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace program_help_cpp
{

namespace
{
constexpr int LimitMs = 60000;

struct StructRun
{
  QByteArray clOut;
  QByteArray clErr;
  int iExit = -1;
  bool bFinished = false;
};

// Without any display: a program that made its application object first
// would abort here.
StructRun RunProgram(const char *pszProgram, const QStringList &clstrlArguments)
{
  QProcess clProcess;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  for (const char *pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    clEnv.remove(QString::fromLatin1(pszName));
  clProcess.setProcessEnvironment(clEnv);
  clProcess.start(QStringLiteral(ONDAVIS_BIN_DIR "/") + QString::fromLatin1(pszProgram), clstrlArguments);
  StructRun stRun;
  stRun.bFinished = clProcess.waitForStarted(LimitMs) && clProcess.waitForFinished(LimitMs);
  if (!stRun.bFinished)
  {
    clProcess.kill();
    clProcess.waitForFinished(LimitMs);
  }
  stRun.clOut = clProcess.readAllStandardOutput();
  stRun.clErr = clProcess.readAllStandardError();
  stRun.iExit = clProcess.exitStatus() == QProcess::NormalExit ? clProcess.exitCode() : -1000;
  return stRun;
}

const QString VersionText =
    ProgramVersion::Raw_Version_Text(ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED));

TEST(ProgramsHelpAndVersion, AnsweredOnStandardOutputWithoutADisplay)
{
  const struct
  {
    const char *pszProgram;
    QStringList clstrlArguments;
    QStringList clstrlExpected; // texts the output holds
  } astCases[] = {
      {"Ondavis", {"--help"}, {"Usage: Ondavis", "--DEBUG", "--TOKEN", "--version", "name.mfdb", "name.mf"}},
      {"Ondavis", {"--TOKEN", "a.mf", "--help"}, {"Usage: Ondavis"}},
      {"OndavisRecord", {"--help"}, {"Usage: OndavisRecord", "--TOKEN", "--version"}},
      {"OndavisControl", {"--help"}, {"Usage: OndavisControl", "--DEBUG", "--TOKEN", "--version"}},
      {"Ondavis", {"--version"}, {"Ondavis " + VersionText + "\n"}},
      {"OndavisRecord", {"--version"}, {"OndavisRecord " + VersionText + "\n"}},
      {"OndavisControl", {"--version"}, {"OndavisControl " + VersionText + "\n"}},
      {"OndavisControl", {"--TOKEN", "--version"}, {"OndavisControl " + VersionText + "\n"}},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(std::string(stCase.pszProgram) + " " + stCase.clstrlArguments.join(' ').toStdString());
    const StructRun stRun = RunProgram(stCase.pszProgram, stCase.clstrlArguments);
    ASSERT_TRUE(stRun.bFinished);
    EXPECT_EQ(stRun.iExit, 0) << stRun.clErr.toStdString();
    const QString clstrOut = QString::fromLocal8Bit(stRun.clOut);
    for (const QString &clstrText : stCase.clstrlExpected)
      EXPECT_TRUE(clstrOut.contains(clstrText)) << clstrOut.toStdString();
    // Nothing of a started program: no start line, no log on standard error.
    EXPECT_FALSE(clstrOut.contains(QStringLiteral("bye, bye"))) << clstrOut.toStdString();
    EXPECT_TRUE(stRun.clErr.isEmpty()) << stRun.clErr.toStdString();
    if (stCase.clstrlArguments.contains(QStringLiteral("--version")))
    {
      EXPECT_EQ(clstrOut, stCase.clstrlExpected.first());
    }
  }
}

// Arguments keep their meaning: only the exact words ask; the control program
// looks at its first four arguments only.
TEST(ProgramsHelpAndVersion, OnlyTheExactWordsAsk)
{
  const char *apszArgv[] = {"Ondavis", "--HELP", "-help", "--help=1", "--version2", "x.mf", nullptr};
  EXPECT_EQ(ProgramHelp::Raw_Request(6, apszArgv), ProgramHelp::Request_None);
  const char *apszBoth[] = {"Ondavis", "--version", "--help", nullptr};
  EXPECT_EQ(ProgramHelp::Raw_Request(3, apszBoth), ProgramHelp::Request_Help);
  EXPECT_EQ(ProgramHelp::Raw_Request(2, apszBoth), ProgramHelp::Request_Version);
  EXPECT_EQ(ProgramHelp::Raw_Request(1, apszBoth), ProgramHelp::Request_None);
}
} // namespace
} // namespace program_help_cpp
