// Ondavis: the viewer. The process frame lives in ViewerEntry; here it only
// learns how to make the main window.
#include "MainWindow.h"
#include "ViewerEntry.h"

int main(int argc, char *argv[])
{
  ViewerEntry::StructWindowHooks stHooks;
  stHooks.fnCreate = []() -> QWidget * { return new CMainWindow(); };
  stHooks.fnFailureCode = [](QWidget *pclWindow)
  { return static_cast<CMainWindow *>(pclWindow)->Raw_IsBuilt() ? 0 : CMainWindow::EXIT_NO_DOCUMENT; };
  stHooks.fnStartFiles = [](QWidget *pclWindow, const QStringList &clstrlFiles)
  { static_cast<CMainWindow *>(pclWindow)->Raw_SetStartupFiles(clstrlFiles); };
  stHooks.fnQuit = [](QWidget *pclWindow) { static_cast<CMainWindow *>(pclWindow)->Raw_Menu_File_QuitApp(); };
  stHooks.fnDisplayProblem = ViewerEntry::Raw_OpenGlProblem;
  return ViewerEntry::Run(argc, argv, stHooks);
}
