// Answers the control program's modal boxes and file dialogs for a test and
// records what was asked.
#pragma once

#include "CModalSeam.h"
#include "QtPrint.h"

#include <QList>
#include <QUrl>

namespace ControlTest
{
// One message box as the caller requested it. The offered buttons and the suggested default button
// are not kept, so a test can check the wording but not the choices.
struct StructAsked
{
  QMessageBox::Icon eIcon;
  QString clstrTitle;
  QString clstrText;
};

// Registers itself on construction and passes null on destruction, so an instance must live as
// long as the code that may ask through it. Calls append to the lists, so the sizes count the
// calls made since construction.
class CScriptedSeam : public CModalSeam
{
public:
  CScriptedSeam() { CModalSeam::Install(this); }
  ~CScriptedSeam() override { CModalSeam::Install(nullptr); }

  QMessageBox::StandardButton Message(QMessageBox::Icon eIcon, QWidget *, const QString &clstrTitle,
                                      const QString &clstrText, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) override
  {
    m_clAsked.append({eIcon, clstrTitle, clstrText});
    // Takes from the front: with {Yes, No} the first box gets Yes, the second No and the third the
    // default.
    return m_clAnswers.isEmpty() ? m_eDefaultAnswer : m_clAnswers.takeFirst();
  }
  QStringList OpenFileNames(QWidget *, const QString &clstrTitle, const QString &clstrFolder,
                            const QString &clstrFilter) override
  {
    m_clstrlOpenTitles.append(clstrTitle);
    m_clstrlOpenFolders.append(clstrFolder);
    m_clstrOpenFilter = clstrFilter;
    // The list is not used up, so later calls get the same files until the test changes it.
    return m_clstrlOpenAnswer;
  }
  QString SaveFileName(QWidget *, const QString &clstrTitle, const QString &clstrProposal,
                       const QString &clstrFilter) override
  {
    m_clstrSaveTitle = clstrTitle;
    m_clstrSaveFilter = clstrFilter;
    // Recorded before the cancel check, so a cancelled dialog still counts as a proposal.
    m_clstrlProposals.append(clstrProposal);
    if (m_bSaveCancels)
      return QString();
    return m_clstrSaveAnswer.isEmpty() ? clstrProposal : m_clstrSaveAnswer;
  }
  bool OpenUrl(const QUrl &clUrl) override
  {
    // Nothing is really opened; the caller is told it worked.
    m_clOpened.append(clUrl);
    return true;
  }

  QList<StructAsked> m_clAsked;
  QList<QMessageBox::StandardButton> m_clAnswers; // in order, then the default
  QMessageBox::StandardButton m_eDefaultAnswer = QMessageBox::Ok;
  QStringList m_clstrlOpenAnswer;
  QStringList m_clstrlOpenTitles;
  QStringList m_clstrlOpenFolders;
  QString m_clstrOpenFilter;
  bool m_bSaveCancels = false;
  QString m_clstrSaveAnswer; // empty: the proposal
  QString m_clstrSaveTitle;
  QString m_clstrSaveFilter;
  QStringList m_clstrlProposals;
  QList<QUrl> m_clOpened;
};
} // namespace ControlTest
