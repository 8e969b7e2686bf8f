// The modal questions a dialog asks (message boxes, item choosers, nested
// dialogs) and the help bubbles it shows go through here, so tests can answer
// and record them without a user. Each handler defaults to the plain Qt call;
// GUI thread only.
#pragma once

#include <QMessageBox>
#include <QStringList>
#include <functional>

class QDialog;
class QPoint;
class QWidget;

class CDialogSeam
{
public:
  using FnMessage =
      std::function<QMessageBox::StandardButton(QWidget *pclParent, QMessageBox::Icon eIcon, const QString &clstrTitle,
                                                const QString &clstrText, QMessageBox::StandardButtons eButtons)>;
  // True with clstrChoice set when the user confirmed a choice.
  using FnGetItem = std::function<bool(QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel,
                                       const QStringList &clItems, int iCurrent, QString &clstrChoice)>;
  using FnExec = std::function<int(QDialog &clDialog)>;
  // A What's This bubble at a global position; an empty text hides it.
  using FnWhatsThis = std::function<void(const QPoint &clPos, const QString &clstrText, QWidget *pclOwner)>;

  struct StructHandlers
  {
    FnMessage fnMessage;
    FnGetItem fnGetItem;
    FnExec fnExec;
    FnWhatsThis fnWhatsThis;
  };

  static QMessageBox::StandardButton Message(QWidget *pclParent, QMessageBox::Icon eIcon, const QString &clstrTitle,
                                             const QString &clstrText, QMessageBox::StandardButtons eButtons);
  static bool GetItem(QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel,
                      const QStringList &clItems, int iCurrent, QString &clstrChoice);
  static int Exec(QDialog &clDialog);
  static void ShowWhatsThis(const QPoint &clPos, const QString &clstrText, QWidget *pclOwner);
  static void HideWhatsThis();

  // Installs new handlers (an empty one means the plain Qt call) and returns
  // the previous set, so a test can put it back.
  static StructHandlers Set_Handlers(const StructHandlers &stHandlers);
};
