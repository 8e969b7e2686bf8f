/*
 * Supplies the parts around the caller's own controls in a named-entry dialog: the name row on
 * top, the button row at the bottom and the check of the typed name. The caller adds its rows
 * between the first two calls. The name check relies on the name widget being in slot 1, where the
 * first call puts it.
 */
#include "SaveEntryFlow.h"

#include "CDlgWidgetSlots.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QVBoxLayout *Raw_SaveEntry_BeginGui(QDialog *pclDialog, CDlgWidgetSlots &clSlots, const StructSaveEntryTexts &stTexts,
                                    QWidget *pclName)
{
  auto *pclLayout = new QVBoxLayout(pclDialog);
  auto *pclNameLabel = new QLabel(stTexts.clstrNameLabel, pclDialog);
  clSlots.Set_Widget(0, pclNameLabel);
  clSlots.Set_Widget(1, pclName);
  auto *pclRow = new QHBoxLayout();
  pclRow->addWidget(pclNameLabel);
  // The stretch of 1 gives spare width to the name field and not to its label.
  pclRow->addWidget(pclName, 1);
  pclLayout->addLayout(pclRow);
  return pclLayout;
}

void Raw_SaveEntry_EndGui(QDialog *pclDialog, QVBoxLayout *pclLayout, CDlgWidgetSlots &clSlots, int iOkSlot,
                          int iCancelSlot, const StructSaveEntryTexts &stTexts, const std::function<void()> &fnSave)
{
  auto *pclOk = new QPushButton(stTexts.clstrOk, pclDialog);
  pclOk->setToolTip(stTexts.clstrOkTip);
  pclOk->setDefault(false);
  pclOk->setAutoDefault(false);
  auto *pclCancel = new QPushButton(stTexts.clstrCancel, pclDialog);
  pclCancel->setToolTip(stTexts.clstrCancelTip);
  clSlots.Set_Widget(iOkSlot, pclOk);
  clSlots.Set_Widget(iCancelSlot, pclCancel);
  auto *pclRow = new QHBoxLayout();
  pclRow->addWidget(pclOk);
  pclRow->addWidget(pclCancel);
  pclLayout->addLayout(pclRow);
  // The connection keeps its own copy of fnSave and ends with the dialog, so the caller's function
  // object may be a temporary.
  QObject::connect(pclOk, &QPushButton::clicked, pclDialog, fnSave);
  QObject::connect(pclCancel, &QPushButton::clicked, pclDialog, &QDialog::reject);
}

bool Raw_SaveEntry_ReadName(QWidget *pclParent, const CDlgWidgetSlots &clSlots, const StructSaveEntryTexts &stTexts,
                            int iBytesMax, QByteArray &clName)
{
  // Any class that shows a text will do; anything else reads as no name.
  QString clstrName;
  clSlots.Raw_GetWidgetValue(1, clstrName);
  clName = clstrName.toUtf8();
  if (clstrName.isEmpty())
  {
    CDialogSeam::Message(pclParent, QMessageBox::Critical, stTexts.clstrError, stTexts.clstrNoName, QMessageBox::Ok);
    return false;
  }
  // The limit counts bytes: with 31 allowed, 16 letters "ä" take 32 bytes and are refused, while
  // exactly 31 bytes pass.
  if (clName.size() > iBytesMax)
  {
    CDialogSeam::Message(pclParent, QMessageBox::Critical, stTexts.clstrError, stTexts.clstrTooLong, QMessageBox::Ok);
    return false;
  }
  return true;
}
