/*
 * Holds window commands that need no particular main window class: storing and restoring the
 * layout, the about box and opening the user guide. A restored layout passes through
 * FitWindowToScreen, which measures frame and screen and leaves the arithmetic to FitToScreen. The
 * guide's path runs from locale name to language code to a list of candidate files, of which the
 * first existing one is opened. Questions and desktop calls go through CModalSeam::Current().
 */
#include "CWindowCommands.h"

#include "CModalSeam.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QVersionNumber>

namespace WindowCommands
{
void SaveWindow(const QMainWindow &clWindow, QSettings *pclSettings)
{
  if (!pclSettings)
    return;
  pclSettings->setValue(QStringLiteral("geometry"), clWindow.saveGeometry());
  // saveState identifies docks and toolbars by objectName; one without a unique name can not be
  // restored reliably.
  pclSettings->setValue(QStringLiteral("windowState"), clWindow.saveState());
}

void RestoreWindow(QMainWindow &clWindow, QSettings *pclSettings)
{
  if (!pclSettings)
    return;
  // Geometry comes before state so that docks are laid out in the final window size. A missing key
  // leaves that part as it is.
  if (pclSettings->contains(QStringLiteral("geometry")))
    clWindow.restoreGeometry(pclSettings->value(QStringLiteral("geometry")).toByteArray());
  if (pclSettings->contains(QStringLiteral("windowState")))
    clWindow.restoreState(pclSettings->value(QStringLiteral("windowState")).toByteArray());
  // Saved on a larger screen, the window would reach off this one.
  FitWindowToScreen(clWindow);
  // restoreState may have placed floating docks anywhere, so they are fitted after it; docked ones
  // lie inside the main window.
  for (QDockWidget *pclDock : clWindow.findChildren<QDockWidget *>())
    if (pclDock->isFloating())
      FitWindowToScreen(*pclDock);
}

// clGeometry is the area without the frame, clFrame the frame's widths. With 1920 x 1040 available
// at 0, 0 and a frame of 8 left, right and bottom and 31 on top, the room runs from 8, 31 to 1911,
// 1031; a window of 1800 x 900 at 400, 300 moves to 112, 132 and keeps its size.
QRect FitToScreen(const QRect &clGeometry, const QMargins &clFrame, const QRect &clAvailable)
{
  const QRect clRoom = clAvailable.marginsRemoved(clFrame);
  // A frame that leaves no room gives nothing to fit into: the geometry is returned unchanged.
  if (clRoom.isEmpty())
    return clGeometry;
  QRect clFitted = clGeometry;
  // The size is limited before anything moves; so a shift in from the right or bottom can not push
  // the window out at the left or top.
  clFitted.setWidth(qMin(clFitted.width(), clRoom.width()));
  clFitted.setHeight(qMin(clFitted.height(), clRoom.height()));
  if (clFitted.right() > clRoom.right())
    clFitted.moveRight(clRoom.right());
  if (clFitted.bottom() > clRoom.bottom())
    clFitted.moveBottom(clRoom.bottom());
  if (clFitted.left() < clRoom.left())
    clFitted.moveLeft(clRoom.left());
  if (clFitted.top() < clRoom.top())
    clFitted.moveTop(clRoom.top());
  return clFitted;
}

void FitWindowToScreen(QWidget &clWindow)
{
  // Maximised and full-screen windows get their size from the window system. An embedded widget's
  // geometry is relative to its parent, not the screen.
  if (!clWindow.isWindow() || (clWindow.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    return;
  const QRect clGeometry = clWindow.geometry();
  // No screen holds the centre when, for example, the monitor it was saved on is gone; the
  // window's own screen then serves.
  const QScreen *pclScreen = QGuiApplication::screenAt(clGeometry.center());
  if (!pclScreen)
    pclScreen = clWindow.screen();
  if (!pclScreen)
    return;
  const QRect clFrame = clWindow.frameGeometry();
  // Before the window is first shown its frame may be unknown; both rectangles are then equal and
  // the margins zero.
  const QMargins clMargins(clGeometry.left() - clFrame.left(), clGeometry.top() - clFrame.top(),
                           clFrame.right() - clGeometry.right(), clFrame.bottom() - clGeometry.bottom());
  const QRect clFitted = FitToScreen(clGeometry, clMargins, pclScreen->availableGeometry());
  if (clFitted != clGeometry)
    clWindow.setGeometry(clFitted);
}

QString AboutText()
{
  QString clstrText =
      QStringLiteral("%1 V%2").arg(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationVersion());
  // "0.9" counts as a preview, "1.0" does not, and an empty version does, as it compares below 1.
  // __DATE__ is the day this source file was compiled, not the day of the last change elsewhere.
  if (QVersionNumber::fromString(QCoreApplication::applicationVersion()) < QVersionNumber(1))
    clstrText += QCoreApplication::translate("CMainWindow", " (technical preview ") + QStringLiteral(__DATE__ ")");
  clstrText += QStringLiteral("\n");
  clstrText += QCoreApplication::translate("CMainWindow", "<x64 version>\n");
  clstrText += QStringLiteral("\n") + QCoreApplication::organizationName();
  return clstrText;
}

void ShowAbout(QWidget *pclParent)
{
  CModalSeam::Current().Message(
      QMessageBox::Information, pclParent,
      QCoreApplication::translate("CMainWindow", "About %1").arg(QGuiApplication::applicationDisplayName()),
      AboutText(), QMessageBox::Ok);
}

QString GuideLanguage(const QString &clstrLocaleName)
{
  if (clstrLocaleName.isEmpty())
    return QStringLiteral("EN");
  // Cuts at the last underscore, so a script stays: "de_DE" gives "DE", "zh_Hant_TW" gives
  // "ZH_HANT". A name without one is used whole.
  const qsizetype iCut = clstrLocaleName.lastIndexOf(QLatin1Char('_'));
  return (iCut > 0 ? clstrLocaleName.left(iCut) : clstrLocaleName).toUpper();
}

QStringList UserGuideCandidates(const QString &clstrProgramFolder, const QString &clstrProduct,
                                const QString &clstrLanguage)
{
  const QString clstrFolder =
      clstrProgramFolder.endsWith(QLatin1Char('/')) ? clstrProgramFolder : clstrProgramFolder + QLatin1Char('/');
  const QString clstrSystem = QStringLiteral("/usr/share/doc/%1/").arg(clstrProduct);
  // The order is the priority: the caller takes the first that exists. arg() with several strings
  // replaces them in one pass, so a "%1" inside a folder name is not expanded again.
  return {
      QStringLiteral("%1%2_%3.pdf").arg(clstrFolder, clstrProduct, clstrLanguage),
      QStringLiteral("%1%2.pdf").arg(clstrFolder, clstrProduct),
      QStringLiteral("%1%2_%3.pdf").arg(clstrSystem, clstrProduct, clstrLanguage),
      QStringLiteral("%1%2.pdf").arg(clstrSystem, clstrProduct),
      QStringLiteral("%1%2_EN.pdf").arg(clstrFolder, clstrProduct),
      QStringLiteral("%1%2_DE.pdf").arg(clstrSystem, clstrProduct),
  };
}

bool OpenUserGuide(QWidget *pclParent, const QString &clstrLocaleName)
{
  // The product name passes through the translation, so a catalogue that changes it also changes
  // the file names searched for.
  const QString clstrProduct = QCoreApplication::translate("CMainWindow", "Ondavis");
  for (const QString &clstrPath :
       UserGuideCandidates(QCoreApplication::applicationDirPath(), clstrProduct, GuideLanguage(clstrLocaleName)))
  {
    // Only the first existing guide is tried: if the desktop refuses it, the message names its
    // path and the search ends without the later candidates.
    if (QFileInfo(clstrPath).isFile())
    {
      if (CModalSeam::Current().OpenUrl(QUrl::fromLocalFile(clstrPath)))
        return true;
      // Without a program for PDF files the desktop opens nothing.
      CModalSeam::Current().Message(
          QMessageBox::Warning, pclParent, QCoreApplication::translate("CMainWindow", "User Guide"),
          QCoreApplication::translate("CMainWindow",
                                      "No program to show the user guide could be started.\nThe guide is here:\n%1")
              .arg(QDir::toNativeSeparators(clstrPath)),
          QMessageBox::Ok);
      return false;
    }
  }
  // Reached only when none of the candidates is a file.
  CModalSeam::Current().Message(
      QMessageBox::Critical, pclParent, QCoreApplication::translate("CMainWindow", "File Error"),
      QCoreApplication::translate("CMainWindow", "Can not open user guide!"), QMessageBox::Ok);
  return false;
}
} // namespace WindowCommands
