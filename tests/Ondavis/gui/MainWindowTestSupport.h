// The main window as a first start opens it for a screenshot.
#pragma once

#include "MainWindow.h"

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
} // namespace MainWindowTest
