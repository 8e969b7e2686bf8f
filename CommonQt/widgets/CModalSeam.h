// Every modal question and desktop hand-off of the GUI programs goes through
// one object, so tests answer message boxes and file dialogs themselves and
// no browser opens under test. The default object shows the real boxes.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QUrl;
class QWidget;

class CModalSeam
{
public:
  virtual ~CModalSeam() = default;

  // The seam in force: the one a test installed, else the real one.
  static CModalSeam &Current();
  // Installs pclSeam (not owned); nullptr restores the real one.
  static void Install(CModalSeam *pclSeam);

  virtual QMessageBox::StandardButton Message(QMessageBox::Icon eIcon, QWidget *pclParent, const QString &clstrTitle,
                                              const QString &clstrText, QMessageBox::StandardButtons eButtons,
                                              QMessageBox::StandardButton eDefault = QMessageBox::NoButton);
  // Existing files chosen to open; empty when cancelled.
  virtual QStringList OpenFileNames(QWidget *pclParent, const QString &clstrTitle, const QString &clstrFolder,
                                    const QString &clstrFilter);
  // A file name to save to; empty when cancelled.
  virtual QString SaveFileName(QWidget *pclParent, const QString &clstrTitle, const QString &clstrProposal,
                               const QString &clstrFilter);
  // Opens a folder or file with the desktop's browser or default program.
  virtual bool OpenUrl(const QUrl &clUrl);
};
