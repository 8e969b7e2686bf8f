#include "ViewerEntry.h"

#include "CAppTranslation.h"
#include "OndavisPlatform.h"
#include "ProgramHelp.h"
#include "ProgramLog.h"
#include "ProgramVersion.h"
#include "CDialogSeam.h"
#include "QSimpleToken.h"
#include "ViewerRunningMarker.h"
#include "icon/OndavisIconPicture.h"
#include "ondavis_version.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <memory>

quint64 ulProgramVersion = 0;

namespace ViewerEntry
{
namespace
{
const QString IconResource = QStringLiteral(":/Ondavis/Ondavis.png");

const ProgramHelp::StructUsage Usage{"Ondavis",
                                     "[--DEBUG] [--TOKEN] [file ...]",
                                     "The viewer: live views of the recorders, their jobs, and stored measurements.",
                                     {{"--DEBUG", "say on standard output that debug output is on"},
                                      {"--TOKEN", "record trace tokens into <desktop>/Ondavis.token"}},
                                     {{"name.mfdb", "measurement database to open (the first one named)"},
                                      {"name.mf", "measurement file to import into the open database"}}};

// After the first Ctrl-C (or SIGTERM) the next one takes the system's
// default action, so a hung tear-down can still be cut short.
void Raw_RestoreDefaultSignals()
{
  struct sigaction sDefault
  {
  };
  sDefault.sa_handler = SIG_DFL;
  sigemptyset(&sDefault.sa_mask);
  ::sigaction(SIGINT, &sDefault, nullptr);
  ::sigaction(SIGTERM, &sDefault, nullptr);
}

// A termination signal ends the viewer the way File > Quit does, so the
// window saves its layout and the settings are written. Open dialogs and
// menus are closed first (a modal loop would hold the quit back), and so is
// every dialog that opens afterwards. Before the main event loop runs (a
// start-up file's error box) the quit waits for it: an exit asked for in a
// nested loop before it would be forgotten when it starts.
class CSignalQuit : public QObject
{
public:
  explicit CSignalQuit(std::function<void()> fnQuit) : m_fnQuit(std::move(fnQuit)) {}

  void Request()
  {
    if (m_bRequested)
      return;
    m_bRequested = true;
    QCoreApplication::instance()->installEventFilter(this);
    Raw_CloseDialogs();
    if (m_bMainLoop)
      QMetaObject::invokeMethod(
          this, [this]() { m_fnQuit(); }, Qt::QueuedConnection);
  }
  // The main event loop's first pass.
  void Slot_MainLoopRuns()
  {
    m_bMainLoop = true;
    if (m_bRequested)
      m_fnQuit();
  }

protected:
  bool eventFilter(QObject *pclObject, QEvent *pclEvent) override
  {
    if (pclEvent->type() == QEvent::Show)
      if (auto *pclDialog = qobject_cast<QDialog *>(pclObject); pclDialog && pclDialog->isWindow())
        QMetaObject::invokeMethod(pclDialog, &QDialog::reject, Qt::QueuedConnection);
    return false;
  }

private:
  static void Raw_CloseDialogs()
  {
    while (QWidget *pclPopup = QApplication::activePopupWidget())
      if (!pclPopup->close())
        break;
    const QWidgetList clWindows = QApplication::topLevelWidgets();
    for (QWidget *pclWindow : clWindows)
      if (auto *pclDialog = qobject_cast<QDialog *>(pclWindow); pclDialog && pclDialog->isVisible())
        pclDialog->reject();
  }

  std::function<void()> m_fnQuit;
  bool m_bRequested = false;
  bool m_bMainLoop = false;
};
} // namespace

StructOptions Raw_ParseArguments(const QStringList &clstrlArguments)
{
  StructOptions stOptions;
  for (qsizetype i = 1; i < clstrlArguments.size(); ++i)
  {
    const QString &clstrArgument = clstrlArguments.at(i);
    if (clstrArgument == QLatin1String("--DEBUG"))
      stOptions.bDebug = true;
    else if (clstrArgument == QLatin1String("--TOKEN"))
      stOptions.bToken = true;
    else if (clstrArgument == QLatin1String("--CONVTOKEN") || clstrArgument == QLatin1String("--TRANSTOKEN"))
      continue;
    else
      stOptions.clstrlStartFiles.append(clstrArgument);
  }
  return stOptions;
}

void MessageHandler(QtMsgType eType, const QMessageLogContext &, const QString &clstrMessage)
{
  ProgramLog::Write(eType, clstrMessage, {QStringLiteral("Ondavis ")});
}

QString Raw_TokenFileName()
{
  return QStringLiteral("%1/%2.token")
      .arg(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QCoreApplication::applicationName());
}

bool Raw_StartTokenFile(const QString &clstrFileName)
{
  QSimpleToken &clToken = QSimpleToken::Global();
  clToken.Stop();
  const bool bActive = !clstrFileName.isEmpty() && clToken.Start(clstrFileName);
  qInfo("%s", qUtf8Printable(QStringLiteral("Token-Buffer: %1")
                                 .arg(bActive ? QStringLiteral("Active") : QStringLiteral("Failed to activate"))));
  return bActive;
}

QImage Raw_BuiltInIconImage()
{
  return OndavisIcon_Picture(48);
}

QIcon Raw_WindowIcon()
{
  if (QFile::exists(IconResource))
  {
    const QPixmap clPixmap(IconResource);
    if (!clPixmap.isNull())
      return QIcon(clPixmap);
  }
  return QIcon(QPixmap::fromImage(Raw_BuiltInIconImage()));
}

namespace
{
QtMessageHandler pfnProbeForward = nullptr;
bool bProbeRefused = false;

// Qt tells that a platform cannot composite OpenGL widgets only as a warning
// when one is made; such a window crashes in its first paint.
bool Raw_OpenGlWidgetsRefused()
{
  bProbeRefused = false;
  pfnProbeForward = qInstallMessageHandler(
      [](QtMsgType eType, const QMessageLogContext &clContext, const QString &clstrMessage)
      {
        if (clstrMessage.contains(QLatin1String("QOpenGLWidget is not supported")))
          bProbeRefused = true;
        else if (pfnProbeForward)
          pfnProbeForward(eType, clContext, clstrMessage);
      });
  {
    QOpenGLWidget clProbe;
  }
  qInstallMessageHandler(pfnProbeForward);
  return bProbeRefused;
}
} // namespace

QString Raw_OpenGlProblem()
{
  QOpenGLContext clProbe;
  if (clProbe.create() && !Raw_OpenGlWidgetsRefused())
    return QString();
  return QCoreApplication::translate("main", "%1 cannot start: its diagrams draw with OpenGL, which this display "
                                             "(%2) does not offer.")
      .arg(QCoreApplication::applicationName(), QGuiApplication::platformName());
}

int Run(int &argc, char **argv, const StructWindowHooks &stHooks)
{
  if (ProgramHelp::Raw_Answer(argc, argv, Usage, ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED)))
    return 0;
  // Held from here on, so that a signal before the handler is in place
  // still ends the viewer in order.
  CTerminationSignals::HoldUntilInstalled();
  ViewerRunningMarker::Create();
  const QtMessageHandler pfnPreviousHandler = qInstallMessageHandler(MessageHandler);

  ulProgramVersion = ProgramVersion::Raw_Program_Version(ONDAVIS_VERSION_PACKED);
  const QString clstrVersion = ProgramVersion::Raw_Version_Text(quint32(ulProgramVersion));

  int iResult = -1;
  bool bToken = false;
  QString clstrAppName = QStringLiteral("Ondavis");
  {
    // Qt sees the whole command line and takes its own options out; what
    // is left are our options and the start files, none of them cut.
    auto pclApp = std::make_unique<QApplication>(argc, argv);
    const int iSignalsBefore = CTerminationSignals::ReceivedCount();
    auto pclTermination = std::make_unique<CTerminationSignals>();
    QWidget *pclWindow = nullptr;
    CSignalQuit clSignalQuit(
        [&stHooks, &pclWindow]()
        {
          if (pclWindow && stHooks.fnQuit)
            stHooks.fnQuit(pclWindow);
          else
            QCoreApplication::quit();
        });
    bool bCtrlC = false;
    QObject::connect(pclTermination.get(), &CTerminationSignals::Signal_Terminate, pclApp.get(),
                     [&bCtrlC, &clSignalQuit](int)
                     {
                       qInfo("CtrlCException");
                       if (bCtrlC)
                         return;
                       bCtrlC = true;
                       Raw_RestoreDefaultSignals();
                       clSignalQuit.Request();
                     });

    QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
    QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
    QCoreApplication::setApplicationVersion(clstrVersion);
    clstrAppName = QCoreApplication::applicationName();

    auto pclTranslation = std::make_unique<CAppTranslation>();
    pclTranslation->Init(pclApp.get());

    const StructOptions stOptions = Raw_ParseArguments(QCoreApplication::arguments());
    bToken = stOptions.bToken;
    // Output already goes to the terminal that started the program.
    if (stOptions.bDebug)
      std::fprintf(stdout, "Debug console open:\n");
    qInfo("%s", qUtf8Printable(QStringLiteral("%1 %2").arg(clstrAppName, clstrVersion)));

    if (bToken)
      Raw_StartTokenFile(Raw_TokenFileName());

    QApplication::setWindowIcon(Raw_WindowIcon());

    if (stHooks.fnBeforeWindow)
      stHooks.fnBeforeWindow();

    // The signal pipe is read only by the event loop: count what came so far.
    if (CTerminationSignals::ReceivedCount() > iSignalsBefore)
    {
      qInfo("CtrlCException");
      iResult = -1;
    }
    else if (const QString clstrProblem = stHooks.fnDisplayProblem ? stHooks.fnDisplayProblem() : QString();
             !clstrProblem.isEmpty())
    {
      // Qt would crash at the first paint of a diagram; say why instead.
      qCritical("%s", qUtf8Printable(clstrProblem));
      const QString clstrPlatform = QGuiApplication::platformName();
      if (clstrPlatform != QLatin1String("offscreen") && clstrPlatform != QLatin1String("minimal"))
        CDialogSeam::Message(nullptr, QMessageBox::Critical,
                             QCoreApplication::translate("main", "%1 cannot start").arg(clstrAppName), clstrProblem,
                             QMessageBox::Ok);
      iResult = ExitNoDisplay;
    }
    else if (stHooks.fnCreate && (pclWindow = stHooks.fnCreate()) != nullptr)
    {
      const int iFailure = stHooks.fnFailureCode ? stHooks.fnFailureCode(pclWindow) : 0;
      if (iFailure != 0)
      {
        // An exit the window queued would be lost without the loop.
        iResult = iFailure;
      }
      else
      {
        if (!stOptions.clstrlStartFiles.isEmpty() && stHooks.fnStartFiles)
          stHooks.fnStartFiles(pclWindow, stOptions.clstrlStartFiles);
        pclWindow->show();
        QTimer::singleShot(0, &clSignalQuit, &CSignalQuit::Slot_MainLoopRuns);
        iResult = QApplication::exec();
      }
    }
    else
    {
      qCritical("%s", qUtf8Printable(QCoreApplication::translate("main", "%1: Out of memory...").arg(clstrAppName)));
      iResult = -1;
    }

    pclTermination.reset();
    delete pclWindow;
    pclTranslation->Raw_RemoveTranslators();
    pclTranslation.reset();
  }
  qInfo("%s", qUtf8Printable(QCoreApplication::translate("main", "%1: bye, bye...").arg(clstrAppName)));
  if (bToken)
    QSimpleToken::Global().Stop();
  qInstallMessageHandler(pfnPreviousHandler);
  return iResult;
}
} // namespace ViewerEntry
