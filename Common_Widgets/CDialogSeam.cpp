/*
 * Routes each modal question and help bubble through one process-wide handler set: a call goes to
 * its handler if one is installed, else to the Qt dialog or to CHelpPopup.
 */
#include "CDialogSeam.h"

#include "CHelpPopup.h"

#include <QDialog>
#include <QInputDialog>

namespace
{
CDialogSeam::StructHandlers &Handlers()
{
  // Built on first use, so it exists whenever the first caller arrives, even during static
  // initialisation.
  static CDialogSeam::StructHandlers stHandlers;
  return stHandlers;
}
} // namespace

QMessageBox::StandardButton CDialogSeam::Message(QWidget *pclParent, QMessageBox::Icon eIcon, const QString &clstrTitle,
                                                 const QString &clstrText, QMessageBox::StandardButtons eButtons)
{
  if (Handlers().fnMessage)
    return Handlers().fnMessage(pclParent, eIcon, clstrTitle, clstrText, eButtons);
  QMessageBox clBox(eIcon, clstrTitle, clstrText, eButtons, pclParent);
  // Texts may carry names the user typed; never read them as markup.
  clBox.setTextFormat(Qt::PlainText);
  return QMessageBox::StandardButton(clBox.exec());
}

bool CDialogSeam::GetItem(QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel,
                          const QStringList &clItems, int iCurrent, QString &clstrChoice)
{
  if (Handlers().fnGetItem)
    return Handlers().fnGetItem(pclParent, clstrTitle, clstrLabel, clItems, iCurrent, clstrChoice);
  bool bOk = false;
  // The false makes the list not editable, so the user can only pick a given entry.
  const QString clstrItem = QInputDialog::getItem(pclParent, clstrTitle, clstrLabel, clItems, iCurrent, false, &bOk);
  // On cancel clstrChoice keeps the caller's value.
  if (!bOk)
    return false;
  clstrChoice = clstrItem;
  return true;
}

int CDialogSeam::Exec(QDialog &clDialog)
{
  if (Handlers().fnExec)
    return Handlers().fnExec(clDialog);
  return clDialog.exec();
}

void CDialogSeam::ShowWhatsThis(const QPoint &clPos, const QString &clstrText, QWidget *pclOwner)
{
  if (Handlers().fnWhatsThis)
    Handlers().fnWhatsThis(clPos, clstrText, pclOwner);
  else
    CHelpPopup::Show(clPos, clstrText, pclOwner);
}

void CDialogSeam::HideWhatsThis()
{
  // Hiding takes the same path as showing, so a handler sees it as a call with empty text.
  ShowWhatsThis(QPoint(), QString(), nullptr);
}

CDialogSeam::StructHandlers CDialogSeam::Set_Handlers(const StructHandlers &stHandlers)
{
  // Copied before the assignment, since Handlers() returns a reference to the set being
  // overwritten.
  const StructHandlers stPrevious = Handlers();
  Handlers() = stHandlers;
  return stPrevious;
}
