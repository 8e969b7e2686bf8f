// The main window as a first start opens it for a screenshot, its language
// menu and a language switch.
#pragma once

#include "../DocTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "CAppTranslation.h"
#include "MainWindow.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "WidgetPaintWait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLocale>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace MainWindowTest
{
// A main window of clSize at the corner of its screen's free area, shown and
// exposed; null when it was not built or not shown within iWaitMs.
inline std::unique_ptr<CMainWindow> ShowAtCorner(const QSize &clSize, int iWaitMs)
{
  auto pWindow = std::make_unique<CMainWindow>();
  if (!pWindow->Raw_IsBuilt())
    return nullptr;
  const QRect clAvailable = pWindow->screen()->availableGeometry();
  pWindow->setGeometry(QRect(clAvailable.topLeft(), clSize));
  pWindow->show();
  if (!QTest::qWaitForWindowExposed(pWindow.get(), iWaitMs))
    return nullptr;
  return pWindow;
}

using WidgetPaintWait::Settle;

// The job of ThinkRfJob given to the receiver of the window's only location
// and selected in the device panel, as the operator does, then shown in the
// measurement dock. The job's row; an invalid index, with the step that did
// not happen within iWaitMs in clstrWhy, else.
inline QModelIndex SelectTheUploadedJob(CMainWindow &clWindow, int iWaitMs, QString &clstrWhy)
{
  COndavisDoc *pclDoc = clWindow.Document();
  if (pclDoc->DeviceList().size() != 1)
  {
    clstrWhy = QStringLiteral("%1 locations, not one").arg(pclDoc->DeviceList().size());
    return QModelIndex();
  }
  QVirtualDeviceInstance *pclInstance = pclDoc->DeviceList().first();
  auto *pclTree = clWindow.findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  auto *pclView = clWindow.findChild<CWidgetViewMeasurement *>();
  if (!pclTree || !pclView)
  {
    clstrWhy = QStringLiteral("no device tree or measurement view");
    return QModelIndex();
  }
  const QModelIndex clJob = ThinkRfJob::UploadAndSelectJob(pclInstance, pclTree, iWaitMs);
  if (!clJob.isValid())
  {
    clstrWhy = QStringLiteral("the job was not listed: ") + pclInstance->Get_StatusText();
    return QModelIndex();
  }
  if (!QTest::qWaitFor([&]() { return pclView->ShownItem().AssignRecordNr == ThinkRfJob::AssignNr; }, iWaitMs))
  {
    clstrWhy = QStringLiteral("the job is not shown: ") + pclInstance->Get_StatusText();
    return QModelIndex();
  }
  return clJob;
}

// A first start's window of clSize at the corner of its screen, on the job
// (SelectTheUploadedJob). Null, with the reason in clstrWhy, when a step did
// not happen within iWaitMs.
inline std::unique_ptr<CMainWindow> OpenOnTheJob(const QSize &clSize, int iWaitMs, QString &clstrWhy)
{
  std::unique_ptr<CMainWindow> pWindow = ShowAtCorner(clSize, iWaitMs);
  if (!pWindow)
  {
    clstrWhy = QStringLiteral("the window was not shown");
    return nullptr;
  }
  if (!SelectTheUploadedJob(*pWindow, iWaitMs, clstrWhy).isValid())
    return nullptr;
  return pWindow;
}

// The program's language menu as the program starts it in an English
// desktop, with the shipped German catalogue where the menu looks for it
// (clstrFolder/languages). False when the catalogue could not be put there.
inline bool StartTranslation(CAppTranslation &clTranslation, const QString &clstrFolder)
{
  if (!DocTest::PutShippedCatalogue(clstrFolder))
    return false;
  const QString clstrOld = QDir::currentPath();
  if (!QDir::setCurrent(clstrFolder))
    return false;
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  clTranslation.Init(qApp);
  return QDir::setCurrent(clstrOld);
}

// View > Language > the language tagged clstrTag, and the window rebuilt in
// it: the tool box built before is gone and no rebuild is under way. False
// when the menu has no such language or the rebuild did not end within
// iWaitMs.
inline bool SwitchLanguage(CMainWindow &clWindow, const QString &clstrTag, int iWaitMs)
{
  QAction *pclLanguage = nullptr;
  for (QAction *pclAction : clWindow.findChildren<QAction *>())
    if (pclAction->actionGroup() && pclAction->data().toString() == clstrTag)
      pclLanguage = pclAction;
  if (!pclLanguage)
    return false;
  QPointer<QDockWidget> pclOld = clWindow.Dock(0);
  pclLanguage->trigger();
  return QTest::qWaitFor([&]() { return pclOld.isNull() && !clWindow.RebuildInProgress(); }, iWaitMs) &&
         Settle(&clWindow, iWaitMs);
}

// Chooses a window style from the menu and waits until the window wears it:
// its palette is the application's new one. False when the action is missing
// or the window did not take the palette within iWaitMs.
inline bool TakeStyle(CMainWindow &clWindow, int eStyle, int iWaitMs)
{
  QAction *pclStyle = clWindow.Raw_MenuAction(eStyle);
  if (!pclStyle)
    return false;
  pclStyle->trigger();
  return QTest::qWaitFor(
             [&]()
             { return clWindow.palette() == QApplication::palette() && clWindow.style() == QApplication::style(); },
             iWaitMs) &&
         Settle(&clWindow, iWaitMs);
}
} // namespace MainWindowTest
