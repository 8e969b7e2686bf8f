// Window commands the GUI programs share: saving and restoring a main
// window's size and state, the About box and opening the user guide.
#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

class QMainWindow;
class QSettings;
class QWidget;

namespace WindowCommands
{
// "geometry" and "windowState"; nothing happens without settings.
void SaveWindow(const QMainWindow &clWindow, QSettings *pclSettings);
// Missing keys leave the window as it is. The restored window and its
// floating docks are fitted to the screen they open on.
void RestoreWindow(QMainWindow &clWindow, QSettings *pclSettings);
// A window's geometry (without frame) fitted into the available area of a
// screen with room for the frame: shrunk where larger, then moved inside.
QRect FitToScreen(const QRect &clGeometry, const QMargins &clFrame, const QRect &clAvailable);
// Fits a top-level window (not maximised or full screen) to its screen.
void FitWindowToScreen(QWidget &clWindow);

// "<name> V<version>[ (technical preview <date>)]\n<x64 version>\n\n<organisation>".
QString AboutText();
void ShowAbout(QWidget *pclParent);

// Upper-case language code of a locale name ("de_DE" -> "DE"); "EN" when empty.
QString GuideLanguage(const QString &clstrLocaleName);
// The user guide's places in the order they are tried: the program's folder,
// then the system's documentation folder.
QStringList UserGuideCandidates(const QString &clstrProgramFolder, const QString &clstrProduct,
                                const QString &clstrLanguage);
// Opens the first guide that exists; otherwise says so in a box. true when
// one was handed to the desktop.
bool OpenUserGuide(QWidget *pclParent, const QString &clstrLocaleName);
} // namespace WindowCommands
