// The viewer's process frame around its main window: version, command line,
// log output, trace-token file, window icon, Ctrl-C and the orderly end.
// Ondavis.cpp only hands in how the main window is made; tests hand in
// their own window.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class QWidget;

// The viewer's version, packed one byte each (major - 2000, minor, build,
// revision); set once at start, read by the About box.
extern quint64 ulProgramVersion;

namespace ViewerEntry
{
// Options and start files of the command line.
struct StructOptions
{
  bool bDebug = false; // "--DEBUG": say that debug output is on
  bool bToken = false; // "--TOKEN": record trace tokens into a file on the desktop
  QStringList clstrlStartFiles;
};

// Looks at the arguments after the program name (Qt's own options already
// removed). Only the exact options count; "--CONVTOKEN" and "--TRANSTOKEN"
// are accepted and do nothing; everything else is a start file, in order.
StructOptions Raw_ParseArguments(const QStringList &clstrlArguments);

// Debug and information lines to standard output; warnings and worse to
// standard error as "Ondavis hh:mm:ss: text".
void MessageHandler(QtMsgType eType, const QMessageLogContext &context, const QString &clstrMessage);

// "<desktop>/<application name>.token".
QString Raw_TokenFileName();
// Starts the trace-token file of the process's token object and logs
// "Token-Buffer: Active" or "Token-Buffer: Failed to activate"; true when
// the periodic flush runs.
bool Raw_StartTokenFile(const QString &clstrFileName);

// The built-in 48 x 48 picture of the window icon.
QImage Raw_BuiltInIconImage();
// The program's icon resource, or the built-in picture when the program
// carries none.
QIcon Raw_WindowIcon();

// How the entry makes and feeds its main window.
struct StructWindowHooks
{
  // A null window ends the run with -1; a window that reports a failed
  // construction (a code other than 0) ends it with that code.
  std::function<QWidget *()> fnCreate;
  std::function<int(QWidget *)> fnFailureCode;
  // Hands the start files over and marks them pending for the first show.
  std::function<void(QWidget *, const QStringList &)> fnStartFiles;
  // The window's File > Quit; a termination signal takes it too. Without
  // it the application is asked to quit.
  std::function<void(QWidget *)> fnQuit;
  // Called once the application exists, just before the window would be made
  // (tests raise Ctrl-C here).
  std::function<void()> fnBeforeWindow;
  // What keeps this display from showing the window, empty when nothing:
  // the run then ends with ExitNoDisplay after saying so.
  std::function<QString()> fnDisplayProblem;
};

// Exit code when the display cannot show the window (fnDisplayProblem).
constexpr int ExitNoDisplay = 2;

// Empty when this display gives OpenGL contexts, which the diagrams draw
// with; otherwise why not.
QString Raw_OpenGlProblem();

// The whole program; returns the exit code: the event loop's, -1 when the
// window could not be made or Ctrl-C came before it existed, ExitNoDisplay,
// or the window's own failure code.
int Run(int &argc, char **argv, const StructWindowHooks &stHooks);
} // namespace ViewerEntry
