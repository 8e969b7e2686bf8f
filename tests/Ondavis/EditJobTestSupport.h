// Shared steps of the job editor's end-to-end tests: the viewer's settings
// naming one recorder on loopback, the document's wait for a described
// receiver, and the editor in a shown toolbar.
#pragma once

#include "CDialogSeam.h"
#include "DocTestSupport.h"
#include "JobTestSupport.h"
#include "OndavisDoc.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetEditJob.h"

#include <QInputDialog>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <memory>

namespace EditJobTest
{
// The viewer's own settings, emptied, then listing the recorder at usPort.
inline void ListRecorder(quint16 usPort)
{
  DocTest::ClearOwnSettings();
  QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
  clStore.beginGroup(QStringLiteral("DeviceList"));
  clStore.setValue(QStringLiteral("DeviceListCount"), 1);
  clStore.setValue(QStringLiteral("DeviceList_0"), QStringLiteral("TCP:127.0.0.1:%1").arg(usPort));
  clStore.endGroup();
  clStore.sync();
}

// Keeps the document's link to the recorder up until one of its receiver
// records satisfies fnWanted; its number, or 0 after iWaitMs.
inline quint32 WaitReceiver(COndavisDoc &clDoc, QVirtualDeviceInstance *pclInstance,
                            const std::function<bool(const StructMonitorSdrInfo &)> &fnWanted, int iWaitMs)
{
  quint32 ulSdrNr = 0;
  DocTest::WaitFor(
      [&]()
      {
        if (pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && !pclInstance->Is_Connected())
          clDoc.Raw_Select_DeviceJob(pclInstance->Get_DeviceNr(), true);
        QList<StructMonitorFileFormat> clItems;
        pclInstance->Get_SdrItems(0, clItems);
        for (const StructMonitorFileFormat &stItem : clItems)
          if (stItem.eKind == MonitorFileFormat_SdrInfo && stItem.stSdrInfo.SdrNr != 0 && fnWanted(stItem.stSdrInfo))
            ulSdrNr = stItem.stSdrInfo.SdrNr;
        return ulSdrNr != 0;
      },
      iWaitMs);
  return ulSdrNr;
}

// The editor of the document in a toolbar on screen, as the measurement view
// holds it.
inline QWidgetEditJob *ShowEditor(COndavisDoc *pclDoc, std::unique_ptr<QToolBar> &pBar)
{
  pBar = std::make_unique<QToolBar>();
  auto *pclEditor = new QWidgetEditJob(pclDoc);
  pBar->addWidget(pclEditor);
  pBar->show();
  return QTest::qWaitForWindowExposed(pBar.get()) ? pclEditor : nullptr;
}
// The name dialog of Save answered with clstrName; other dialogs by fnOther
// (rejected without it).
inline void AnswerName(const QString &clstrName, std::function<int(QDialog &)> fnOther = {})
{
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = [clstrName, fnOther](QDialog &clDialog)
  {
    if (auto *pclInput = qobject_cast<QInputDialog *>(&clDialog))
    {
      pclInput->setTextValue(clstrName);
      return int(QDialog::Accepted);
    }
    return fnOther ? fnOther(clDialog) : int(QDialog::Rejected);
  };
  CDialogSeam::Set_Handlers(stHandlers);
}

// The device configuration a recorder stored last (empty until it has one).
inline JobTest::Items Stored(const QString &clstrConfig)
{
  StructMonitorHeader stHeader{};
  JobTest::Items clItems;
  if (!JobTest::ReadConfigFile(clstrConfig, stHeader, clItems))
    clItems.clear();
  return clItems;
}
} // namespace EditJobTest
