// Shared steps of the device panel tests: the panel with its four toolbars in
// a host window, a seam that answers and records every box, address dialog
// and help bubble, and a scripted location that also reports its settings
// file and counts the requests it is given.
#pragma once

#include "../OndavisRecord/QtPrint.h"
#include "CDialogSeam.h"
#include "DlgNetworkAddress.h"
#include "FakeDeviceInstance.h"
#include "QView/QTreeViewDevice.h"
#include "QWidget/WidgetDevice.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>
#include <functional>
#include <ostream>
#include <memory>

namespace PanelTest
{
// Every prompt of the panel, in order: "box|<title>|<text>",
// "dialog|<title>|<address>|<hint>" and "help|<anchor>|<text>" (anchor: the
// owner widget's object name, "row" for a tree row, empty text: hidden).
class CPromptRecorder
{
public:
  CPromptRecorder()
  {
    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon, const QString &clstrTitle, const QString &clstrText,
                                  QMessageBox::StandardButtons eButtons)
    {
      m_clstrlEvents.append(QStringLiteral("box|%1|%2").arg(clstrTitle, clstrText));
      if (eButtons.testFlag(QMessageBox::Yes))
        return m_eAnswer;
      return QMessageBox::Ok;
    };
    stHandlers.fnExec = [this](QDialog &clDialog)
    {
      auto *pclAddress = qobject_cast<CDlgNetworkAddress *>(&clDialog);
      if (!pclAddress)
        return int(QDialog::Rejected);
      m_clstrlEvents.append(QStringLiteral("dialog|%1|%2|%3")
                                .arg(pclAddress->clstrTitle, pclAddress->clstrAddress, pclAddress->clstrHelp));
      m_iOptions = pclAddress->ucOptions;
      m_bServer = pclAddress->bServer;
      if (m_clstrAddressAnswer.isEmpty())
        return int(QDialog::Rejected);
      pclAddress->clstrAddress = m_clstrAddressAnswer;
      return int(QDialog::Accepted);
    };
    stHandlers.fnWhatsThis = [this](const QPoint &, const QString &clstrText, QWidget *pclOwner)
    {
      const QString clstrAnchor = clstrText.isEmpty() ? QString() : pclOwner ? pclOwner->objectName() : QStringLiteral("row");
      m_clstrlEvents.append(QStringLiteral("help|%1|%2").arg(clstrAnchor, clstrText));
    };
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  ~CPromptRecorder() { CDialogSeam::Set_Handlers(m_stPrevious); }

  QStringList Take() { return std::exchange(m_clstrlEvents, {}); }
  // Boxes and dialogs only: the help bubble follows a timer of its own and
  // may come or go between any two steps of a test against a real recorder.
  QStringList TakeQuestions()
  {
    QStringList clstrl;
    for (const QString &clstr : Take())
      if (!clstr.startsWith(QLatin1String("help|")))
        clstrl.append(clstr);
    return clstrl;
  }
  QStringList Help() const
  {
    QStringList clstrl;
    for (const QString &clstr : m_clstrlEvents)
      if (clstr.startsWith(QLatin1String("help|")))
        clstrl.append(clstr);
    return clstrl;
  }

  QStringList m_clstrlEvents;
  QMessageBox::StandardButton m_eAnswer = QMessageBox::No;
  QString m_clstrAddressAnswer; // empty: the dialog is cancelled
  int m_iOptions = 0;
  bool m_bServer = true;

private:
  CDialogSeam::StructHandlers m_stPrevious;
};

// A scripted location that reports a settings file and counts requests; its
// item lists are cut from its configuration as a live location cuts them.
class CPanelFake : public CFakeDeviceInstance
{
public:
  using CFakeDeviceInstance::CFakeDeviceInstance;
  QByteArray m_clSettingsFile;
  int m_iUpdates = 0;
  int m_iClears = 0;
  int m_iConnects = 0;

  void Get_CfgFileData(QByteArray &clData, uchar ucType) override
  {
    clData = ucType == 5 ? m_clSettingsFile : QByteArray();
  }
  bool Raw_RequestUpdate() override
  {
    ++m_iUpdates;
    return true;
  }
  bool Queue_ClearError(bool) override
  {
    ++m_iClears;
    return true;
  }
  bool Set_PermanentConnection(bool bOn) override
  {
    ++m_iConnects;
    return CFakeDeviceInstance::Set_PermanentConnection(bOn);
  }
  int m_iJobChanges = 0;
  bool Change_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) override
  {
    ++m_iJobChanges;
    return CFakeDeviceInstance::Change_Job(stAssign, stRecordCfg);
  }
  void Get_SdrItems(uint ulSdrNr, QList<StructMonitorFileFormat> &clItems) override
  {
    DeviceItems::Raw_Get_SdrItems(m_clCfgItems, ulSdrNr, clItems);
  }
  void Get_JobItems(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems) override
  {
    DeviceItems::Raw_Get_JobItems(m_clCfgItems, ulAssignNr, clItems);
  }
};

// The panel in a host window with the main window's four toolbars.
struct StructHost
{
  explicit StructHost(COndavisDoc *pclDoc)
  {
    pclPanel = new QWidgetDevice(nullptr, Qt::WindowFlags(), pclDoc);
    clWindow.setCentralWidget(pclPanel);
    const char *apszNames[] = {"ToolBar_DevList_General", "ToolBar_DevList_Device", "ToolBar_DevList_Cmd",
                               "ToolBar_DevList_Search"};
    for (int i = 0; i < 4; ++i)
    {
      apclBar[i] = new QToolBar(QString::fromLatin1(apszNames[i]));
      apclBar[i]->setObjectName(QString::fromLatin1(apszNames[i]));
      clWindow.addToolBar(Qt::TopToolBarArea, apclBar[i]);
      pclPanel->Raw_CreateGui(apclBar[i], i);
      if (i < 3)
        clWindow.addToolBarBreak(Qt::TopToolBarArea);
    }
    clWindow.resize(900, 600);
  }

  QAction *Action(int iBar, const char *pszName) const
  {
    return QWidgetDevice::Raw_FindAction(apclBar[iBar], QStringLiteral("Action_%1").arg(QLatin1String(pszName)));
  }
  // Names of the visible actions of a toolbar, without "Action_".
  QStringList Visible(int iBar) const
  {
    QStringList clstrl;
    const QList<QAction *> clActions = apclBar[iBar]->actions();
    for (const QAction *pclAction : clActions)
      if (pclAction->isVisible())
        clstrl.append(pclAction->objectName().mid(7));
    return clstrl;
  }
  bool Shown(int iBar) const { return !apclBar[iBar]->isHidden(); }
  QTreeViewDevice *Tree() const { return pclPanel->TreeViewDevice(); }

  QMainWindow clWindow;
  QWidgetDevice *pclPanel = nullptr;
  QToolBar *apclBar[4] = {};
};
} // namespace PanelTest

// Readable failures.
inline void PrintTo(const QStringList &clstrlTexts, std::ostream *pOut)
{
  *pOut << '[' << clstrlTexts.join(QStringLiteral("] [")).toStdString() << ']';
}
