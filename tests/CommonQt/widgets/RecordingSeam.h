// A modal seam that answers every box with Ok and records the boxes and the
// URLs handed to the desktop, installed for its lifetime.
#pragma once

#include "CModalSeam.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class CRecordingSeam : public CModalSeam
{
public:
  CRecordingSeam() { CModalSeam::Install(this); }
  ~CRecordingSeam() override { CModalSeam::Install(nullptr); }
  QMessageBox::StandardButton Message(QMessageBox::Icon, QWidget *, const QString &clstrTitle, const QString &clstrText,
                                      QMessageBox::StandardButtons, QMessageBox::StandardButton) override
  {
    m_clstrlBoxes.append(clstrTitle + QLatin1Char('|') + clstrText);
    return QMessageBox::Ok;
  }
  bool OpenUrl(const QUrl &clUrl) override
  {
    m_clOpened.append(clUrl);
    return true;
  }
  QStringList m_clstrlBoxes;
  QList<QUrl> m_clOpened;
};
