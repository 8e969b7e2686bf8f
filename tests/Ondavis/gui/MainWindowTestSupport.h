// The main window as a first start opens it for a screenshot.
#pragma once

#include "MainWindow.h"

#include <QAction>
#include <QApplication>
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

// Lays out and handles what is queued (no wait): a picture or a geometry
// check then sees the window as it stands.
inline void Settle()
{
  for (int i = 0; i < 10; ++i)
  {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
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
  const bool bTaken = QTest::qWaitFor(
      [&]()
      {
        Settle();
        return clWindow.palette() == QApplication::palette() && clWindow.style() == QApplication::style();
      },
      iWaitMs);
  Settle();
  return bTaken;
}
} // namespace MainWindowTest
