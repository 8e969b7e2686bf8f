// The main window as a first start opens it for a screenshot, its language
// menu and a language switch.
#pragma once

#include "../DocTestSupport.h"
#include "CAppTranslation.h"
#include "MainWindow.h"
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
