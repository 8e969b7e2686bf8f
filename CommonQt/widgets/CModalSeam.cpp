/*
 * Sends message boxes, file dialogs and desktop openings to Qt, behind virtual methods a
 * substitute can override. Callers fetch the object through Current() for each use, so a change by
 * Install applies from the next call on.
 */
#include "CModalSeam.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace
{
// Not owned: whoever installs an object must install nullptr before destroying it, or Current()
// returns a dangling reference.
CModalSeam *g_pclInstalled = nullptr;
} // namespace

CModalSeam &CModalSeam::Current()
{
  static CModalSeam clReal;
  return g_pclInstalled ? *g_pclInstalled : clReal;
}

void CModalSeam::Install(CModalSeam *pclSeam)
{
  g_pclInstalled = pclSeam;
}

QMessageBox::StandardButton CModalSeam::Message(QMessageBox::Icon eIcon, QWidget *pclParent, const QString &clstrTitle,
                                                const QString &clstrText, QMessageBox::StandardButtons eButtons,
                                                QMessageBox::StandardButton eDefault)
{
  // exec() runs a nested event loop, so timers and other events are still handled before the
  // answer returns.
  QMessageBox clBox(eIcon, clstrTitle, clstrText, eButtons, pclParent);
  clBox.setDefaultButton(eDefault);
  return QMessageBox::StandardButton(clBox.exec());
}

QStringList CModalSeam::OpenFileNames(QWidget *pclParent, const QString &clstrTitle, const QString &clstrFolder,
                                      const QString &clstrFilter)
{
  return QFileDialog::getOpenFileNames(pclParent, clstrTitle, clstrFolder, clstrFilter);
}

QString CModalSeam::SaveFileName(QWidget *pclParent, const QString &clstrTitle, const QString &clstrProposal,
                                 const QString &clstrFilter)
{
  return QFileDialog::getSaveFileName(pclParent, clstrTitle, clstrProposal, clstrFilter);
}

bool CModalSeam::OpenUrl(const QUrl &clUrl)
{
  return QDesktopServices::openUrl(clUrl);
}
