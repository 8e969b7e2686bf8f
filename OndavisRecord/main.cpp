// OndavisRecord: the recorder, a console program without windows. main sets up
// the process frame around the scheduler, runs the event loop and ends with a
// final report; all work happens in the event loop and the scheduler's threads.
#include "CAppTranslation.h"
#include "COndavisScheduler.h"
#include "OndavisPlatform.h"
#include "ProgramHelp.h"
#include "QOndavisBasic.h"
#include "QSimpleToken.h"
#include "RecordEntry.h"
#include "RecordTypes.h"
#include "ondavis_version.h"

#include <QCoreApplication>
#include <QDebug>
#include <new>

namespace
{
// The single-instance name; the lock lives in the per-user temporary folder.
const QString InstanceName = QStringLiteral("{4D22D91F-9739-DE39-2734-AC836D826A7F}");

// Trace tokens of the entry: source file 1, point 1 the start, 2 the end,
// each with its line.
constexpr quint32 TokenFile = 1;
quint32 EntryToken(quint32 ulPoint, quint32 ulLine)
{
  return (TokenFile << 24) | (ulPoint << 16) | (ulLine & 0xFFFF);
}
const ProgramHelp::StructUsage Usage{
    "OndavisRecord",
    "[--TOKEN]",
    "The recorder: runs the jobs on the receivers of its driver plug-ins, writes hourly measurement files and "
    "serves one viewer.",
    {{"--TOKEN", "record trace tokens into the shared ring MemPool_Token_OndavisRecord"}},
    {}};
} // namespace

int main(int argc, char *argv[])
{
  if (ProgramHelp::Raw_Answer(argc, argv, Usage, RecordEntry::Raw_Program_Version(ONDAVIS_VERSION_PACKED)))
    return 0;
  const QString clstrTokenKey = QStringLiteral("MemPool_Token_") + QStringLiteral("OndavisRecord");
  qInstallMessageHandler(RecordEntry::MessageHandler);
  // Its log goes to the control program through a pipe: should that program
  // end first, the recording goes on (the log lines are lost, not the run).
  OndavisPlatform::IgnoreBrokenPipes();

  // Taken before anything else runs; only looked at after the driver search,
  // and held until the process ends.
  CNamedMutex clInstance(InstanceName);
  clInstance.TryLock();
  const bool bOtherInstance = clInstance.AlreadyHeld();

  const quint32 ulVersion = RecordEntry::Raw_Program_Version(ONDAVIS_VERSION_PACKED);
  const QString clstrVersion = RecordEntry::Raw_Version_Text(ulVersion);

  QStringList clstrlArguments;
  for (int i = 0; i < argc; ++i)
    clstrlArguments.append(QString::fromLocal8Bit(argv[i]));
  const bool bToken = RecordEntry::Raw_Has_Token_Option(clstrlArguments);

  auto *pclApp = new QCoreApplication(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  QCoreApplication::setApplicationName(QStringLiteral("OndavisRecord"));
  QCoreApplication::setApplicationVersion(clstrVersion);
  const QString clstrAppName = QCoreApplication::applicationName();

  // Ctrl-C and SIGTERM end the event loop with 0; the stop sequence follows
  // in main. Only the first one counts: later ones (the control program
  // follows its quit signal with SIGTERM) must not cut the orderly stop short.
  auto *pclTermination = new CTerminationSignals;
  COndavisScheduler *pclScheduler = nullptr;
  bool bTerminating = false;
  QObject::connect(pclTermination, &CTerminationSignals::Signal_Terminate, pclApp,
                   [&pclScheduler, &bTerminating](int)
                   {
                     qInfo("CtrlCException");
                     if (bTerminating)
                       return;
                     bTerminating = true;
                     if (pclScheduler && pclScheduler->isRunning())
                       QCoreApplication::quit();
                     else
                       QCoreApplication::exit(0);
                   });
  const auto fnInterrupted = [] { return CTerminationSignals::ReceivedCount() > 0; };

  auto *pclTranslation = new CAppTranslation;
  pclTranslation->Init(pclApp);
  qInfo("%s %s", qUtf8Printable(clstrAppName), qUtf8Printable(clstrVersion));

  if (bToken)
  {
    QSimpleToken &clToken = QSimpleToken::Global();
    clToken.Raw_AttachOrCreateToken(clstrTokenKey);
    clToken.Raw_ResetToken(clstrTokenKey, ulVersion);
    clToken.Add(EntryToken(1, __LINE__));
  }

  QOndavisBasic::GetSettingsFolder(true);

  pclScheduler = new (std::nothrow) COndavisScheduler(!bOtherInstance);

  int iResult = RecordExit_Interrupted;
  QStringList clstrlDriverFiles;
  if (!fnInterrupted())
  {
    const QString clstrProgramFile = QCoreApplication::applicationFilePath();
    qInfo() << QStringLiteral("lirarySearchPath '%1'").arg(clstrProgramFile);
    clstrlDriverFiles = RecordEntry::FindDriverFiles(clstrProgramFile);
    if (clstrlDriverFiles.isEmpty())
      iResult = RecordExit_NoDriver;
    else if (bOtherInstance)
      iResult = RecordExit_AlreadyRunning;
    else if (pclScheduler)
    {
      if (!pclScheduler->Raw_Start(ulVersion, pclApp, clstrlDriverFiles))
        iResult = RecordExit_SchedulerFailed;
      else if (fnInterrupted())
        iResult = RecordExit_Interrupted;
      else
        iResult = QCoreApplication::exec();
    }
    else
    {
      qCritical("%s", qUtf8Printable(QCoreApplication::translate("main", "%1: Out of memory...").arg(clstrAppName)));
      iResult = RecordExit_OutOfMemory;
    }
  }

  if (pclScheduler)
  {
    pclScheduler->Slot_StopThread();
    // A thread that had to be terminated may have taken records with it.
    if (iResult == 0 && pclScheduler->Raw_Stop_Forced())
      iResult = RecordExit_InternalError;
  }

  const QString clstrExitText = RecordEntry::Raw_Exit_Text(iResult, clstrAppName);
  if (!clstrExitText.isEmpty())
  {
    if (pclScheduler)
      pclScheduler->Slot_Save_Status(clstrExitText, RecordAction_Exit, RecordResult_Error);
    else
      qCritical("%s", qUtf8Printable(QStringLiteral("%1: %2!").arg(clstrAppName, clstrExitText)));
  }

  delete pclTermination;
  delete pclScheduler;
  pclScheduler = nullptr;
  pclTranslation->Raw_RemoveTranslators();
  delete pclTranslation;
  qInfo("%s", qUtf8Printable(QCoreApplication::translate("main", "%1: bye, bye...").arg(clstrAppName)));
  if (bToken)
  {
    QSimpleToken::Global().Add(EntryToken(2, __LINE__));
    QSimpleToken::Global().Stop();
    QSimpleToken::Global().Raw_RemoveToken(clstrTokenKey);
  }
  // The handler stays: plug-ins log their goodbye when the process unloads
  // them, after main has returned, and those lines are stamped like the rest.
  delete pclApp;
  return iResult;
}
