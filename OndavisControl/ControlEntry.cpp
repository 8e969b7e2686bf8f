/*
 * Runs the control program from its first look at the arguments to its exit code. Run lets
 * ProgramHelp answer first, then installs the log handler, tries for the instance lock and trims
 * the command line before it builds the application, since message boxes and translated texts need
 * a living QApplication. A second instance or a bad settings file ends in -1 without a window;
 * otherwise the event loop's result is returned. Teardown follows a fixed order: window,
 * translators, application, tokens, and last the previous message handler.
 */
#include "ControlEntry.h"

#include "CAppTranslation.h"
#include "CDialogPlacement.h"
#include "CMainWindow.h"
#include "CModalSeam.h"
#include "OndavisPlatform.h"
#include "ProgramHelp.h"
#include "ProgramLog.h"
#include "ProgramVersion.h"
#include "QOndavisBasic.h"
#include "QSimpleToken.h"
#include "ondavis_version.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <cstdio>
#include <vector>

namespace ControlEntry
{
const QString InstanceName = QStringLiteral("{4S434D52-A533-F53B-557E-C5D152152213}");

QStringList Raw_KeptArguments(int argc, const char *const *argv)
{
  QStringList clstrlKept;
  // The bound is inclusive because index 0 is the program name: with MaxArguments 4 the indexes 0
  // to 4 are kept, five entries at most.
  for (int i = 0; i < argc && i <= MaxArguments; ++i)
  {
    // A null entry becomes an empty string, so the arguments after it keep their positions.
    QByteArray clArgument(argv[i] ? argv[i] : "");
    if (clArgument.size() > MaxArgumentBytes)
    {
      // Example: if an "ä" (C3 A4) sits at bytes 258 and 259, byte 259 is a continuation byte, so
      // iCut steps back to 258, a lead byte, and the whole character is dropped.
      qsizetype iCut = MaxArgumentBytes;
      // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
      while (iCut > 0 && (quint8(clArgument[iCut]) & 0xC0) == 0x80)
        --iCut;
      clArgument.truncate(iCut);
    }
    clstrlKept.append(QString::fromUtf8(clArgument));
  }
  return clstrlKept;
}

bool Raw_HasTokenOption(const QStringList &clstrlKept)
{
  // The search starts at 1, so a program that is itself called "--TOKEN" does not count; no match
  // gives -1.
  return clstrlKept.indexOf(QStringLiteral("--TOKEN"), 1) >= 1;
}

void MessageHandler(QtMsgType eType, const QMessageLogContext &, const QString &clstrMessage)
{
  ProgramLog::Write(eType, clstrMessage, {QStringLiteral("OndavisControl ")});
}

int Raw_ReportSecondInstance()
{
  const QString clstrText = QCoreApplication::translate("main", "Error an instance is already running...");
  // Run sets the application name before it calls this, so the log line can carry it.
  qWarning("%s", qUtf8Printable(QStringLiteral("%1: %2").arg(QCoreApplication::applicationName(), clstrText)));
  CModalSeam::Current().Message(QMessageBox::Critical, nullptr, QCoreApplication::translate("main", "Error..."),
                                clstrText, QMessageBox::Ok);
  return -1;
}

QString Raw_CheckSettingsFile()
{
  const QString clstrProblem = QOndavisBasic::CheckSettingsFile(CMainWindow::Raw_SettingsFile());
  if (clstrProblem.isEmpty())
    return QString();
  // Logged before the box opens, so the reason is in the log while the box still waits for its
  // answer.
  qCritical("%s", qUtf8Printable(clstrProblem));
  CModalSeam::Current().Message(QMessageBox::Critical, nullptr, QCoreApplication::translate("main", "Error..."),
                                clstrProblem, QMessageBox::Ok);
  return clstrProblem;
}

namespace
{
const ProgramHelp::StructUsage Usage{
    "OndavisControl",
    "[--DEBUG] [--TOKEN]",
    "The control program: keeps the recorder running and shows its state.",
    {{"--DEBUG", "as the first argument: say on standard output that debug output is on"},
     {"--TOKEN", "start the recorder with --TOKEN and dump its trace ring when it restarts and at the end"}},
    {}};
} // namespace

int Run(int argc, char *argv[])
{
  // Only the arguments the program looks at count.
  if (ProgramHelp::Raw_Answer(qMin(argc, MaxArguments + 1), argv, Usage,
                              ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED)))
    return 0;
  // Kept so that the end of Run can put it back.
  const QtMessageHandler pfnPreviousHandler = qInstallMessageHandler(MessageHandler);

  // Held from the start until the process ends.
  CNamedMutex clInstance(InstanceName);
  // A failed TryLock alone is not taken for another instance: if the lock could not be had for
  // some other reason, AlreadyHeld is false and the program starts.
  const bool bOtherInstance = !clInstance.TryLock() && clInstance.AlreadyHeld();

  const quint32 ulVersion = ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED);
  const QString clstrVersion = ProgramVersion::Raw_Version_Text(ulVersion);

  const QStringList clstrlKept = Raw_KeptArguments(argc, argv);
  const bool bToken = Raw_HasTokenOption(clstrlKept);
  // The application sees only what was kept, as owned UTF-8 copies.
  std::vector<QByteArray> clArgumentBytes;
  for (const QString &clstrArgument : clstrlKept)
    clArgumentBytes.push_back(clstrArgument.toUtf8());
  // QApplication keeps using the count and the pointers it is given, so both vectors and
  // iArguments are declared outside the block and outlive clApp.
  std::vector<char *> apszArguments;
  for (QByteArray &clBytes : clArgumentBytes)
    apszArguments.push_back(clBytes.data());
  // The closing null of an argv array; iArguments comes from the byte arrays and does not count
  // it.
  apszArguments.push_back(nullptr);
  int iArguments = int(clArgumentBytes.size());

  int iResult = -1;
  {
    QApplication clApp(iArguments, apszArguments.data());
    QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
    QCoreApplication::setApplicationName(QStringLiteral("OndavisControl"));
    QCoreApplication::setApplicationVersion(clstrVersion);
    CAppTranslation clTranslation;
    clTranslation.Init(&clApp);
    qInfo("%s", qUtf8Printable(QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), clstrVersion)));
    QApplication::setWindowIcon(clApp.style()->standardIcon(QStyle::SP_ComputerIcon));
    // Its dialogs open centred and whole, as the viewer's do.
    DialogPlacement::Install();

    // Ctrl-C and SIGTERM leave the event loop once, without the stop
    // question; the window's about-to-quit handling stops the recorder.
    CTerminationSignals clTermination;
    // Captured by reference, so a second signal still gets its log line but does not call exit
    // again.
    bool bTerminating = false;
    QObject::connect(&clTermination, &CTerminationSignals::Signal_Terminate, &clApp,
                     [&bTerminating](int)
                     {
                       qInfo("CtrlCException");
                       if (bTerminating)
                         return;
                       bTerminating = true;
                       QCoreApplication::exit(0);
                     });

    // A plain pointer, so that the window can be deleted by hand before the translators and the
    // application go; it stays null when the start is refused.
    CMainWindow *pclWindow = nullptr;
    if (bOtherInstance)
    {
      iResult = Raw_ReportSecondInstance();
    }
    else if (!Raw_CheckSettingsFile().isEmpty())
    {
      iResult = -1;
    }
    else
    {
      pclWindow = new CMainWindow(nullptr, bToken, &clTranslation);
      // Output already goes to the terminal that started the program.
      if (clstrlKept.value(1) == QLatin1String("--DEBUG"))
        std::fprintf(stdout, "Debug console open:\n");
      pclWindow->Raw_ShowAtStart();
      iResult = QApplication::exec();
    }
    // Written while the translators are still installed; untranslated, a refused start logs
    // "OndavisControl: Error -1!".
    if (iResult != 0)
      qCritical("%s", qUtf8Printable(
                          QStringLiteral("%1: %2!").arg(QCoreApplication::applicationName(),
                                                        QCoreApplication::translate("main", "Error %1").arg(iResult))));
    delete pclWindow;
    clTranslation.Raw_RemoveTranslators();
  }
  // Comes after the block, when the window and the application no longer exist.
  QSimpleToken::Global().Raw_RemoveAllTokens();
  qInstallMessageHandler(pfnPreviousHandler);
  return iResult;
}
} // namespace ControlEntry
